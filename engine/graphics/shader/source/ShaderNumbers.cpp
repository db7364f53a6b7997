#include "engine/graphics/shader/source/ShaderNumbers.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace keld {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

size_t skipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    return i;
}

size_t skipDigits(std::string_view text, size_t i) {
    while (i < text.size() && isDigit(text[i])) ++i;
    return i;
}

}  // namespace

float shaderDecimalFloat(std::string_view text) {
    size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t start = i;
    const size_t integerEnd = skipDigits(text, start);
    size_t fractionEnd = integerEnd;
    if (integerEnd < text.size() && text[integerEnd] == '.') fractionEnd = skipDigits(text, integerEnd + 1);
    const bool hasDigits = integerEnd > start || fractionEnd > integerEnd + 1;
    if (!hasDigits) return 0.0f;
    size_t end = fractionEnd;
    int32_t exponent = 0;
    // An exponent only counts when digits follow it.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const size_t exponentEnd = skipDigits(text, e);
        if (exponentEnd > e) {
            exponent = shaderDecimalInteger(text.substr(end + 1, exponentEnd - end - 1));
            end = exponentEnd;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the place of the first
        // significant digit, moved by the exponent, tells which.
        int64_t magnitude = 0;
        size_t firstSignificant = start;
        while (firstSignificant < integerEnd && text[firstSignificant] == '0') ++firstSignificant;
        if (firstSignificant < integerEnd) {
            magnitude = int64_t(integerEnd - firstSignificant);
        } else {
            size_t j = integerEnd + 1;
            while (j < fractionEnd && text[j] == '0') ++j;
            magnitude = -int64_t(j - integerEnd - 1);
        }
        magnitude += exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    constexpr double kMax = std::numeric_limits<float>::max();
    const float f = value > kMax ? std::numeric_limits<float>::max() : float(value);
    return negative ? -f : f;
}

int32_t shaderDecimalInteger(std::string_view text) {
    size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit) value = kLimit;  // saturated; the rest only confirms it
    }
    if (negative) return int32_t(-value);  // -2^31 fits
    return value >= kLimit ? std::numeric_limits<int32_t>::max() : int32_t(value);
}

}  // namespace keld
