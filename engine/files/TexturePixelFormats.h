#pragma once
// The renderer's pixel-format codes as the texture readers use them: what a
// level of each format takes in bytes, which formats the device can sample
// (the 64-entry support table), and software decoding of the compressed
// formats that have a decoder here (PVRTC, ETC1, DXT) into RGBA8.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/files/DxtDecoder.h"
#include "engine/files/ImageContainer.h"

namespace keld {

// Codes beside kPixelFormatRgb888/Rgba8888 (ImageContainer.h) and the DXT
// codes 18 to 21 (DxtDecoder.h).
inline constexpr std::int16_t kPixelFormatR8 = 1;
inline constexpr std::int16_t kPixelFormatA8 = 2;
inline constexpr std::int16_t kPixelFormatL8 = 3;
inline constexpr std::int16_t kPixelFormatLa88 = 5;
inline constexpr std::int16_t kPixelFormatRgb565 = 6;
inline constexpr std::int16_t kPixelFormatRgba4444 = 7;
inline constexpr std::int16_t kPixelFormatPvrtc2Rgb = 14;
inline constexpr std::int16_t kPixelFormatPvrtc2Rgba = 15;
inline constexpr std::int16_t kPixelFormatPvrtc4Rgb = 16;
inline constexpr std::int16_t kPixelFormatPvrtc4Rgba = 17;
inline constexpr std::int16_t kPixelFormatBc7 = 22;
inline constexpr std::int16_t kPixelFormatAstc4x4 = 23;    // 23..36: 4x4 .. 12x12
inline constexpr std::int16_t kPixelFormatAstcSrgb4x4 = 37;  // 37..50: the same in sRGB
inline constexpr std::int16_t kPixelFormatAtcRgb = 51;
inline constexpr std::int16_t kPixelFormatAtcExplicitAlpha = 52;
inline constexpr std::int16_t kPixelFormatAtcInterpolatedAlpha = 53;
inline constexpr std::int16_t kPixelFormatEtc1 = 54;
inline constexpr std::int16_t kPixelFormatEtc2Rgba8 = 59;  // 55..60: the ETC2 family
inline constexpr int kPixelFormatCodeCount = 64;

// Largest side any texture reader accepts.
inline constexpr std::int32_t kMaxTextureSide = 16384;

// Bytes a level of width x height pixels takes, which is what the GPU reads
// for it: pixels x bytes per pixel for the uncompressed codes (1, 2, 3, 5 to
// 9), whole blocks x block bytes for the block codes, and the PVRTC minimum
// sizes (16 x 8 or 8 x 8). -1 for another code or a size outside
// 1..kMaxTextureSide.
std::int64_t textureLevelByteCount(std::int16_t pixelFormat, std::int32_t width, std::int32_t height);

// Codes 14 and above: compressed formats that only some devices sample.
bool isCompressedPixelFormat(std::int16_t pixelFormat);

// 1 + floor(log2(larger side)): the most levels a texture of this size has.
std::int32_t fullMipChainLength(std::int32_t width, std::int32_t height);

// The answers of the graphics driver's compressed-format queries
// (`KdGraphicsDriver::supportsBptc` .. `supportsEtc2`).
struct DriverTextureFormats {
    bool bptc = false;
    bool astc = false;
    bool pvrtc = false;
    bool atc = false;
    bool s3tc = false;
    bool etc1 = false;
    bool etc2 = false;
};

// Indexed by pixel-format code: whether the device samples it. Uncompressed
// codes are never looked up here and stay false.
using PixelFormatSupport = std::array<bool, kPixelFormatCodeCount>;

// The table of a driver: 14-17 PVRTC, 18-21 S3TC, 22 BPTC, 23-50 ASTC,
// 51-53 ATC, 54 ETC1, 55-60 ETC2.
PixelFormatSupport pixelFormatSupportOf(const DriverTextureFormats& driver);

// The process-wide table (all false at start), filled once per graphics
// start-up by fillPixelFormatSupport. Game-and-render thread only.
const PixelFormatSupport& pixelFormatSupported();
void fillPixelFormatSupport(const DriverTextureFormats& driver);

// Uncompressed codes always; compressed ones by their own entry of the table.
bool pixelFormatSampleable(std::int16_t pixelFormat, const PixelFormatSupport& supported);

// PVRTC (14-17), DXT (18-21) and ETC1 (54): the formats decoded in software
// when the device cannot sample them.
bool hasSoftwareDecoder(std::int16_t pixelFormat);

// RGBA8 pixels of one level (width x height x 4 bytes, rows top to bottom)
// through the PVRTC, ETC1 or DXT decoder. Empty for another code, a bad
// size, or fewer bytes than the level needs.
std::vector<std::uint8_t> decodeTextureLevel(std::int16_t pixelFormat, const std::uint8_t* data, std::int64_t size,
                                             std::int32_t width, std::int32_t height);

}  // namespace keld
