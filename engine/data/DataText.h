#pragma once
// Text helpers shared by the markup and JSON readers and writers: the numeric
// reading of a node's text, UTF-8 checks and encoding.

#include <cstdint>
#include <string>
#include <string_view>

namespace keld::datatext {

// Digits with at most one '.', a '-' only first, not empty.
bool isNumericText(std::string_view text);

// The numbers a node derives from its text: numeric text gives its decimal
// value and its integer part (clamped to 32 bits), "true"/"false" in any case
// give 1/0, anything else 0.
struct Numbers {
    int i = 0;
    double d = 0.0;
};
Numbers readNumbers(std::string_view text);

// Decimal floating-point text (the from_chars grammar) to double. Values beyond
// the double range give +-infinity, values below it give +-0. False when the
// text is not a number in full.
bool parseDouble(std::string_view text, double& out);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Length of the well-formed multi-byte UTF-8 sequence that starts at `p`
// (whose first byte is 0x80 or above) and ends by `end`; 0 when it is not one.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end);

// Appends the UTF-8 form of a scalar value (the caller checks the range).
void appendUtf8(std::string& out, uint32_t codePoint);

// Shortest text that reads back as the same double; integral values keep a
// ".0" so that readers still see a floating-point number. Infinity is written
// as 1e999 (which reads back as infinity), NaN as "null".
void appendDouble(std::string& out, double value);

}  // namespace keld::datatext
