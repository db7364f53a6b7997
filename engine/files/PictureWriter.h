#pragma once
// Picture dumps of render-to-texture passes as PNG, JPEG or BMP bytes. The
// pixels are always RGBA, 4 bytes per pixel, rows one after the other without
// gaps; every encoder reads them with that stride. Empty results mean failure.

#include <cstdint>
#include <vector>

namespace keld {

// JPEG quality of the picture dumps.
inline constexpr std::int32_t kPictureJpegQuality = 50;

// An 8-bit RGB PNG of the picture (alpha dropped).
std::vector<std::uint8_t> encodePngPicture(const std::uint8_t* rgba, std::int32_t width, std::int32_t height);

// A baseline JPEG through stb_image_write at `quality` (1 to 100); alpha is dropped.
std::vector<std::uint8_t> encodeJpeg(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                                     std::int32_t quality);

// An uncompressed 32-bit BMP: a 54-byte header, then the rows in the order
// given (the first row is the bottom of the picture), each pixel as B, G, R, A.
// A width or height of 0 gives the header alone.
std::vector<std::uint8_t> encodeBmp(const std::uint8_t* rgba, std::int32_t width, std::int32_t height);

}  // namespace keld
