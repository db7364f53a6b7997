#pragma once
// Set by the game framework while its lockstep turn loop waits for a turn:
// frame playback holds still meanwhile, so every peer shows the same frames.

#include <atomic>

namespace keld {

extern std::atomic<bool> lockstepWaiting;

}  // namespace keld
