#include "engine/core/string/Checksum.h"

#include <zlib.h>

namespace keld {

std::uint32_t crc32(const void* bytes, std::size_t length, std::uint32_t crc) {
    if (length == 0) return crc;
    return static_cast<std::uint32_t>(::crc32_z(crc, static_cast<const Bytef*>(bytes), length));
}

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc) { return crc32(bytes.data(), bytes.size(), crc); }

std::uint32_t adler32(const void* bytes, std::size_t length, std::uint32_t adler) {
    if (length == 0) return adler;
    return static_cast<std::uint32_t>(::adler32_z(adler, static_cast<const Bytef*>(bytes), length));
}

std::uint32_t adler32(std::string_view bytes, std::uint32_t adler) {
    return adler32(bytes.data(), bytes.size(), adler);
}

}  // namespace keld
