#pragma once
// Software decoding of PVRTC (version 1, 2 and 4 bits per pixel) levels into
// RGBA8, for devices that cannot sample PVRTC.
//
// The format: 64-bit little-endian blocks of 4 x 4 pixels (4 bpp) or 8 x 4
// pixels (2 bpp), stored in Morton order over the block grid. Each block holds
// 32 bits of modulation data and a colour word: bit 0 the modulation mode,
// bits 1-15 colour A, bits 16-31 colour B, each opaque (top bit set: RGB 554
// for A, 555 for B) or translucent (ARGB 3443 for A, 3444 for B). Colours A and
// B are upscaled bilinearly from block centres (the grid wraps around) and
// blended per pixel by the modulation weight out of 8.

#include <cstdint>
#include <vector>

namespace keld {

// Bytes of a level: max(width, 16) x max(height, 8) x 2 / 8 in 2-bit mode,
// max(width, 8) x max(height, 8) x 4 / 8 in 4-bit mode; -1 for a size that is
// not positive.
std::int64_t pvrtcLevelSize(std::int32_t width, std::int32_t height, bool twoBitMode);

// RGBA8 pixels (width x height x 4 bytes, rows top to bottom). Empty when a
// size is not positive, the padded level is not a power of two on each side,
// or `size` holds fewer bytes than pvrtcLevelSize.
std::vector<std::uint8_t> decodePvrtc(const std::uint8_t* blocks, std::int64_t size, std::int32_t width,
                                      std::int32_t height, bool twoBitMode);

}  // namespace keld
