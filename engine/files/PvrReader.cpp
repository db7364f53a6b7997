#include "engine/files/PvrReader.h"

#include <cstring>

namespace keld {

namespace {

constexpr std::uint32_t kVersion3 = 0x03525650;  // "PVR" 3
constexpr std::int64_t kVersion3HeaderSize = 52;
constexpr std::uint32_t kVersion2HeaderSize = 52;
constexpr std::uint32_t kVersion1HeaderSize = 44;
constexpr std::uint32_t kLegacyTwiddled = 0x200;
constexpr std::uint32_t kLegacyCubeMap = 0x1000;
constexpr std::uint32_t kMaxSurfaces = 6;

struct Header {
    std::int16_t format = 0;  // 0: refused
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t levelCount = 0;
    std::uint32_t surfaceCount = 0;
    std::int64_t dataStart = 0;
};

// Version 3 pixel format: four channel names and four bit rates, or, when
// the first rate byte is 0, a compressed-format number over all 8 bytes.
std::int16_t version3Format(const std::uint8_t* bytes) {
    const std::uint8_t* format = bytes + 8;
    if (format[4] == 0) {
        const std::uint64_t number = headerWord(bytes, 8) | (std::uint64_t(headerWord(bytes, 12)) << 32);
        switch (number) {
            case 0: return kPixelFormatPvrtc2Rgb;
            case 1: return kPixelFormatPvrtc2Rgba;
            case 2: return kPixelFormatPvrtc4Rgb;
            case 3: return kPixelFormatPvrtc4Rgba;
            case 6: return kPixelFormatEtc1;
            default: return 0;  // PVRTC-II (4, 5) and the rest
        }
    }
    struct Channels {
        char names[4];
        std::uint8_t bits[4];
        std::int16_t code;
    };
    static constexpr Channels kChannels[] = {
        {{'a'}, {8}, kPixelFormatA8},
        {{'l'}, {8}, kPixelFormatL8},
        {{'l', 'a'}, {8, 8}, kPixelFormatLa88},
        {{'r', 'g', 'b'}, {5, 6, 5}, kPixelFormatRgb565},
        {{'r', 'g', 'b', 'a'}, {4, 4, 4, 4}, kPixelFormatRgba4444},
        {{'r', 'g', 'b'}, {8, 8, 8}, kPixelFormatRgb888},
        {{'r', 'g', 'b', 'a'}, {8, 8, 8, 8}, kPixelFormatRgba8888},
    };
    for (const Channels& c : kChannels)
        if (std::memcmp(format, c.names, 4) == 0 && std::memcmp(format + 4, c.bits, 4) == 0) return c.code;
    return 0;
}

std::int16_t legacyFormat(std::uint32_t type, bool alpha) {
    switch (type) {
        case 12:
        case 24: return alpha ? kPixelFormatPvrtc2Rgba : kPixelFormatPvrtc2Rgb;
        case 13:
        case 25: return alpha ? kPixelFormatPvrtc4Rgba : kPixelFormatPvrtc4Rgb;
        case 16: return kPixelFormatRgba4444;
        case 18: return kPixelFormatRgba8888;
        case 19: return kPixelFormatRgb565;
        case 21: return kPixelFormatRgb888;
        case 22: return kPixelFormatL8;
        case 23: return kPixelFormatLa88;
        case 27: return kPixelFormatA8;
        default: return 0;  // 17 RGBA5551, 20 RGB555 and the rest
    }
}

bool readHeader(const std::uint8_t* bytes, std::int64_t size, Header& h) {
    if (size < 4) return false;
    if (headerWord(bytes, 0) == kVersion3) {
        if (size < kVersion3HeaderSize) return false;
        h.format = version3Format(bytes);
        h.height = headerWord(bytes, 24);
        h.width = headerWord(bytes, 28);
        h.surfaceCount = headerWord(bytes, 36);
        h.levelCount = headerWord(bytes, 44);
        h.dataStart = kVersion3HeaderSize + std::int64_t(headerWord(bytes, 48));
        return true;
    }
    const std::uint32_t headerSize = headerWord(bytes, 0);
    if ((headerSize != kVersion2HeaderSize && headerSize != kVersion1HeaderSize) || size < headerSize) return false;
    const std::uint32_t flags = headerWord(bytes, 16);
    const std::uint32_t type = flags & 0xff;
    // Twiddled (Morton-ordered) pixels are only read where PVRTC stores them so anyway.
    if ((flags & kLegacyTwiddled) && type != 24 && type != 25) return false;
    h.format = legacyFormat(type, headerWord(bytes, 40) != 0);
    h.height = headerWord(bytes, 4);
    h.width = headerWord(bytes, 8);
    h.levelCount = std::uint64_t(headerWord(bytes, 12)) + 1;
    const std::uint32_t declared = headerSize == kVersion2HeaderSize ? headerWord(bytes, 48) : 0;
    h.surfaceCount = declared ? declared : (flags & kLegacyCubeMap) ? 6 : 1;
    h.dataStart = headerSize;
    return true;
}

bool powerOfTwo(std::uint32_t v) { return v && !(v & (v - 1)); }

}  // namespace

TextureImage parsePvr(const std::uint8_t* bytes, std::int64_t size, const PixelFormatSupport& supported) {
    Header h;
    if (!bytes || !readHeader(bytes, size, h) || h.format == 0) return {};
    if (h.width < 1 || h.height < 1 || h.width > std::uint32_t(kMaxTextureSide) ||
        h.height > std::uint32_t(kMaxTextureSide))
        return {};
    const std::int32_t width = std::int32_t(h.width);
    const std::int32_t height = std::int32_t(h.height);
    if (h.levelCount < 1 || h.levelCount > std::uint64_t(fullMipChainLength(width, height))) return {};
    if (h.surfaceCount < 1 || h.surfaceCount > kMaxSurfaces || h.dataStart > size) return {};

    TextureImage image;
    image.storedFormat = h.format;
    chooseUploadFormat(image, supported);
    // The PVRTC decoder reads power-of-two levels only.
    const bool pvrtc = h.format >= kPixelFormatPvrtc2Rgb && h.format <= kPixelFormatPvrtc4Rgba;
    if (image.softwareDecode && pvrtc && !(powerOfTwo(h.width) && powerOfTwo(h.height))) return {};

    std::int64_t at = h.dataStart;
    std::int32_t w = width;
    std::int32_t ht = height;
    for (std::uint64_t level = 0; level < h.levelCount; ++level) {
        const std::int64_t bytesOfLevel = textureLevelByteCount(h.format, w, ht);
        if (bytesOfLevel < 0 || bytesOfLevel > size - at) return {};
        image.levels.push_back({bytes + at, bytesOfLevel, w, ht});
        at += bytesOfLevel;
        w = w > 1 ? w / 2 : 1;
        ht = ht > 1 ? ht / 2 : 1;
    }
    image.ok = true;
    image.width = width;
    image.height = height;
    image.surfaceCount = std::int32_t(h.surfaceCount);
    return image;
}

}  // namespace keld
