#include "platform/linux/InputScript.h"

#include <SDL2/SDL.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/input/KeyNames.h"
#include "platform/linux/SdlInputBridge.h"

namespace keld::linux_platform {

namespace {

struct Name {
    std::string_view name;
    int code;
};

// SDL's own names, so a script reads like SDL's controller mappings.
constexpr Name kPadButtons[] = {
    {"a", SDL_CONTROLLER_BUTTON_A},
    {"b", SDL_CONTROLLER_BUTTON_B},
    {"x", SDL_CONTROLLER_BUTTON_X},
    {"y", SDL_CONTROLLER_BUTTON_Y},
    {"back", SDL_CONTROLLER_BUTTON_BACK},
    {"guide", SDL_CONTROLLER_BUTTON_GUIDE},
    {"start", SDL_CONTROLLER_BUTTON_START},
    {"leftstick", SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {"rightstick", SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {"leftshoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"rightshoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"dpup", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"dpdown", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"dpleft", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"dpright", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

constexpr Name kPadAxes[] = {
    {"leftx", SDL_CONTROLLER_AXIS_LEFTX},
    {"lefty", SDL_CONTROLLER_AXIS_LEFTY},
    {"rightx", SDL_CONTROLLER_AXIS_RIGHTX},
    {"righty", SDL_CONTROLLER_AXIS_RIGHTY},
    {"lefttrigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {"righttrigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

int codeOf(const Name* table, size_t count, std::string_view name) {
    for (size_t i = 0; i < count; ++i) {
        if (sameName(table[i].name, name)) return table[i].code;
    }
    return -1;
}

std::string_view nameOf(const Name* table, size_t count, int code) {
    for (size_t i = 0; i < count; ++i) {
        if (table[i].code == code) return table[i].name;
    }
    return "?";
}

// Splits a line into blank-separated words; `rest[i]` is where word i starts.
struct Words {
    std::vector<std::string_view> words;
    std::vector<size_t> starts;
    explicit Words(std::string_view line) {
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && isBlank(line[i])) ++i;
            if (i >= line.size()) break;
            const size_t start = i;
            while (i < line.size() && !isBlank(line[i])) ++i;
            words.push_back(line.substr(start, i - start));
            starts.push_back(start);
        }
    }
};

// Decimal digits only (no sign), at most `high`.
bool parseWhole(std::string_view text, int high, int& out) {
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > high) return false;
    out = value;
    return true;
}

bool parseValue(std::string_view text, float& out) {
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool isTrigger(int axis) { return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT; }

// Reads one step from a line's words; the reason in `why` when it cannot.
bool parseStep(std::string_view line, const Words& w, InputScriptStep& step, std::string& why) {
    using Kind = InputScriptStep::Kind;
    const auto& words = w.words;
    if (!parseWhole(words[0], InputScript::kMaxFrame, step.frame)) {
        why = "a frame number (0 to 999999999) comes first";
        return false;
    }
    if (words.size() < 2) {
        why = "nothing to do after the frame";
        return false;
    }
    const std::string_view verb = words[1];
    auto wrongCount = [&](size_t count, const char* form) {
        if (words.size() == count) return false;
        why = std::string("expected ") + form;
        return true;
    };
    if (verb == "key") {
        if (wrongCount(4, "FRAME key down|up NAME")) return false;
        if (words[2] != "down" && words[2] != "up") {
            why = "a key goes down or up";
            return false;
        }
        step.kind = Kind::Key;
        step.down = words[2] == "down";
        std::string name(words[3]);
        for (char& c : name) c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        step.code = keyCodeOfName(name);
        if (step.code < 0 || SdlInputBridge::scancodeOfKeyCode(step.code) == 0) {
            why = "no key named " + std::string(words[3]) + " on this keyboard";
            return false;
        }
        return true;
    }
    if (verb == "click") {
        if (wrongCount(4, "FRAME click X Y")) return false;
        step.kind = Kind::Click;
        if (!parseWhole(words[2], InputScript::kMaxPoint, step.x) ||
            !parseWhole(words[3], InputScript::kMaxPoint, step.y)) {
            why = "a click's X and Y are window points, 0 to 16384";
            return false;
        }
        return true;
    }
    if (verb == "mouse") {
        if (wrongCount(5, "FRAME mouse down|move|up X Y")) return false;
        if (words[2] == "down") {
            step.kind = Kind::MouseDown;
        } else if (words[2] == "move") {
            step.kind = Kind::MouseMove;
        } else if (words[2] == "up") {
            step.kind = Kind::MouseUp;
        } else {
            why = "the mouse goes down, moves or goes up";
            return false;
        }
        if (!parseWhole(words[3], InputScript::kMaxPoint, step.x) ||
            !parseWhole(words[4], InputScript::kMaxPoint, step.y)) {
            why = "the mouse's X and Y are window points, 0 to 16384";
            return false;
        }
        return true;
    }
    if (verb == "window") {
        if (wrongCount(4, "FRAME window W H")) return false;
        step.kind = Kind::Window;
        if (!parseWhole(words[2], InputScript::kMaxPoint, step.x) ||
            !parseWhole(words[3], InputScript::kMaxPoint, step.y) || step.x < InputScript::kMinWindowSide ||
            step.y < InputScript::kMinWindowSide) {
            why = "a window's W and H are points, 320 to 16384";
            return false;
        }
        return true;
    }
    if (verb == "text") {
        // One blank ends the word; the text keeps any others.
        const size_t start = w.starts[1] + verb.size() + 1;
        step.kind = Kind::Text;
        step.text = start < line.size() ? std::string(line.substr(start)) : std::string();
        if (step.text.empty()) {
            why = "nothing to type";
            return false;
        }
        for (char c : step.text) {
            // SDL's text ends at a NUL; the others are keys, not text.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                why = "text holds a control character";
                return false;
            }
        }
        return true;
    }
    if (verb == "screenshot") {
        if (wrongCount(3, "FRAME screenshot NAME")) return false;
        step.kind = Kind::Screenshot;
        if (!InputScript::isScreenshotName(words[2])) {
            why = "a screenshot's NAME is 1 to 64 letters, digits, '_' or '-'";
            return false;
        }
        step.text = std::string(words[2]);
        return true;
    }
    if (verb != "pad") {
        why = "unknown step " + std::string(verb) + " (key, click, mouse, text, window, screenshot or pad)";
        return false;
    }
    if (words.size() < 3) {
        why = "expected pad attach, detach, button or axis";
        return false;
    }
    const std::string_view what = words[2];
    if (what == "attach" || what == "detach") {
        if (wrongCount(3, "FRAME pad attach|detach")) return false;
        step.kind = what == "attach" ? Kind::PadAttach : Kind::PadDetach;
        return true;
    }
    if (what == "button") {
        if (wrongCount(5, "FRAME pad button NAME down|up")) return false;
        step.kind = Kind::PadButton;
        step.code = codeOf(kPadButtons, std::size(kPadButtons), words[3]);
        if (step.code < 0) {
            why = "no pad button named " + std::string(words[3]);
            return false;
        }
        if (words[4] != "down" && words[4] != "up") {
            why = "a pad button goes down or up";
            return false;
        }
        step.down = words[4] == "down";
        return true;
    }
    if (what == "axis") {
        if (wrongCount(5, "FRAME pad axis NAME VALUE")) return false;
        step.kind = Kind::PadAxis;
        step.code = codeOf(kPadAxes, std::size(kPadAxes), words[3]);
        if (step.code < 0) {
            why = "no pad axis named " + std::string(words[3]);
            return false;
        }
        const float low = isTrigger(step.code) ? 0.0f : -1.0f;
        if (!parseValue(words[4], step.value) || step.value < low || step.value > 1.0f) {
            why = isTrigger(step.code) ? "a trigger's value runs 0 to 1" : "a stick's value runs -1 to 1";
            return false;
        }
        return true;
    }
    why = "expected pad attach, detach, button or axis";
    return false;
}

}  // namespace

bool InputScript::parse(std::string_view text, std::string& error) {
    using Kind = InputScriptStep::Kind;
    steps_.clear();
    error.clear();
    auto refuse = [&](int line, const std::string& why) {
        steps_.clear();
        error = "line " + std::to_string(line) + ": " + why;
        return false;
    };
    if (text.size() > kMaxFileBytes) return refuse(0, "the script is larger than 1 MiB");
    bool padAttached = false;
    bool mouseDown = false;
    int lastFrame = 0;
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLineBytes) return refuse(number, "longer than 1024 bytes");
        const Words words(line);
        if (words.words.empty() || words.words[0].front() == '#') continue;
        InputScriptStep step;
        step.line = number;
        std::string why;
        if (!parseStep(line, words, step, why)) return refuse(number, why);
        if (step.frame < lastFrame) {
            return refuse(number, "frame " + std::to_string(step.frame) + " comes before frame " +
                                      std::to_string(lastFrame) + " of an earlier line");
        }
        lastFrame = step.frame;
        // A press while held, or a release with nothing held, is not what
        // a hand can do: SDL would drop it and the run would differ.
        if (step.kind == Kind::MouseDown || step.kind == Kind::Click) {
            if (mouseDown) return refuse(number, "the mouse button is down already");
            mouseDown = step.kind == Kind::MouseDown;
        } else if (step.kind == Kind::MouseUp) {
            if (!mouseDown) return refuse(number, "the mouse button is not down");
            mouseDown = false;
        }
        if (step.kind == Kind::PadAttach) {
            if (padAttached) return refuse(number, "the pad is attached already");
            padAttached = true;
        } else if (step.kind == Kind::PadDetach || step.kind == Kind::PadButton || step.kind == Kind::PadAxis) {
            if (!padAttached) return refuse(number, "no pad is attached");
            padAttached = step.kind != Kind::PadDetach;
        }
        steps_.push_back(std::move(step));
    }
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    steps_.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "input script " + path + ": cannot be read";
        return false;
    }
    // One byte past the limit tells a file that is too large.
    std::string text(kMaxFileBytes + 1, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(file.gcount()));
    if (file.bad()) {
        error = "input script " + path + ": cannot be read";
        return false;
    }
    if (!parse(text, error)) {
        error = "input script " + path + " " + error;
        return false;
    }
    return true;
}

bool InputScript::usesPad() const {
    for (const InputScriptStep& s : steps_) {
        if (s.kind == InputScriptStep::Kind::PadAttach) return true;
    }
    return false;
}

int InputScript::firstScreenshotLine() const {
    for (const InputScriptStep& s : steps_) {
        if (s.kind == InputScriptStep::Kind::Screenshot) return s.line;
    }
    return 0;
}

bool InputScript::isScreenshotName(std::string_view name) {
    if (name.empty() || name.size() > kMaxScreenshotName) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string InputScript::describe(const InputScriptStep& step) {
    using Kind = InputScriptStep::Kind;
    std::string out = std::to_string(step.frame) + " ";
    switch (step.kind) {
        case Kind::Key:
            out += step.down ? "key down " : "key up ";
            out += keyName(step.code);
            break;
        case Kind::Click:
            out += "click " + std::to_string(step.x) + " " + std::to_string(step.y);
            break;
        case Kind::MouseDown:
        case Kind::MouseMove:
        case Kind::MouseUp:
            out += step.kind == Kind::MouseDown ? "mouse down " : step.kind == Kind::MouseMove ? "mouse move " : "mouse up ";
            out += std::to_string(step.x) + " " + std::to_string(step.y);
            break;
        case Kind::Text:
            out += "text " + step.text;
            break;
        case Kind::Window:
            out += "window " + std::to_string(step.x) + " " + std::to_string(step.y);
            break;
        case Kind::Screenshot:
            out += "screenshot " + step.text;
            break;
        case Kind::PadAttach: out += "pad attach"; break;
        case Kind::PadDetach: out += "pad detach"; break;
        case Kind::PadButton:
            out += "pad button ";
            out += nameOf(kPadButtons, std::size(kPadButtons), step.code);
            out += step.down ? " down" : " up";
            break;
        case Kind::PadAxis: {
            char value[32];
            std::snprintf(value, sizeof value, "%g", double(step.value));
            out += "pad axis ";
            out += nameOf(kPadAxes, std::size(kPadAxes), step.code);
            out += " ";
            out += value;
            break;
        }
    }
    return out;
}

}  // namespace keld::linux_platform
