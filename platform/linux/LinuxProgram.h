#pragma once
// Runs the program on Linux: in a window where a display exists (unless told
// to run headless), headless otherwise.

#include "platform/linux/LaunchOptions.h"
#include "platform/linux/LinuxPlugin.h"

namespace keld::linux_platform {

struct RunResult {
    // The process exit code: 0, or 1 when the start failed or the game thread
    // did not end.
    int exitCode = 0;
    int frames = 0;
    StopReason reason = StopReason::None;
};

// Installs the termination handlers, picks the plug-in, runs its main loop and
// prints how many frames ran and why the run stopped. The boot-up object must
// be set. A bundle folder with nothing in it refuses the run (exit code 1)
// with an error that names it.
RunResult runLinuxProgram(const LaunchOptions& options);

}  // namespace keld::linux_platform
