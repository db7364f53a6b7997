#include "engine/core/string/Strings.h"

#include "engine/core/string/TextParse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace keld {

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool isUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }

// Inserts "," between groups of three in a run of decimal digits.
std::string groupDigits(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// snprintf into a fixed buffer in the "C" locale; the result is cut to N - 1 bytes.
template <size_t N>
std::string formatInto(const char* format, va_list arguments) {
    char buffer[N];
    int written;
    {
        ScopedClassicLocale classic;
        written = vsnprintf(buffer, N, format, arguments);
    }
    if (written < 0) return std::string();
    return std::string(buffer, size_t(written) < N ? size_t(written) : N - 1);
}

template <size_t N>
std::string formatIntoVar(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatInto<N>(format, arguments);
    va_end(arguments);
    return text;
}

// The plural of one English word. Kept letters keep their case; new ones are
// lower case, or upper case when the whole word is ("ENEMY" gives "ENEMIES").
std::string pluralOfWord(std::string_view word) {
    struct Irregular {
        const char* singular;
        const char* plural;
    };
    static constexpr Irregular irregular[] = {
        {"child", "children"}, {"person", "people"}, {"mouse", "mice"},   {"foot", "feet"},
        {"tooth", "teeth"},    {"goose", "geese"},   {"ox", "oxen"},      {"sheep", "sheep"},
        {"deer", "deer"},      {"fish", "fish"},     {"hero", "heroes"},  {"potato", "potatoes"},
        {"tomato", "tomatoes"}, {"echo", "echoes"},  {"thief", "thieves"},
    };
    // Words ending in "man" that take a plain "s".
    static constexpr const char* manWithS[] = {"human", "shaman", "talisman", "caiman", "german", "ottoman"};

    std::string lower = toLowerCase(word);
    bool allUpper = word.size() > 1;
    for (char c : word)
        if (!isUpperAscii(c)) allUpper = false;
    // The word with its last `drop` letters replaced by `tail`.
    auto ending = [&](size_t drop, std::string_view tail) {
        std::string out(word.substr(0, word.size() - drop));
        for (char c : tail) out += (allUpper && c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        return out;
    };

    for (const Irregular& entry : irregular) {
        if (lower != entry.singular) continue;
        std::string_view plural = entry.plural;
        size_t common = 0;
        while (common < lower.size() && common < plural.size() && lower[common] == plural[common]) ++common;
        return ending(lower.size() - common, plural.substr(common));
    }
    if (endsWith(lower, "man")) {
        bool plain = false;
        for (const char* w : manWithS)
            if (lower == w) plain = true;
        if (!plain) return ending(2, "en");
    }
    size_t n = lower.size();
    auto isVowel = [](char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; };
    if (n >= 2 && lower[n - 1] == 'y' && !isVowel(lower[n - 2])) return ending(1, "ies");
    for (const char* sibilant : {"s", "x", "z", "ch", "sh"})
        if (endsWith(lower, sibilant)) return ending(0, "es");
    if (endsWith(lower, "lf") || endsWith(lower, "arf")) return ending(1, "ves");
    if (endsWith(lower, "ife")) return ending(2, "ves");
    return ending(0, "s");
}

}  // namespace

std::string formatString(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatInto<1024>(format, arguments);
    va_end(arguments);
    return text;
}

std::string formatStringV(const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    std::string text = formatInto<1024>(format, copy);
    va_end(copy);
    return text;
}

std::string intToString(int value) { return std::to_string(value); }

std::string int64ToString(int64_t value) { return std::to_string(value); }

std::string int64ToGroupedString(int64_t value) {
    // The magnitude in unsigned arithmetic, so the lowest value has one too.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string grouped = groupDigits(std::to_string(magnitude));
    return value < 0 ? "-" + grouped : grouped;
}

std::string floatToString(float value) { return formatIntoVar<64>("%f", double(value)); }

std::string doubleToString(double value) { return formatIntoVar<64>("%g", value); }

std::string formatFloat(const char* format, float value) { return formatIntoVar<64>(format, double(value)); }

std::string formatSignedFloat(const char* format, float value) {
    // Negative zero would otherwise read "+-0".
    if (value == 0.0f) value = 0.0f;
    std::string text = formatFloat(format, value);
    return value >= 0.0f ? "+" + text : text;
}

std::string formatNumberWithCommas(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 20) decimals = 20;
    if (!std::isfinite(value)) return formatIntoVar<64>("%f", value);
    // 309 integer digits at most, plus sign, point and decimals.
    std::string text = formatIntoVar<352>("%.*f", decimals, value);
    size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    size_t point = text.find('.');
    if (point == std::string::npos) point = text.size();
    return text.substr(0, start) + groupDigits(std::string_view(text).substr(start, point - start)) +
           text.substr(point);
}

std::string formatDuration(double secondsValue, std::string_view separator) {
    // Clamped before the conversion: a huge or NaN clock must not overflow it.
    int64_t seconds = secondsValue > 0 ? int64_t(std::min(secondsValue, 1e15)) : 0;
    const int64_t groups[4] = {seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
    int first = 0;
    while (first < 2 && groups[first] == 0) ++first;  // minutes always show, "0" under a minute
    std::string text = std::to_string(groups[first]);
    for (int i = first + 1; i < 4; ++i) {
        text += separator;
        if (groups[i] < 10) text += '0';
        text += std::to_string(groups[i]);
    }
    return text;
}

std::string pluralize(std::string_view noun, int64_t count, bool withCount, bool groupDigitsFlag) {
    std::string word;
    if (withCount && count == 1) {
        word = std::string(noun);
    } else {
        // Only the last word of a phrase takes the plural ("Skill Points").
        size_t space = noun.find_last_of(' ');
        size_t start = space == std::string_view::npos ? 0 : space + 1;
        word = std::string(noun.substr(0, start));
        if (start < noun.size()) word += pluralOfWord(noun.substr(start));
    }
    if (!withCount || count < 0) return word;
    return (groupDigitsFlag ? int64ToGroupedString(count) : int64ToString(count)) + " " + word;
}

std::string replaceAll(std::string_view search, std::string_view replacement, std::string_view text) {
    if (search.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(search); at != std::string_view::npos; at = text.find(search, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + search.size();
    }
    out.append(text.substr(from));
    return out;
}

std::vector<std::string> splitString(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
        pieces.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    pieces.emplace_back(text.substr(from));
    return pieces;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string toLowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

std::string normalizeLabelKey(std::string_view key) {
    size_t at = key.rfind("::");
    return toLowerCase(at == std::string_view::npos ? key : key.substr(at + 2));
}

}  // namespace keld
