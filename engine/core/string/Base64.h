#pragma once
// Standard base64 (A-Z a-z 0-9 + /, "=" padding), no line breaks.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/string/FileBuffer.h"

namespace keld {

// The base64 text of the bytes.
std::string base64Encode(const void* bytes, std::size_t length);
std::string base64Encode(std::string_view bytes);

// The decoded bytes. A length of 0 or not a multiple of 4, a character outside
// the alphabet, or "=" anywhere but the last one or two places gives no buffer
// (size 0).
FileBuffer base64Decode(const char* text, std::size_t length);
FileBuffer base64Decode(std::string_view text);

}  // namespace keld
