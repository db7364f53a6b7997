#pragma once
// UTF-8 text by characters. A character starts at the first byte and at every
// later byte that is not a continuation byte (10xxxxxx), so malformed text is
// still split into pieces and never read out of bounds.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

// Decodes the character at byte `at` (1 to 4 bytes) and moves `at` past it.
// Stray continuation bytes and sequences with a bad continuation byte are
// skipped a byte at a time; false at the end of the text and at a sequence cut
// short by it, so a walk never reads past the end.
bool nextUtf8CodePoint(std::string_view text, size_t& at, uint32_t& codePoint);

// Characters first to end - 1; an end of -1 runs to the end of the text.
std::string utf8Substring(std::string_view text, int first, int end);

// `count` characters from character `first`; a count of -1 runs to the end.
std::string utf8SubstringByCount(std::string_view text, int first, int count);

// A copy of the text with `count` characters from character `start` replaced by
// the replacement (a count of -1 replaces to the end; a start beyond the end appends).
std::string utf8Replace(int start, int count, std::string_view replacement, std::string_view text);

// The character index of the next occurrence of `substring` at or after
// character `from`, or -1 (always for an empty text).
int utf8Find(std::string_view text, std::string_view substring, int from);

// The text cut to its first `count` characters, with the suffix appended only
// when something was cut.
std::string utf8Truncate(std::string_view text, int count, std::string_view suffix);

// The length of the text's first `limit` bytes (text holds at least that
// many) without a UTF-8 sequence cut short: a character whose bytes do not
// all fit is left out whole.
size_t utf8WholePrefixLength(const char* text, size_t limit);

// vsnprintf into the buffer, cut (when the text does not fit) before the last
// character that would not fit whole; empty on a format error.
std::string_view formatWholeUtf8(char* buffer, size_t bytes, const char* format, va_list arguments);

// A copy of the text without every character that occurs in `characters`.
std::string removeCharacters(std::string_view text, std::string_view characters);

// True when every character of the text occurs in `allowed` (so true for an empty text).
bool allCharactersAllowed(std::string_view text, std::string_view allowed);

// Typographic quotes become ASCII quotes and every other non-ASCII character "?".
std::string toAsciiText(std::string_view text);

}  // namespace keld
