#pragma once
// A set of characters that outline-font atlases are built for: flags for the
// codes 0-127 and an ordered set of higher code points.
#include <cstdint>
#include <set>
#include <string_view>

namespace keld {

class CharacterSet {
public:
    void clear();
    // Every code 0-127.
    void addAscii();
    // Every character of UTF-8 text (1 to 4 bytes each). Stray continuation
    // bytes and a sequence cut short by the end of the text add nothing.
    void addUtf8(std::string_view text);
    void add(uint32_t codePoint);

    bool contains(uint32_t codePoint) const;
    bool empty() const { return !nonEmpty_; }
    // The higher code points in ascending order.
    const std::set<uint32_t>& higher() const { return higher_; }

private:
    bool nonEmpty_ = false;
    uint8_t ascii_[128] = {};
    std::set<uint32_t> higher_;
};

// The characters of the current language: all of ASCII plus every character
// of the translations loaded for it.
CharacterSet& languageCharacters();

}  // namespace keld
