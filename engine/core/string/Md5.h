#pragma once
// MD5 message digest (RFC 1321).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

// The 16-byte digest of the bytes.
std::array<std::uint8_t, 16> md5Digest(const void* bytes, std::size_t length);

// The digest as 32 lower-case hexadecimal characters.
std::string md5Hex(const void* bytes, std::size_t length);
std::string md5Hex(std::string_view text);

}  // namespace keld
