#include "engine/files/TexturePixelFormats.h"

#include "engine/files/Etc1Decoder.h"
#include "engine/files/PvrtcDecoder.h"

namespace keld {

namespace {

struct Block {
    int width = 0;
    int height = 0;
    int bytes = 0;
};

// ASTC block footprints of codes 23..36 (and 37..50), in the standard's order.
constexpr Block kAstcBlocks[14] = {{4, 4, 16},  {5, 4, 16},  {5, 5, 16},  {6, 5, 16},   {6, 6, 16},
                                   {8, 5, 16},  {8, 6, 16},  {8, 8, 16},  {10, 5, 16},  {10, 6, 16},
                                   {10, 8, 16}, {10, 10, 16}, {12, 10, 16}, {12, 12, 16}};

int bytesPerPixel(std::int16_t code) {
    switch (code) {
        case kPixelFormatR8:
        case kPixelFormatA8:
        case kPixelFormatL8: return 1;
        case kPixelFormatLa88:
        case kPixelFormatRgb565:
        case kPixelFormatRgba4444: return 2;
        case kPixelFormatRgb888: return 3;
        case kPixelFormatRgba8888: return 4;
        default: return 0;
    }
}

Block blockOf(std::int16_t code) {
    if (code >= kPixelFormatDxt1Rgb && code <= kPixelFormatDxt5) return {4, 4, dxtBlockBytes(code)};
    if (code == kPixelFormatBc7) return {4, 4, 16};
    if (code >= kPixelFormatAstc4x4 && code < kPixelFormatAstc4x4 + 28) return kAstcBlocks[(code - kPixelFormatAstc4x4) % 14];
    if (code == kPixelFormatAtcRgb) return {4, 4, 8};
    if (code == kPixelFormatAtcExplicitAlpha || code == kPixelFormatAtcInterpolatedAlpha) return {4, 4, 16};
    if (code == kPixelFormatEtc1) return {4, 4, 8};
    // ETC2: RGB8 and punch-through alpha in 8 bytes, RGBA8 with EAC in 16.
    if (code >= 55 && code <= 58) return {4, 4, 8};
    if (code == 59 || code == 60) return {4, 4, 16};
    return {};
}

bool isPvrtc(std::int16_t code) { return code >= kPixelFormatPvrtc2Rgb && code <= kPixelFormatPvrtc4Rgba; }
bool isPvrtc2(std::int16_t code) { return code == kPixelFormatPvrtc2Rgb || code == kPixelFormatPvrtc2Rgba; }

}  // namespace

std::int64_t textureLevelByteCount(std::int16_t pixelFormat, std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide) return -1;
    if (isPvrtc(pixelFormat)) return pvrtcLevelSize(width, height, isPvrtc2(pixelFormat));
    if (const int bytes = bytesPerPixel(pixelFormat)) return std::int64_t(width) * height * bytes;
    const Block block = blockOf(pixelFormat);
    if (block.bytes == 0) return -1;
    const std::int64_t across = (width + block.width - 1) / block.width;
    const std::int64_t down = (height + block.height - 1) / block.height;
    return across * down * block.bytes;
}

bool isCompressedPixelFormat(std::int16_t pixelFormat) { return pixelFormat >= kPixelFormatPvrtc2Rgb; }

std::int32_t fullMipChainLength(std::int32_t width, std::int32_t height) {
    std::int32_t side = width > height ? width : height;
    std::int32_t levels = 1;
    for (; side > 1; side >>= 1) ++levels;
    return levels;
}

PixelFormatSupport pixelFormatSupportOf(const DriverTextureFormats& driver) {
    PixelFormatSupport table{};
    for (int code = 0; code < kPixelFormatCodeCount; ++code) {
        bool& entry = table[std::size_t(code)];
        if (code >= 23 && code <= 50) entry = driver.astc;
        else if (code >= 55 && code <= 60) entry = driver.etc2;
        else if (code == kPixelFormatBc7) entry = driver.bptc;
        else if (code >= kPixelFormatDxt1Rgb && code <= kPixelFormatDxt5) entry = driver.s3tc;
        else if (isPvrtc(std::int16_t(code))) entry = driver.pvrtc;
        else if (code >= kPixelFormatAtcRgb && code <= kPixelFormatAtcInterpolatedAlpha) entry = driver.atc;
        else if (code == kPixelFormatEtc1) entry = driver.etc1;
    }
    return table;
}

namespace {
PixelFormatSupport& supportTable() {
    static PixelFormatSupport table{};
    return table;
}
}  // namespace

const PixelFormatSupport& pixelFormatSupported() { return supportTable(); }

void fillPixelFormatSupport(const DriverTextureFormats& driver) { supportTable() = pixelFormatSupportOf(driver); }

bool pixelFormatSampleable(std::int16_t pixelFormat, const PixelFormatSupport& supported) {
    if (!isCompressedPixelFormat(pixelFormat)) return true;
    return pixelFormat < kPixelFormatCodeCount && supported[std::size_t(pixelFormat)];
}

bool hasSoftwareDecoder(std::int16_t pixelFormat) {
    return isPvrtc(pixelFormat) || (pixelFormat >= kPixelFormatDxt1Rgb && pixelFormat <= kPixelFormatDxt5) ||
           pixelFormat == kPixelFormatEtc1;
}

std::vector<std::uint8_t> decodeTextureLevel(std::int16_t pixelFormat, const std::uint8_t* data, std::int64_t size,
                                             std::int32_t width, std::int32_t height) {
    if (isPvrtc(pixelFormat)) return decodePvrtc(data, size, width, height, isPvrtc2(pixelFormat));
    if (pixelFormat == kPixelFormatEtc1) return decodeEtc1(data, size, width, height);
    return decodeDxt(pixelFormat, data, size, width, height);
}

}  // namespace keld
