#pragma once
// CRC-32 (the zlib/PNG polynomial) and Adler-32, computed by zlib.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keld {

// CRC-32 of the bytes. Pass an earlier result as `crc` to continue over
// several parts; 0 starts a new checksum.
std::uint32_t crc32(const void* bytes, std::size_t length, std::uint32_t crc = 0);
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

// Adler-32 of the bytes. Pass an earlier result as `adler` to continue; 1
// starts a new checksum.
std::uint32_t adler32(const void* bytes, std::size_t length, std::uint32_t adler = 1);
std::uint32_t adler32(std::string_view bytes, std::uint32_t adler = 1);

}  // namespace keld
