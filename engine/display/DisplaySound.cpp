#include "engine/display/DisplaySound.h"

namespace keld {

namespace {
SoundHooks installedHooks;
}

SoundHooks setSoundHooks(const SoundHooks& hooks) {
    const SoundHooks previous = installedHooks;
    installedHooks = hooks;
    return previous;
}

const SoundHooks& soundHooks() { return installedHooks; }

Sound* playSoundAt(const std::string& fileName, float x, float y, float z) {
    return installedHooks.playAt ? installedHooks.playAt(fileName, x, y, z) : nullptr;
}

Sound* playSoundDefinition(const SoundDefinition& definition) {
    return installedHooks.playDefinition ? installedHooks.playDefinition(definition) : nullptr;
}

void keepSoundAlive(Sound* sound) {
    if (sound && installedHooks.keepAlive) installedHooks.keepAlive(sound);
}

void allowSoundAutoFree(Sound* sound) {
    if (sound && installedHooks.allowAutoFree) installedHooks.allowAutoFree(sound);
}

void stopSound(Sound* sound) {
    if (sound && installedHooks.stop) installedHooks.stop(sound);
}

void SoundReference::reset(Sound* sound) {
    target_.reset(sound && installedHooks.reference ? installedHooks.reference(sound) : nullptr);
    sound_ = target_.get() ? sound : nullptr;
}

}  // namespace keld
