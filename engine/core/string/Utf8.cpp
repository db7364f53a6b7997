#include "engine/core/string/Utf8.h"

#include <climits>
#include <cstdio>

namespace keld {

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset where the character after the one starting at `at` begins.
size_t nextCharacter(std::string_view text, size_t at) {
    ++at;
    while (at < text.size() && isContinuation(text[at])) ++at;
    return at;
}

// The byte offset of character `index`; the text size when the text is shorter.
size_t offsetOfCharacter(std::string_view text, int index) {
    size_t at = 0;
    for (int i = 0; i < index && at < text.size(); ++i) at = nextCharacter(text, at);
    return at;
}

int characterIndexOf(std::string_view text, size_t offset) {
    int index = 0;
    for (size_t at = 0; at < offset && at < text.size(); at = nextCharacter(text, at)) ++index;
    return index;
}

// Whether `character` (one character's bytes) occurs as a whole character of `set`.
bool containsCharacter(std::string_view set, std::string_view character) {
    for (size_t at = 0; at < set.size();) {
        size_t next = nextCharacter(set, at);
        if (set.substr(at, next - at) == character) return true;
        at = next;
    }
    return false;
}

}  // namespace

bool nextUtf8CodePoint(std::string_view text, size_t& at, uint32_t& codePoint) {
    while (at < text.size()) {
        const uint8_t lead = uint8_t(text[at]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0) {  // a continuation byte or an invalid lead
            ++at;
            continue;
        }
        if (length > text.size() - at) {
            at = text.size();
            return false;
        }
        uint32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
        size_t i = 1;
        for (; i < length; ++i) {
            const uint8_t next = uint8_t(text[at + i]);
            if ((next & 0xC0) != 0x80) break;
            value = (value << 6) | (next & 0x3Fu);
        }
        if (i < length) {
            ++at;
            continue;
        }
        at += length;
        codePoint = value;
        return true;
    }
    return false;
}

std::string utf8Substring(std::string_view text, int first, int end) {
    if (first < 0) first = 0;
    size_t from = offsetOfCharacter(text, first);
    if (end < 0) return std::string(text.substr(from));
    if (end <= first) return std::string();
    size_t to = from;
    for (int i = first; i < end && to < text.size(); ++i) to = nextCharacter(text, to);
    return std::string(text.substr(from, to - from));
}

std::string utf8SubstringByCount(std::string_view text, int first, int count) {
    if (first < 0) first = 0;
    if (count < 0) return utf8Substring(text, first, -1);
    return utf8Substring(text, first, count > INT_MAX - first ? INT_MAX : first + count);
}

std::string utf8Replace(int start, int count, std::string_view replacement, std::string_view text) {
    if (start < 0) start = 0;
    size_t from = offsetOfCharacter(text, start);
    size_t to = from;
    if (count < 0)
        to = text.size();
    else
        for (int i = 0; i < count && to < text.size(); ++i) to = nextCharacter(text, to);
    std::string out(text.substr(0, from));
    out.append(replacement);
    out.append(text.substr(to));
    return out;
}

int utf8Find(std::string_view text, std::string_view substring, int from) {
    if (text.empty()) return -1;
    if (from < 0) from = 0;
    size_t at = offsetOfCharacter(text, from);
    if (at == text.size() && characterIndexOf(text, at) < from) return -1;
    for (size_t found = text.find(substring, at); found != std::string_view::npos;
         found = text.find(substring, found + 1)) {
        // A match inside a character is no match.
        if (found == text.size() || found == 0 || !isContinuation(text[found])) return characterIndexOf(text, found);
    }
    return -1;
}

size_t utf8WholePrefixLength(const char* text, size_t limit) {
    size_t start = limit;
    // Back over the continuation bytes (at most three) to the last lead.
    while (start > 0 && limit - start < 3 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return limit;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return limit - (start - 1) < needed ? start - 1 : limit;
}

std::string_view formatWholeUtf8(char* buffer, size_t bytes, const char* format, va_list arguments) {
    if (bytes == 0) return {};
    const int written = std::vsnprintf(buffer, bytes, format, arguments);
    if (written <= 0) return {};
    size_t length = size_t(written);
    if (length >= bytes) length = utf8WholePrefixLength(buffer, bytes - 1);
    return std::string_view(buffer, length);
}

std::string utf8Truncate(std::string_view text, int count, std::string_view suffix) {
    size_t to = offsetOfCharacter(text, count < 0 ? 0 : count);
    if (to >= text.size()) return std::string(text);
    std::string out(text.substr(0, to));
    out.append(suffix);
    return out;
}

std::string removeCharacters(std::string_view text, std::string_view characters) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t next = nextCharacter(text, at);
        std::string_view character = text.substr(at, next - at);
        if (!containsCharacter(characters, character)) out.append(character);
        at = next;
    }
    return out;
}

bool allCharactersAllowed(std::string_view text, std::string_view allowed) {
    for (size_t at = 0; at < text.size();) {
        size_t next = nextCharacter(text, at);
        if (!containsCharacter(allowed, text.substr(at, next - at))) return false;
        at = next;
    }
    return true;
}

std::string toAsciiText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t next = nextCharacter(text, at);
        std::string_view character = text.substr(at, next - at);
        if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80)
            out += character[0];
        else if (character == "\u201C" || character == "\u201D")
            out += '"';
        else if (character == "\u2018" || character == "\u2019")
            out += '\'';
        else
            out += '?';
        at = next;
    }
    return out;
}

}  // namespace keld
