#pragma once
// A developer's script of timed inputs: lines the desktop plug-in feeds
// through SDL at set frames, so a run shows the program answering without
// hands. One step a line; blank lines and lines whose first non-blank
// character is '#' are skipped:
//
//   FRAME key down|up NAME         a key by the engine's key name (D, SPACE, ESC,
//                                  NP_5, ...; letters in either case)
//   FRAME click X Y                the left button pressed and released at the
//                                  window point X, Y (points, y down)
//   FRAME mouse down|move|up X Y   the left button pressed, the pointer moved
//                                  (dragging while the button is down) or the
//                                  button released at the window point X, Y
//   FRAME text TEXT                TEXT (the rest of the line) typed
//   FRAME window W H               the window resized to W x H points, as a
//                                  user's drag of its border would (320 to
//                                  16384 each)
//   FRAME pad attach|detach        a virtual game pad plugged in or out
//   FRAME pad button NAME down|up  a, b, x, y, back, guide, start, leftstick,
//                                  rightstick, leftshoulder, rightshoulder,
//                                  dpup, dpdown, dpleft, dpright
//   FRAME pad axis NAME VALUE      leftx, lefty, rightx, righty (-1 to 1, y down
//                                  as SDL reports a stick), lefttrigger,
//                                  righttrigger (0 to 1)
//   FRAME screenshot NAME          the frame drawn next written as NAME.png
//                                  beside --screenshot's path (NAME: 1 to 64
//                                  letters, digits, '_' and '-'; the run
//                                  needs --screenshot)
//
// FRAME counts the frames run; a step is fed at the first event pump once
// that many frames have run, so frame 0 is before the first frame. Frames
// never go down from one line to the next, pad lines need the pad
// attached, and the left button goes down and up in turn (no click while it
// is held). A file with any bad line is refused whole with its line number:
// a script that runs other than written proves nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keld::linux_platform {

struct InputScriptStep {
    enum class Kind {
        Key,
        Click,
        MouseDown,
        MouseMove,
        MouseUp,
        Text,
        PadAttach,
        PadDetach,
        PadButton,
        PadAxis,
        Window,
        Screenshot
    };
    Kind kind = Kind::Key;
    int frame = 0;
    // The script's line number, for messages.
    int line = 0;
    // Key: the engine's key code; PadButton: SDL's controller button; PadAxis:
    // SDL's controller axis. Window: the size in x, y.
    int code = 0;
    bool down = false;
    int x = 0;
    int y = 0;
    float value = 0.0f;
    // Text: what is typed; Screenshot: the picture's name.
    std::string text;
};

class InputScript {
public:
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr size_t kMaxLineBytes = 1024;
    static constexpr int kMaxFrame = 999999999;
    // The largest window side the program opens (points).
    static constexpr int kMaxPoint = 16384;
    // The smallest window side a resize step asks for (WindowConfig's).
    static constexpr int kMinWindowSide = 320;
    static constexpr size_t kMaxScreenshotName = 64;

    // Reads a whole script. False, with "line N: why" in `error` and no steps
    // kept, when any line is bad.
    bool parse(std::string_view text, std::string& error);
    // parse() on a file of at most kMaxFileBytes; the message names the path.
    bool load(const std::string& path, std::string& error);

    const std::vector<InputScriptStep>& steps() const { return steps_; }
    bool empty() const { return steps_.empty(); }
    bool usesPad() const;
    // The line of the first screenshot step; 0 for none.
    int firstScreenshotLine() const;
    // Whether NAME may name a screenshot: 1 to 64 of A-Z, a-z, 0-9, '_', '-'
    // (so it stays a plain file name beside the main screenshot).
    static bool isScreenshotName(std::string_view name);

    // The step as a script line (for the log).
    static std::string describe(const InputScriptStep& step);

private:
    std::vector<InputScriptStep> steps_;
};

}  // namespace keld::linux_platform
