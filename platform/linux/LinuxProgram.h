#pragma once
// Runs the program on Linux: in a window where a display exists (unless told
// to run headless), headless otherwise.

#include "platform/linux/LaunchOptions.h"

namespace keld::linux_platform {

// Installs the termination handlers, picks the plug-in, runs its main loop and
// returns the process exit code. The boot-up object must be set.
int runLinuxProgram(const LaunchOptions& options);

}  // namespace keld::linux_platform
