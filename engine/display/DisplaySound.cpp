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

}  // namespace keld
