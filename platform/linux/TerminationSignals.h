#pragma once
// SIGTERM and SIGINT end the program cleanly: the handler only sets a flag that
// the main thread's loop reads.

namespace keld::linux_platform {

void installTerminationHandlers();
bool terminationRequested();
// Clears the flag (tests).
void clearTerminationRequest();

}  // namespace keld::linux_platform
