#include "engine/localisation/CharacterSet.h"

#include <cstring>

namespace keld {

void CharacterSet::clear() {
    nonEmpty_ = false;
    std::memset(ascii_, 0, sizeof ascii_);
    higher_.clear();
}

void CharacterSet::addAscii() {
    std::memset(ascii_, 1, sizeof ascii_);
    nonEmpty_ = true;
}

void CharacterSet::add(uint32_t codePoint) {
    if (codePoint < 128) ascii_[codePoint] = 1;
    else higher_.insert(codePoint);
    nonEmpty_ = true;
}

void CharacterSet::addUtf8(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        uint8_t lead = uint8_t(text[at]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0) {  // a continuation byte or an invalid lead
            ++at;
            continue;
        }
        if (at + length > text.size()) return;
        uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (size_t i = 1; i < length; ++i) {
            uint8_t next = uint8_t(text[at + i]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (!valid) {
            ++at;
            continue;
        }
        add(codePoint);
        at += length;
    }
}

bool CharacterSet::contains(uint32_t codePoint) const {
    return codePoint < 128 ? ascii_[codePoint] != 0 : higher_.count(codePoint) != 0;
}

CharacterSet& languageCharacters() {
    static CharacterSet* set = new CharacterSet();
    return *set;
}

}  // namespace keld
