#include "framework/screens/profiles/PlayerNames.h"

#include <cstdint>

#include "engine/core/string/ChatFilter.h"
#include "engine/core/string/Utf8.h"
#include "engine/data/Profile.h"

namespace keld {

std::string cutPlayerName(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    return std::string(text.substr(0, utf8WholePrefixLength(text.data(), maxBytes)));
}

bool isWellFormedUtf8(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const uint8_t lead = uint8_t(text[at]);
        size_t length = 0;
        uint32_t value = 0;
        uint32_t lowest = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1Fu, lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0Fu, lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07u, lowest = 0x10000;
        } else {
            return false;
        }
        if (length > text.size() - at) return false;
        for (size_t i = 1; i < length; ++i) {
            const uint8_t next = uint8_t(text[at + i]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3Fu);
        }
        if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        at += length;
    }
    return true;
}

bool isAcceptablePlayerName(std::string_view name) {
    if (name.empty() || allCharactersAllowed(name, " ")) return false;
    if (!isWellFormedUtf8(name)) return false;
    if (containsBannedWord(std::string(name))) return false;
    return Profile::isValidPlayerName(name);
}

bool chooseTypedPlayerName(std::string_view typed) {
    const std::string name = cutPlayerName(typed);
    return isAcceptablePlayerName(name) && Profile::setName(name);
}

}  // namespace keld
