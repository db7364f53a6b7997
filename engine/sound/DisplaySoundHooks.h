#pragma once
// The display list's sound hooks filled with the real calls; installed from
// static initialisation.

#include "engine/display/DisplaySound.h"

namespace keld {

// The hooks of the sound system: SoundManager::playAt, DefinedSound::play,
// keep-alive, auto-free and stop that act only on an instance the engine
// still holds (a deleted one reads as none), and the instance as a weak
// reference target.
SoundHooks realSoundHooks();

}  // namespace keld
