#include "engine/files/DxtDecoder.h"

#include <squish.h>

#include <cstring>
#include <new>

namespace keld {

namespace {

// Largest level decoded (RGBA bytes), the codec's picture limit.
constexpr std::int64_t kMaxDecodedBytes = std::int64_t(1) << 30;

int squishFlags(std::int16_t pixelFormat) {
    switch (pixelFormat) {
        case kPixelFormatDxt1Rgb:
        case kPixelFormatDxt1Rgba: return squish::kDxt1;
        case kPixelFormatDxt3: return squish::kDxt3;
        case kPixelFormatDxt5: return squish::kDxt5;
        default: return 0;
    }
}

}  // namespace

int dxtBlockBytes(std::int16_t pixelFormat) {
    switch (pixelFormat) {
        case kPixelFormatDxt1Rgb:
        case kPixelFormatDxt1Rgba: return 8;
        case kPixelFormatDxt3:
        case kPixelFormatDxt5: return 16;
        default: return 0;
    }
}

std::int64_t dxtLevelSize(std::int16_t pixelFormat, std::int32_t width, std::int32_t height) {
    const int blockBytes = dxtBlockBytes(pixelFormat);
    if (blockBytes == 0 || width <= 0 || height <= 0) return -1;
    return ((std::int64_t(width) + 3) / 4) * ((std::int64_t(height) + 3) / 4) * blockBytes;
}

std::vector<std::uint8_t> decodeDxt(std::int16_t pixelFormat, const std::uint8_t* blocks, std::int64_t size,
                                    std::int32_t width, std::int32_t height) {
    const std::int64_t needed = dxtLevelSize(pixelFormat, width, height);
    if (needed < 0 || !blocks || size < needed) return {};
    const std::int64_t outSize = std::int64_t(width) * height * 4;
    if (outSize > kMaxDecodedBytes) return {};
    std::vector<std::uint8_t> rgba;
    try {
        rgba.resize(std::size_t(outSize));
    } catch (const std::bad_alloc&) {
        return {};
    }
    // Block by block through libsquish's per-block call: its image call starts
    // an OpenMP thread team each time, which costs small levels far more
    // than their pixels.
    const int flags = squishFlags(pixelFormat);
    const int blockBytes = dxtBlockBytes(pixelFormat);
    const std::size_t rowBytes = std::size_t(width) * 4;
    squish::u8 pixels[16 * 4];
    const std::uint8_t* block = blocks;
    for (std::int32_t by = 0; by < height; by += 4) {
        const std::int32_t rows = height - by < 4 ? height - by : 4;
        for (std::int32_t bx = 0; bx < width; bx += 4, block += blockBytes) {
            squish::Decompress(pixels, block, flags);
            const std::size_t columns = std::size_t(width - bx < 4 ? width - bx : 4) * 4;
            std::uint8_t* out = rgba.data() + std::size_t(by) * rowBytes + std::size_t(bx) * 4;
            for (std::int32_t y = 0; y < rows; ++y) std::memcpy(out + std::size_t(y) * rowBytes, pixels + y * 16, columns);
        }
    }
    // The RGB form has no alpha: its fourth colour in three-colour blocks is
    // opaque black, as a GPU samples it, not the RGBA form's transparent black.
    if (pixelFormat == kPixelFormatDxt1Rgb)
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

}  // namespace keld
