#include "engine/input/KeyNames.h"

namespace keld {

namespace {

constexpr std::array<std::string_view, kKeyCount> kNames = {
    "UNDEFINED", "SHIFT", "CTRL", "CMD", "FN",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    "F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19",
    "SPACE", "~", "TAB", "-", "+", "{", "}", "\\", ";", "'", ",", ".", "/",
    "ENTER", "BACKSPACE", "ESC", "LEFT", "RIGHT", "UP", "DOWN",
    "HOME", "END", "DELETE", "PAGE_UP", "PAGE_DOWN",
    "NP_0", "NP_1", "NP_2", "NP_3", "NP_4", "NP_5", "NP_6", "NP_7", "NP_8", "NP_9",
    "NUMPAD_PERIOD", "NUMPAD_ENTER", "NUMPAD_PLUS", "NUMPAD_MINUS", "NUMPAD_ASTERISK",
    "NUMPAD_FWD_SLASH", "NUMPAD_EQUALS", "NUMPAD_CLEAR",
};

static_assert(kNames[kKeyZ] == "Z" && kNames[kKey9] == "9" && kNames[kKeyF19] == "F19");
static_assert(kNames[kKeyEscape] == "ESC" && kNames[kKeyPageDown] == "PAGE_DOWN");
static_assert(kNames[kKeyNumpad9] == "NP_9" && kNames[kKeyNumpadClear] == "NUMPAD_CLEAR");

}  // namespace

const std::array<std::string_view, kKeyCount>& keyNames() { return kNames; }

std::string_view keyName(int code) {
    if (code < 0 || code >= kKeyCount) return {};
    return kNames[code];
}

int keyCodeOfName(std::string_view name) {
    for (int code = 0; code < kKeyCount; ++code) {
        if (kNames[code] == name) return code;
    }
    return -1;
}

}  // namespace keld
