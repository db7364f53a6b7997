#include "engine/ui/component/LayoutText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

namespace keld {

namespace {

// White space as the C locale's isspace has it.
constexpr ByteSet kSpace(" \t\n\v\f\r");
// Every byte a number may hold after its white space.
constexpr ByteSet kNumberBytes("0123456789.eE+-");

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The numbers layout texts hold are short decimals. Up to 15 digits are
// exact in a double, and so are the powers of ten up to 10^22, so one
// division rounds to the same double from_chars gives (Clinger's fast
// path); anything longer, or with an exponent, goes to from_chars.
bool shortDecimal(std::string_view text, double& value) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    size_t i = 0;
    const size_t n = text.size();
    for (; i < n && isDigit(text[i]) && digits <= 15; ++i, ++digits) mantissa = mantissa * 10 + uint64_t(text[i] - '0');
    if (i < n && text[i] == '.') {
        for (++i; i < n && isDigit(text[i]) && digits <= 15; ++i, ++digits, ++fraction) {
            mantissa = mantissa * 10 + uint64_t(text[i] - '0');
        }
    }
    if (digits > 15 || (i < n && (isDigit(text[i]) || text[i] == 'e' || text[i] == 'E'))) return false;
    value = fraction == 0 ? double(mantissa) : double(mantissa) / kPowers[fraction];
    return true;
}

}  // namespace

float leadingNumber(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && kSpace.has(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars would also take "inf" and "nan": a number starts with a
    // digit or a point and a digit.
    if (i >= n) return 0.0f;
    if (!isDigit(text[i]) && !(text[i] == '.' && i + 1 < n && isDigit(text[i + 1]))) return 0.0f;
    double value = 0.0;
    if (!shortDecimal(text.substr(i), value)) {
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + n, value, std::chars_format::general);
        (void)end;
        // Out of range ("1e400", and underflows) reads as 0 as well.
        if (error != std::errc()) return 0.0f;
    }
    // Beyond the float range the narrowing would be undefined.
    if (!(std::fabs(value) <= double(FLT_MAX))) return 0.0f;
    const float result = float(value);
    return negative ? -result : result;
}

float leadingNumberWithout(std::string_view text, const ByteSet& skipped) {
    // The number's bytes are gathered with the skipped ones left out; the
    // first byte no number holds ends it.
    constexpr size_t kInline = 128;
    char inlineBytes[kInline];
    std::string spill;
    size_t count = 0;
    bool started = false;
    for (char c : text) {
        if (skipped.has(c)) continue;
        if (!started && kSpace.has(c)) continue;
        if (!kNumberBytes.has(c)) break;
        started = true;
        if (count < kInline) {
            inlineBytes[count++] = c;
            continue;
        }
        if (spill.empty()) spill.assign(inlineBytes, kInline);
        spill.push_back(c);
    }
    return spill.empty() ? leadingNumber(std::string_view(inlineBytes, count)) : leadingNumber(spill);
}

int64_t leadingInteger(std::string_view text) {
    constexpr int64_t kLimit = 1'000'000'000'000;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && kSpace.has(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < n && isDigit(text[i]); ++i) {
        if (value < kLimit) value = value * 10 + (text[i] - '0');
    }
    if (value > kLimit) value = kLimit;
    return negative ? -value : value;
}

std::string withoutSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ') out.push_back(c);
    }
    return out;
}

std::string expandNewlineEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace keld
