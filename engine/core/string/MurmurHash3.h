#pragma once
// MurmurHash3, the 32-bit x86 variant, seeded.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keld {

std::uint32_t murmurHash3(const void* bytes, std::size_t length, std::uint32_t seed);
std::uint32_t murmurHash3(std::string_view bytes, std::uint32_t seed);

}  // namespace keld
