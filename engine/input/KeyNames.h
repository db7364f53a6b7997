#pragma once
// Key codes 0-102 and their names: the one table the platform's key bridge,
// the key bindings and the binding glyphs all read.

#include <array>
#include <string_view>

namespace keld {

inline constexpr int kKeyCount = 103;

inline constexpr int kKeyUndefined = 0;
inline constexpr int kKeyShift = 1;
inline constexpr int kKeyCtrl = 2;
inline constexpr int kKeyCmd = 3;
inline constexpr int kKeyFn = 4;
inline constexpr int kKeyA = 5;  // to kKeyZ, in alphabet order
inline constexpr int kKeyZ = 30;
inline constexpr int kKey0 = 31;  // to kKey9
inline constexpr int kKey9 = 40;
inline constexpr int kKeyF1 = 41;  // to kKeyF19
inline constexpr int kKeyF19 = 59;
inline constexpr int kKeySpace = 60;
inline constexpr int kKeyTilde = 61;
inline constexpr int kKeyTab = 62;
inline constexpr int kKeyMinus = 63;
inline constexpr int kKeyPlus = 64;
inline constexpr int kKeyLeftBrace = 65;
inline constexpr int kKeyRightBrace = 66;
inline constexpr int kKeyBackslash = 67;
inline constexpr int kKeySemicolon = 68;
inline constexpr int kKeyQuote = 69;
inline constexpr int kKeyComma = 70;
inline constexpr int kKeyPeriod = 71;
inline constexpr int kKeySlash = 72;
inline constexpr int kKeyEnter = 73;
inline constexpr int kKeyBackspace = 74;
inline constexpr int kKeyEscape = 75;
inline constexpr int kKeyLeft = 76;
inline constexpr int kKeyRight = 77;
inline constexpr int kKeyUp = 78;
inline constexpr int kKeyDown = 79;
inline constexpr int kKeyHome = 80;
inline constexpr int kKeyEnd = 81;
inline constexpr int kKeyDelete = 82;
inline constexpr int kKeyPageUp = 83;
inline constexpr int kKeyPageDown = 84;
inline constexpr int kKeyNumpad0 = 85;  // to kKeyNumpad9
inline constexpr int kKeyNumpad9 = 94;
inline constexpr int kKeyNumpadPeriod = 95;
inline constexpr int kKeyNumpadEnter = 96;
inline constexpr int kKeyNumpadPlus = 97;
inline constexpr int kKeyNumpadMinus = 98;
inline constexpr int kKeyNumpadAsterisk = 99;
inline constexpr int kKeyNumpadSlash = 100;
inline constexpr int kKeyNumpadEquals = 101;
inline constexpr int kKeyNumpadClear = 102;

// The names by code ("UNDEFINED", "SHIFT", ... "NUMPAD_CLEAR").
const std::array<std::string_view, kKeyCount>& keyNames();
// The name of a code; empty outside 0-102.
std::string_view keyName(int code);
// The code of a name as the table writes it; -1 for any other name.
int keyCodeOfName(std::string_view name);

}  // namespace keld
