#pragma once
// The program's command line.

#include <string>
#include <string_view>

#include "platform/linux/LaunchScenes.h"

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
    // What the platform keeps for the user across devices; empty:
    // $XDG_DATA_HOME/skarnveld-account/.
    std::string account;
    // The drawable's size in pixels: the headless drawable, and the window's
    // first size; 0 x 0 takes the defaults (1280 x 720 headless, the saved
    // window size otherwise).
    int width = 0;
    int height = 0;
    // Where the last frame is written as a PNG; empty for none.
    std::string screenshot;
    // Where the sound mix is written as a WAV file instead of played; empty
    // for the sound card.
    std::string soundWav;
    // What the program shows (see LaunchScenes.h): the default scene when
    // the options are made; empty when there is none and --scene named none.
    std::string scene = defaultLaunchScene();
    // A script of timed inputs the window's event pump is fed (see
    // InputScript.h); empty for none. It needs the window.
    std::string inputScript;
    // Milliseconds each of the script's event pumps comes late (0 to 1000),
    // as a loaded machine's main thread would: a script's run must not change.
    int inputLagMs = 0;
    // The program's check scene opens behind its loading window; off, the
    // scene shows from the first frame (pictures and scripts timed from it).
    bool loadingWindow = true;
    // The relay name server a LAN game meets at, "HOST[:PORT]"; empty keeps
    // the relay client's default ("localhost").
    std::string relayServer;
    // Debug lines reach the log too.
    bool verbose = false;
    bool help = false;
};

// Reads --headless, --frames N, --bundle PATH, --documents PATH,
// --account PATH, --size WxH,
// --screenshot PATH, --sound-wav PATH, --scene NAME (a name of the scene
// table), --input-script PATH, --relay-server HOST[:PORT], --verbose and --help (also as --name=value). False with
// a message for anything else.
bool parseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, std::string& error);

// The --help text; the scenes' lines come from the scene table.
std::string launchUsage();

// "WxH" with both sides 1 to 16384; false for anything else.
bool parseDrawableSize(std::string_view text, int& width, int& height);

}  // namespace keld::linux_platform
