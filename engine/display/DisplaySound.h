#pragma once
// The sound service as the display list sees it: hooks that the sound
// system installs. Until then nothing plays.

#include <string>

#include "engine/core/object/Reference.h"

namespace keld {

class Sound;
struct SoundDefinition;

struct SoundHooks {
    // Plays a sound file once at a position; the playing sound or null.
    Sound* (*playAt)(const std::string& fileName, float x, float y, float z) = nullptr;
    // Plays a definition (volume, group, loop, chance, cooldown, offset); the
    // playing sound or null.
    Sound* (*playDefinition)(const SoundDefinition& definition) = nullptr;
    // A looping sound is kept while its owner holds it ...
    void (*keepAlive)(Sound* sound) = nullptr;
    // ... and may be freed by the sound system again once it lets go.
    void (*allowAutoFree)(Sound* sound) = nullptr;
    void (*stop)(Sound* sound) = nullptr;
    // The sound as the target of weak references, which it nulls when the
    // sound system deletes it.
    ReferenceObject* (*reference)(Sound* sound) = nullptr;
};

// Installs the hooks and returns the ones they replace (tests put them back).
SoundHooks setSoundHooks(const SoundHooks& hooks);
const SoundHooks& soundHooks();

// Through the installed hooks; null or nothing when none is installed.
Sound* playSoundAt(const std::string& fileName, float x, float y, float z);
Sound* playSoundDefinition(const SoundDefinition& definition);
void keepSoundAlive(Sound* sound);
void allowSoundAutoFree(Sound* sound);
void stopSound(Sound* sound);

// A weak hold on a playing sound: null once the sound system has deleted it
// (a one-shot that ended, its data released). Without the hooks' reference
// it holds nothing. Game thread: a sound its owner keeps alive is deleted
// only there.
class SoundReference {
public:
    void reset(Sound* sound = nullptr);
    Sound* get() const { return target_.get() ? sound_ : nullptr; }
    Sound* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    Sound* sound_ = nullptr;
    Reference target_;
};

}  // namespace keld
