#include "engine/core/string/TextParse.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <string>

namespace keld {

namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Optional '-' (and '+' when allowed) then digits, saturating at the int range.
int readInt(std::string_view text, bool allowPlus) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || (allowPlus && text[i] == '+'))) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && isDecimalDigit(text[i]); ++i) {
        if (value <= int64_t(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

// strtod/strtof need a terminated text; a short copy keeps reads in bounds.
template <typename T>
T readFloat(std::string_view text) {
    std::string copy(text);
    if constexpr (sizeof(T) == sizeof(float))
        return strtof_l(copy.c_str(), nullptr, classicLocale());
    else
        return strtod_l(copy.c_str(), nullptr, classicLocale());
}

}  // namespace

locale_t classicLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

int toInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    return readInt(text.substr(i), true);
}

float toFloat(std::string_view text) { return readFloat<float>(text); }

double toDouble(std::string_view text) { return readFloat<double>(text); }

int toIntN(const char* text, size_t length) {
    if (!text) return 0;
    return readInt(std::string_view(text, length), false);
}

float toFloatN(const char* text, size_t length) {
    if (!text) return 0.0f;
    return readFloat<float>(std::string_view(text, length));
}

int parseDecimalInt(const char* text, size_t length) {
    if (!text) return 0;
    return readInt(std::string_view(text, length), false);
}

uint32_t parseHex(const char* text, size_t length) {
    if (!text) return 0;
    size_t i = 0;
    if (length >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
    uint32_t value = 0;
    for (; i < length; ++i) {
        char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else
            return 0;
        value = (value << 4) | digit;
    }
    return value;
}

uint64_t toUInt64(std::string_view text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) return UINT64_MAX;
    if (error != std::errc()) return 0;
    return value;
}

bool isNumber(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (isDecimalDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (!(c == '-' && i == 0)) {
            return false;
        }
    }
    return digit;
}

}  // namespace keld
