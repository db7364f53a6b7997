#pragma once
// The sound service as the display list sees it: hooks that the sound
// system installs. Until then nothing plays.

#include <string>

namespace keld {

class Sound;

struct SoundHooks {
    // Plays a sound file once at a position; the playing sound or null.
    Sound* (*playAt)(const std::string& fileName, float x, float y, float z) = nullptr;
};

// Installs the hooks and returns the ones they replace (tests put them back).
SoundHooks setSoundHooks(const SoundHooks& hooks);
const SoundHooks& soundHooks();

// Through the installed hook; null when none is installed.
Sound* playSoundAt(const std::string& fileName, float x, float y, float z);

}  // namespace keld
