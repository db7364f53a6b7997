#pragma once
// Text building and editing. Numbers are always written with "." as the
// decimal point, whatever locale the process runs in.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

// printf-style text built in a 1024-byte buffer: longer results are cut to
// their first 1023 bytes.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringV(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));

// Decimal texts ("%d", "%lld").
std::string intToString(int value);
std::string int64ToString(int64_t value);
// Decimal text with "," between groups of three digits: -1234567 gives "-1,234,567".
std::string int64ToGroupedString(int64_t value);

// "%f" (six decimals) and the default stream form ("%g", six significant digits).
std::string floatToString(float value);
std::string doubleToString(double value);

// The text printf gives for the value with the format, at most 63 characters.
std::string formatFloat(const char* format, float value);
// As formatFloat, with "+" in front of values of 0 and above.
std::string formatSignedFloat(const char* format, float value);

// The value with the given number of decimals and "," between groups of three
// integer digits: (1234567.891, 2) gives "1,234,567.89".
std::string formatNumberWithCommas(double value, int decimals);

// Groups of days, hours, minutes and seconds joined by the separator, leading
// zero groups dropped, groups after the first two digits wide: 5 gives "0:05",
// 65 gives "1:05", 3605 gives "1:00:05". Fractions of a second are dropped;
// negative or not-a-number durations read as 0.
std::string formatDuration(double seconds, std::string_view separator);

// The English plural of the noun unless the count is 1 with the count in front.
// With `withCount` and a count of 0 or more the count and one blank come first,
// grouped with "," when `groupDigits` is set: ("Battle", 5, true) gives "5 Battles".
std::string pluralize(std::string_view noun, int64_t count, bool withCount, bool groupDigits = true);

// A copy of the text with every occurrence of `search` replaced. An empty
// search text matches nothing.
std::string replaceAll(std::string_view search, std::string_view replacement, std::string_view text);

// The pieces between occurrences of the separator, empty pieces kept: "1,,3"
// gives three pieces, "1," gives "1" and "". An empty text gives no pieces; an
// empty separator gives the whole text as one piece.
std::vector<std::string> splitString(std::string_view text, std::string_view separator);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);

// A copy with A to Z lowered; every other byte (UTF-8 included) kept.
std::string toLowerCase(std::string_view text);

// The part after the last "::" (the whole key when there is none), lowered.
std::string normalizeLabelKey(std::string_view key);

}  // namespace keld
