#include "engine/localisation/CharacterSet.h"

#include <cstring>

#include "engine/core/string/Utf8.h"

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
    uint32_t codePoint = 0;
    while (nextUtf8CodePoint(text, at, codePoint)) add(codePoint);
}

bool CharacterSet::contains(uint32_t codePoint) const {
    return codePoint < 128 ? ascii_[codePoint] != 0 : higher_.count(codePoint) != 0;
}

CharacterSet& languageCharacters() {
    static CharacterSet* set = new CharacterSet();
    return *set;
}

}  // namespace keld
