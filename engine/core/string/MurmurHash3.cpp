#include "engine/core/string/MurmurHash3.h"

#include <bit>
#include <cstring>

namespace keld {

namespace {

inline std::uint32_t rotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Blocks are read little-endian whatever the host, so hashes match across machines.
inline std::uint32_t readBlock(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

constexpr std::uint32_t kC1 = 0xcc9e2d51;
constexpr std::uint32_t kC2 = 0x1b873593;

}  // namespace

std::uint32_t murmurHash3(const void* bytes, std::size_t length, std::uint32_t seed) {
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    std::uint32_t h = seed;

    const std::size_t blocks = length / 4;
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint32_t k = readBlock(data + i * 4);
        k *= kC1;
        k = rotateLeft(k, 15);
        k *= kC2;
        h ^= k;
        h = rotateLeft(h, 13);
        h = h * 5 + 0xe6546b64;
    }

    const std::uint8_t* tail = data + blocks * 4;
    std::uint32_t k = 0;
    switch (length & 3) {
        case 3:
            k ^= std::uint32_t(tail[2]) << 16;
            [[fallthrough]];
        case 2:
            k ^= std::uint32_t(tail[1]) << 8;
            [[fallthrough]];
        case 1:
            k ^= tail[0];
            k *= kC1;
            k = rotateLeft(k, 15);
            k *= kC2;
            h ^= k;
    }

    // The length is mixed in as 32 bits, as the published algorithm does.
    h ^= static_cast<std::uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

std::uint32_t murmurHash3(std::string_view bytes, std::uint32_t seed) {
    return murmurHash3(bytes.data(), bytes.size(), seed);
}

}  // namespace keld
