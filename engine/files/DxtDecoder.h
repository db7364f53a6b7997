#pragma once
// Software decoding of DXT1, DXT3 and DXT5 blocks into RGBA8 through
// libsquish, for devices that cannot sample DXT.

#include <cstdint>
#include <vector>

namespace keld {

// Renderer pixel-format codes of the DXT formats.
inline constexpr std::int16_t kPixelFormatDxt1Rgb = 18;
inline constexpr std::int16_t kPixelFormatDxt1Rgba = 19;
inline constexpr std::int16_t kPixelFormatDxt3 = 20;
inline constexpr std::int16_t kPixelFormatDxt5 = 21;

// Bytes of one 4 x 4 block (8 for DXT1, 16 for DXT3 and DXT5); 0 for any other code.
int dxtBlockBytes(std::int16_t pixelFormat);

// Bytes of a level of width x height pixels (whole blocks); -1 for a code
// that is not DXT or a size that is not positive.
std::int64_t dxtLevelSize(std::int16_t pixelFormat, std::int32_t width, std::int32_t height);

// RGBA8 pixels (width x height x 4 bytes, rows top to bottom) of one level.
// Both DXT1 codes decode as DXT1; the RGB code's pixels are all opaque (its
// transparent index is black). Empty when the code is not DXT, a size is
// not positive, or `size` holds fewer bytes than the level needs.
std::vector<std::uint8_t> decodeDxt(std::int16_t pixelFormat, const std::uint8_t* blocks, std::int64_t size,
                                    std::int32_t width, std::int32_t height);

}  // namespace keld
