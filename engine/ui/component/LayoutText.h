#pragma once
// Numbers in layout texts, read as the C locale reads them whatever
// LC_NUMERIC holds, and never as an infinity.

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

// A set of byte values.
class ByteSet {
public:
    constexpr ByteSet() = default;
    constexpr ByteSet(std::string_view bytes) {  // NOLINT: a set from its members
        for (char c : bytes) add(c);
    }
    constexpr void add(char c) {
        const auto b = static_cast<unsigned char>(c);
        bits_[b >> 6] |= uint64_t(1) << (b & 63);
    }
    constexpr ByteSet& operator|=(const ByteSet& other) {
        for (int i = 0; i < 4; ++i) bits_[i] |= other.bits_[i];
        return *this;
    }
    constexpr bool has(char c) const {
        const auto b = static_cast<unsigned char>(c);
        return (bits_[b >> 6] >> (b & 63)) & 1u;
    }

private:
    uint64_t bits_[4] = {0, 0, 0, 0};
};

// The number a text starts with: after leading white space, an optional
// sign, digits with an optional decimal point and exponent, read as far as
// they go (as a double, then as a float). 0 when the text does not start
// with a number, and when the number is not finite as a float.
float leadingNumber(std::string_view text);
// The same, as though the bytes of `skipped` were taken out of the text
// first. Allocates nothing unless the number runs past 128 characters.
float leadingNumberWithout(std::string_view text, const ByteSet& skipped);
// The integer a text starts with (white space, sign, digits), held within
// ±10^12; 0 when it starts with none.
int64_t leadingInteger(std::string_view text);
// The text with every space taken out.
std::string withoutSpaces(std::string_view text);
// Every two-character sequence "\\n" (backslash, n) of a label text as a
// newline.
std::string expandNewlineEscapes(std::string_view text);

}  // namespace keld
