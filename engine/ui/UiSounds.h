#pragma once
// The one way the UI makes sounds: every widget, window and focus manager
// plays, throttles and stops its interface sounds through uiSounds(). The
// default passes them to the sound manager; tests install a recorder.

#include <string>

namespace keld {

class Sound;
struct SoundDefinition;

class UiSounds {
public:
    virtual ~UiSounds() = default;
    // Once, at the listener.
    virtual void play(const std::string& fileName);
    // At the listener unless the key was used less than `seconds` ago.
    virtual void playThrottled(const std::string& fileName, const std::string& key, float seconds);
    // Every playing instance of the sound.
    virtual void stop(const std::string& fileName);
    // A defined sound, with its chance and cool-down (a focus manager's
    // move sound).
    virtual void playDefinition(const SoundDefinition& sound);
    // A defined sound whose instance the caller keeps while it plays (a
    // progress bar's looping fill sound); null when nothing plays at once.
    virtual Sound* playDefinedSound(const SoundDefinition& sound);
};

// The installed sounds, or the default.
UiSounds& uiSounds();
// Installs `sounds` (the caller keeps it alive while installed); null
// restores the default. Returns the one it replaced (null for the default).
UiSounds* setUiSounds(UiSounds* sounds);
// The interface-sounds switch: widgets make no sound while it is off. On at
// start.
bool uiSoundsEnabled();
void setUiSoundsEnabled(bool on);

}  // namespace keld
