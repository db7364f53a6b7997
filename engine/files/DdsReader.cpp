#include "engine/files/DdsReader.h"

#include "engine/files/DxtDecoder.h"
#include "engine/files/ImageContainer.h"

namespace keld {

namespace {

constexpr std::int64_t kHeaderEnd = 4 + 124;
constexpr std::uint32_t kFlagMipMapCount = 0x20000;
constexpr std::uint32_t kFlagDepth = 0x800000;
constexpr std::uint32_t kPixelAlpha = 0x1;
constexpr std::uint32_t kPixelFourCc = 0x4;
constexpr std::uint32_t kPixelRgb = 0x40;
constexpr std::uint32_t kCaps2CubeMap = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;
constexpr std::int32_t kMaxSide = 1 << 16;

std::uint32_t word(const std::uint8_t* bytes, std::int64_t offset) {
    const std::uint8_t* p = bytes + offset;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

constexpr std::uint32_t fourCc(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) | (std::uint32_t(std::uint8_t(code[1])) << 8) |
           (std::uint32_t(std::uint8_t(code[2])) << 16) | (std::uint32_t(std::uint8_t(code[3])) << 24);
}

// The pixel format code, or 0 when the reader does not take the format.
std::int16_t pixelFormatOf(const std::uint8_t* bytes) {
    const std::uint32_t flags = word(bytes, 80);
    if (flags & kPixelFourCc) {
        switch (word(bytes, 84)) {
            case fourCc("DXT1"): return (flags & kPixelAlpha) ? kPixelFormatDxt1Rgba : kPixelFormatDxt1Rgb;
            case fourCc("DXT3"): return kPixelFormatDxt3;
            case fourCc("DXT5"): return kPixelFormatDxt5;
            default: return 0;
        }
    }
    const bool rgba8 = (flags & kPixelRgb) && (flags & kPixelAlpha) && word(bytes, 88) == 32 &&
                       word(bytes, 92) == 0x000000ffu && word(bytes, 96) == 0x0000ff00u &&
                       word(bytes, 100) == 0x00ff0000u && word(bytes, 104) == 0xff000000u;
    return rgba8 ? kPixelFormatRgba8888 : 0;
}

}  // namespace

DdsImage parseDds(const std::uint8_t* bytes, std::int64_t size) {
    DdsImage image;
    if (!bytes || size < kHeaderEnd || word(bytes, 0) != fourCc("DDS ") || word(bytes, 4) != 124) return image;
    const std::uint32_t flags = word(bytes, 8);
    const std::uint32_t height = word(bytes, 12);
    const std::uint32_t width = word(bytes, 16);
    const std::uint32_t caps2 = word(bytes, 112);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return image;
    if ((caps2 & (kCaps2CubeMap | kCaps2Volume)) || ((flags & kFlagDepth) && word(bytes, 24) > 1)) return image;
    const std::int16_t format = pixelFormatOf(bytes);
    if (format == 0) return image;

    std::uint32_t fullChain = 1;
    for (std::uint32_t side = width > height ? width : height; side > 1; side >>= 1) ++fullChain;
    std::uint32_t levelCount = (flags & kFlagMipMapCount) ? word(bytes, 28) : 1;
    if (levelCount == 0) levelCount = 1;
    if (levelCount > fullChain) return image;

    std::int64_t at = kHeaderEnd;
    for (std::uint32_t level = 0; level < levelCount; ++level) {
        DdsLevel l;
        l.width = std::int32_t(width >> level ? width >> level : 1);
        l.height = std::int32_t(height >> level ? height >> level : 1);
        l.size = format == kPixelFormatRgba8888 ? std::int64_t(l.width) * l.height * 4
                                                : dxtLevelSize(format, l.width, l.height);
        if (l.size > size - at) {
            image.levels.clear();
            return image;
        }
        l.data = bytes + at;
        at += l.size;
        image.levels.push_back(l);
    }
    image.ok = true;
    image.pixelFormat = format;
    image.width = std::int32_t(width);
    image.height = std::int32_t(height);
    return image;
}

}  // namespace keld
