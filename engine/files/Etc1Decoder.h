#pragma once
// Software decoding of ETC1 levels into RGBA8, for devices that cannot sample
// them. ETC1: 4 x 4 pixel blocks of 8 bytes (a big-endian 64-bit word) in
// raster order, each two sub-blocks of a base colour and an intensity table.

#include <cstdint>
#include <vector>

namespace keld {

// Bytes of a level of width x height pixels in whole blocks; -1 for a size
// that is not positive.
std::int64_t etc1LevelSize(std::int32_t width, std::int32_t height);

// RGBA8 pixels (width x height x 4 bytes, rows top to bottom, alpha 255).
// Empty when a size is not positive or `size` holds fewer bytes than the level.
std::vector<std::uint8_t> decodeEtc1(const std::uint8_t* blocks, std::int64_t size, std::int32_t width,
                                     std::int32_t height);

}  // namespace keld
