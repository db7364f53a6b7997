#include "engine/data/DataText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace keld::datatext {

bool isNumericText(std::string_view text) {
    if (text.empty()) return false;
    bool point = false;
    for (size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        if (c >= '0' && c <= '9') continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c == '-' && k == 0) continue;
        return false;
    }
    return true;
}

namespace {

bool equalsNoCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != lower[k]) return false;
    }
    return true;
}

// The integer part as a C conversion reads it, held inside 32 bits.
int integerPart(std::string_view text) {
    size_t k = 0;
    bool negative = false;
    if (k < text.size() && text[k] == '-') {
        negative = true;
        ++k;
    }
    int64_t value = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
        value = value * 10 + (text[k] - '0');
        if (value > int64_t(INT_MAX) + 1) value = int64_t(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return int(value);
}

}  // namespace

Numbers readNumbers(std::string_view text) {
    Numbers n;
    if (isNumericText(text)) {
        n.i = integerPart(text);
        double d = 0.0;
        if (parseDouble(text, d)) n.d = d;
    } else if (equalsNoCase(text, "true")) {
        n.i = 1;
        n.d = 1.0;
    } else if (equalsNoCase(text, "false")) {
        n.i = 0;
        n.d = 0.0;
    }
    return n;
}

bool parseDouble(std::string_view text, double& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ptr != last || text.empty()) return false;
    if (ec == std::errc()) {
        out = value;
        return true;
    }
    if (ec != std::errc::result_out_of_range) return false;
    // Out of range: decide between overflow and underflow from the decimal
    // exponent of the first significant digit.
    const char* p = first;
    bool negative = false;
    if (p < last && *p == '-') {
        negative = true;
        ++p;
    }
    int64_t position = 0;  // digits before the point after leading zeros
    bool seenSignificant = false;
    bool afterPoint = false;
    int64_t leadingFractionZeros = 0;
    for (; p < last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (!seenSignificant) {
            if (*p == '0') {
                if (afterPoint) ++leadingFractionZeros;
                continue;
            }
            seenSignificant = true;
        }
        if (!afterPoint && position < INT32_MAX) ++position;
    }
    int64_t exponent = 0;
    if (p < last) {
        ++p;
        bool expNegative = false;
        if (p < last && (*p == '-' || *p == '+')) expNegative = *p++ == '-';
        for (; p < last; ++p) {
            if (exponent < INT32_MAX) exponent = exponent * 10 + (*p - '0');
        }
        if (expNegative) exponent = -exponent;
    }
    int64_t magnitude = (position > 0 ? position : -leadingFractionZeros) + exponent;
    double result = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    out = negative ? -result : result;
    return true;
}

int utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    int extra;
    uint32_t min;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        min = 0x80;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        min = 0x800;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        min = 0x10000;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (end - p <= extra) return 0;
    for (int k = 1; k <= extra; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return extra + 1;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Skip ASCII 32 bytes at a time, then 8.
        while (end - p >= 32) {
            uint64_t w[4];
            std::memcpy(w, p, 32);
            if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) break;
            p += 32;
        }
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull) break;
            p += 8;
        }
        if (p >= end) break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = utf8SequenceLength(p, end);
        if (length == 0) return false;
        p += length;
    }
    return true;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

void appendDouble(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "null";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-1e999" : "1e999";
        return;
    }
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view written(buffer, size_t(ptr - buffer));
    out += written;
    if (written.find_first_of(".e") == std::string_view::npos) out += ".0";
}

}  // namespace keld::datatext
