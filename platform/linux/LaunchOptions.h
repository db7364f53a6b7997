#pragma once
// The program's command line.

#include <string>

namespace keld::linux_platform {

struct LaunchOptions {
    bool headless = false;
    // Quit after this many frames; 0 runs until the window closes or a
    // termination signal arrives.
    int frames = 0;
    // Empty: the defaults (the "resources" folder beside the program,
    // $XDG_DATA_HOME/skarnveld/).
    std::string bundle;
    std::string documents;
    bool help = false;
};

// Reads --headless, --frames N, --bundle PATH, --documents PATH and --help
// (also as --name=value). False with a message for anything else.
bool parseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, std::string& error);

const char* launchUsage();

}  // namespace keld::linux_platform
