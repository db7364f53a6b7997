#pragma once
// UTF-8 to UTF-32 and back, for the relay client's strings.
// Decoding: a byte that cannot start a character, a run whose next byte is
// not a fitting continuation, or a run cut at the end gives one U+FFFD;
// decoding resumes at the byte that broke the run (for a cut run: the end).
// Overlong forms, surrogates and values above U+10FFFF never decode.
// Encoding: surrogates and values above U+10FFFF become U+FFFD.

#include <cstddef>
#include <cstdint>

namespace RelayKit::Common::Utf8 {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes the character at bytes[0..size) (size > 0): its code point, and
// in `used` the bytes it took (at least 1, never past size).
uint32_t decodeOne(const unsigned char* bytes, size_t size, size_t& used);

// Characters in the byte run.
size_t countCharacters(const unsigned char* bytes, size_t size);
// Decodes into `out`, which holds countCharacters(...) characters; returns
// how many were written.
size_t decode(const unsigned char* bytes, size_t size, wchar_t* out);

// Bytes one character takes (1 to 4; 3 for what becomes U+FFFD).
size_t encodedSize(wchar_t c);
size_t encodedSize(const wchar_t* text, size_t length);
// Writes encodedSize(c) bytes; returns that count.
size_t encodeOne(wchar_t c, unsigned char* out);

}  // namespace RelayKit::Common::Utf8
