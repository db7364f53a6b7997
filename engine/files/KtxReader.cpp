#include "engine/files/KtxReader.h"

namespace keld {

namespace {

constexpr std::int64_t kHeaderSize = 64;

// 3 - ((n + 3) mod 4): the bytes that bring n up to a multiple of 4.
std::int64_t paddingAfter(std::int64_t n) { return 3 - ((n + 3) % 4); }

// Whether the key/value block [begin, end) is a whole number of pairs.
bool keyValuePairsFit(const std::uint8_t* bytes, std::int64_t begin, std::int64_t end) {
    std::int64_t at = begin;
    while (at < end) {
        if (end - at < 4) return false;
        const std::int64_t pairSize = std::int32_t(headerWord(bytes, at));
        if (pairSize < 0) return false;
        at += 4 + pairSize + paddingAfter(pairSize);
        if (at > end) return false;
    }
    return true;
}

}  // namespace

std::int16_t ktxPixelFormat(std::uint32_t glInternalFormat) {
    if (glInternalFormat >= 0x83F0 && glInternalFormat <= 0x83F3)
        return std::int16_t(kPixelFormatDxt1Rgb + (glInternalFormat - 0x83F0));
    if (glInternalFormat >= 0x93B0 && glInternalFormat <= 0x93BD)
        return std::int16_t(kPixelFormatAstc4x4 + (glInternalFormat - 0x93B0));
    switch (glInternalFormat) {
        case 0x8058: return kPixelFormatRgba8888;
        case 0x87EE: return kPixelFormatAtcInterpolatedAlpha;
        case 0x8C92: return kPixelFormatAtcRgb;
        case 0x8C93: return kPixelFormatAtcExplicitAlpha;
        case 0x8D64: return kPixelFormatEtc1;
        case 0x8E8C: return kPixelFormatBc7;
        case 0x9278: return kPixelFormatEtc2Rgba8;
        default: return 0;
    }
}

TextureImage parseKtx(const std::uint8_t* bytes, std::int64_t size) {
    if (!bytes || size < kHeaderSize) return {};
    const std::int16_t format = ktxPixelFormat(headerWord(bytes, 28));
    const std::uint32_t width = headerWord(bytes, 36);
    const std::uint32_t height = headerWord(bytes, 40) ? headerWord(bytes, 40) : 1;
    const std::uint32_t levelCount = headerWord(bytes, 56) ? headerWord(bytes, 56) : 1;
    const std::int64_t keyValueEnd = kHeaderSize + std::int64_t(headerWord(bytes, 60));
    if (format == 0 || width < 1 || width > std::uint32_t(kMaxTextureSide) || height > std::uint32_t(kMaxTextureSide))
        return {};
    if (levelCount > std::uint32_t(fullMipChainLength(std::int32_t(width), std::int32_t(height)))) return {};
    if (keyValueEnd > size || !keyValuePairsFit(bytes, kHeaderSize, keyValueEnd)) return {};

    TextureImage image;
    std::int64_t at = keyValueEnd;
    std::int32_t w = std::int32_t(width);
    std::int32_t h = std::int32_t(height);
    for (std::uint32_t level = 0; level < levelCount; ++level) {
        if (size - at < 4) return {};
        const std::int64_t imageSize = std::int32_t(headerWord(bytes, at));
        at += 4;
        if (imageSize < textureLevelByteCount(format, w, h) || imageSize > size - at) return {};
        image.levels.push_back({bytes + at, imageSize, w, h});
        at += imageSize + paddingAfter(imageSize);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    image.ok = true;
    image.storedFormat = format;
    image.pixelFormat = format;
    image.width = std::int32_t(width);
    image.height = std::int32_t(height);
    image.surfaceCount = 1;
    return image;
}

}  // namespace keld
