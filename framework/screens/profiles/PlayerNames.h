#pragma once
// The checks a typed profile name passes before it becomes a player: the
// name is a key of the player list and the end of a save section's name.

#include <cstddef>
#include <string>
#include <string_view>

namespace keld {

// The longest name in bytes.
inline constexpr size_t kPlayerNameMaxBytes = 16;

// The name cut to at most `maxBytes` bytes at the last character boundary
// at or before the limit, so a cut never leaves half a character.
std::string cutPlayerName(std::string_view text, size_t maxBytes = kPlayerNameMaxBytes);

// Whole, well-formed UTF-8: no stray or missing continuation bytes, no
// overlong forms, no surrogates, nothing past U+10FFFF.
bool isWellFormedUtf8(std::string_view text);

// Whether a typed name may become a player: not empty, not spaces only, no
// banned word in any letter case, well-formed UTF-8 and a name the profile
// store takes (Profile::isValidPlayerName).
bool isAcceptablePlayerName(std::string_view name);

// A typed name's way to the player: cut, checked, then made current
// (Profile::setName). False, with nothing saved, when it is refused.
bool chooseTypedPlayerName(std::string_view typed);

}  // namespace keld
