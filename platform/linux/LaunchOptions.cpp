#include "platform/linux/LaunchOptions.h"

#include <string_view>

#include "platform/linux/LaunchScenes.h"
#include "relay/peer/AddressSplit.h"

namespace keld::linux_platform {

namespace {

constexpr int kMaxDrawableSide = 16384;

bool parseCount(std::string_view text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

}  // namespace

bool parseDrawableSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    if (!parseCount(text.substr(0, x), w) || !parseCount(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > kMaxDrawableSide || h > kMaxDrawableSide) return false;
    width = w;
    height = h;
    return true;
}

std::string launchUsage() {
    return "usage: skarnveld [--headless] [--frames N] [--bundle PATH] [--documents PATH] [--account PATH]\n"
           "                 [--size WxH] [--screenshot PATH] [--sound-wav PATH] [--scene NAME]\n"
           "                 [--input-script PATH] [--input-lag MS] [--no-loading] [--relay-server HOST[:PORT]]\n"
           "                 [--verbose]\n"
           "  --headless         run without a window\n"
           "  --frames N         run N frames, then quit\n"
           "  --bundle PATH      read resources from PATH (default: resources beside the program)\n"
           "  --documents PATH   keep saves and settings in PATH (default: $XDG_DATA_HOME/skarnveld)\n"
           "  --account PATH     keep purchases, cloud saves and secure values in PATH\n"
           "                     (default: $XDG_DATA_HOME/skarnveld-account)\n"
           "  --size WxH         drawable size in pixels (headless default 1280x720; the window's first size)\n"
           "  --screenshot PATH  write the last frame to PATH as a PNG\n"
           "  --input-script PATH\n"
           "                     feed the window timed inputs from PATH, one a line: FRAME key down|up\n"
           "                     NAME, FRAME click X Y, FRAME mouse down|move|up X Y, FRAME text TEXT,\n"
           "                     FRAME window W H, FRAME pad attach|detach, FRAME pad button NAME down|up,\n"
           "                     FRAME pad axis NAME VALUE, FRAME screenshot NAME (NAME.png beside\n"
           "                     --screenshot's path) (# comments)\n"
           "  --input-lag MS     each of the script's event pumps comes MS (0 to 1000) milliseconds late,\n"
           "                     as on a loaded machine; the script's steps still reach the frames they name\n"
           "  --no-loading       show the scene from the first frame, without the loading window\n"
           "  --sound-wav PATH   write the sound mix to PATH as a WAV file (16-bit stereo, 44.1 kHz)\n"
           "  --relay-server HOST[:PORT]\n"
           "                     meet other players at the relay server on HOST (port 5058 unless given;\n"
           "                     default: localhost)\n"
           "  --verbose          also write the developers' debug lines to the log\n"
           "  --scene NAME       what to show instead of the game, one of:\n" +
           launchSceneSummaries();
}

bool parseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        std::string_view name = arg;
        std::string_view value;
        bool hasValue = false;
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argc || !argv[i + 1]) {
                error = std::string(name) + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        if (name == "--headless" && !hasValue) {
            options.headless = true;
        } else if (name == "--no-loading" && !hasValue) {
            options.loadingWindow = false;
        } else if (name == "--verbose" && !hasValue) {
            options.verbose = true;
        } else if ((name == "--help" || name == "-h") && !hasValue) {
            options.help = true;
        } else if (name == "--frames") {
            if (!takeValue()) return false;
            if (!parseCount(value, options.frames)) {
                error = "--frames takes a whole number of frames";
                return false;
            }
        } else if (name == "--size") {
            if (!takeValue()) return false;
            if (!parseDrawableSize(value, options.width, options.height)) {
                error = "--size takes WIDTHxHEIGHT, each 1 to 16384";
                return false;
            }
        } else if (name == "--input-script") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--input-script needs a path";
                return false;
            }
            options.inputScript = std::string(value);
        } else if (name == "--input-lag") {
            if (!takeValue()) return false;
            int ms = 0;
            if (!parseCount(value, ms) || ms > 1000) {
                error = "--input-lag takes milliseconds, 0 to 1000";
                return false;
            }
            options.inputLagMs = ms;
        } else if (name == "--relay-server") {
            if (!takeValue()) return false;
            const RelayKit::Transport::SplitAddress split =
                RelayKit::Transport::splitAddress(RelayKit::Common::RelayString(std::string(value).c_str()), 5058);
            if (value.empty() || split.error != 0 || split.host.length() == 0) {
                error = "--relay-server takes HOST[:PORT], the port 1 to 65535";
                return false;
            }
            options.relayServer = std::string(value);
        } else if (name == "--screenshot") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--screenshot needs a path";
                return false;
            }
            options.screenshot = std::string(value);
        } else if (name == "--sound-wav") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--sound-wav needs a path";
                return false;
            }
            options.soundWav = std::string(value);
        } else if (name == "--scene") {
            if (!takeValue()) return false;
            if (!isLaunchScene(value)) {
                error = "--scene takes one of: " + launchSceneNames();
                return false;
            }
            options.scene = std::string(value);
        } else if (name == "--bundle" || name == "--documents" || name == "--account") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = std::string(name) + " needs a path";
                return false;
            }
            std::string& path = name == "--bundle" ? options.bundle : name == "--documents" ? options.documents : options.account;
            path = std::string(value);
        } else {
            error = "unknown option: " + std::string(arg);
            return false;
        }
    }
    if (options.headless && !options.inputScript.empty()) {
        error = "--input-script needs the window: it cannot run with --headless";
        return false;
    }
    return true;
}

}  // namespace keld::linux_platform
