#pragma once
// Pictures held in memory: the rkmi container (a size-prefixed list of
// embedded PNG or JPEG files), the decoding of PNG and JPEG into the padded,
// bottom-up layout that textures upload, and the size check of raw pixels.

#include <cstdint>
#include <vector>

namespace keld {

class ReadStream;

// Renderer pixel-format codes of decoded pictures.
inline constexpr std::int16_t kPixelFormatRgb888 = 8;
inline constexpr std::int16_t kPixelFormatRgba8888 = 9;

struct ImageEntry {
    const std::uint8_t* data = nullptr;  // into the caller's buffer
    std::int64_t size = 0;
};

// The parsed container:
//   "rkmi" 00 01 02 03, int32 (not interpreted), int32 entry count n,
//   then n times: int32 size s and s bytes of a PNG or JPEG file.
// Integers are little-endian; entries point into the caller's buffer.
class ImageContainer {
public:
    // True when the buffer starts with all eight magic bytes.
    static bool hasMagic(const void* data, std::int64_t size);

    // Fills `entries` from a buffer that starts with the magic. Nothing is
    // read past the end: an entry whose size is negative or runs past the end
    // ends the list, and so does a missing size field.
    void parse(const void* data, std::int64_t size);

    std::vector<ImageEntry> entries;
};

// A decoded picture; empty (no pixels) when decoding failed.
// Layout of `pixels`: rows of paddedWidth x bytesPerPixel bytes, the picture's
// top row last and its bottom row at row paddedHeight - imageHeight, each
// starting at column 0; all other bytes are zero.
struct DecodedImage {
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    std::int32_t paddedWidth = 0;   // imageWidth rounded up to a multiple of 32
    std::int32_t paddedHeight = 0;  // imageHeight rounded up to a multiple of 32
    std::int32_t bytesPerPixel = 0;  // 3 or 4
    std::int16_t pixelFormat = 0;    // kPixelFormatRgb888 or kPixelFormatRgba8888
    std::vector<std::uint8_t> pixels;

    bool empty() const { return pixels.empty(); }
};

// The first bytes tell the file kind: the 8-byte PNG signature; for JPEG at
// least 4 bytes starting FF D8 and ending FF D9.
bool isPngData(const std::uint8_t* bytes, std::int64_t length);
bool isJpegData(const std::uint8_t* bytes, std::int64_t length);

// The PNG read callback over a ReadStream (`stream`): copies min(bytes left,
// size x count) bytes into `destination`, or only advances over them when it
// is null, and returns that count.
std::int32_t pngReadFromStream(void* destination, std::int32_t size, std::int32_t count, void* stream);

// 8-bit grey, RGB, palette and RGBA PNGs through the engine's codec; grey
// becomes RGB, and RGB pictures stay 3 bytes per pixel. Grey with alpha and
// 16-bit images give the empty result.
DecodedImage decodePngImage(const std::uint8_t* bytes, std::int64_t length);

// JPEG (or anything stb_image reads) with the file's own channel count:
// 1 (grey, becomes RGB), 3 or 4; others give the empty result.
DecodedImage decodeJpegImage(const std::uint8_t* bytes, std::int64_t length);

// Bytes raw pixels of a format take: format 1 one byte per pixel, 7 two, 8
// three, 9 four. -1 for any other format, for a width or height that is not
// positive, and when the count passes the signed 32-bit sizes of buffers.
std::int64_t rawPixelByteCount(std::int32_t pixelFormat, std::int32_t width, std::int32_t height);

}  // namespace keld
