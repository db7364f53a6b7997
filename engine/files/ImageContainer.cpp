#include "engine/files/ImageContainer.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "engine/files/PngCodec.h"
#include "engine/files/ReadStream.h"

namespace keld {

namespace {

constexpr std::uint8_t kMagic[8] = {'r', 'k', 'm', 'i', 0x00, 0x01, 0x02, 0x03};
constexpr std::uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Largest padded picture we build (bytes).
constexpr std::uint64_t kMaxPaddedBytes = 1ull << 31;

std::int32_t readInt(const std::uint8_t* p) {
    return std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                        (std::uint32_t(p[3]) << 24));
}

std::int32_t padTo32(std::int32_t value) { return (value + 31) & ~31; }

// Bytes of the padded picture of a width x height image, `bpp` bytes a pixel.
std::uint64_t paddedBytes(std::int32_t width, std::int32_t height, int bpp) {
    return std::uint64_t(padTo32(width)) * std::uint64_t(padTo32(height)) * std::uint64_t(bpp);
}

// Builds the padded bottom-up picture from top-down rows of `channels` bytes
// per pixel (1 grey, 3 RGB, 4 RGBA). Without `keepAlpha` the alpha is 255.
DecodedImage layOut(const std::uint8_t* rows, std::int32_t width, std::int32_t height, int channels, bool keepAlpha) {
    DecodedImage image;
    if (channels != 1 && channels != 3 && channels != 4) return image;
    const int bpp = channels == 4 ? 4 : 3;
    const std::int32_t paddedWidth = padTo32(width);
    const std::int32_t paddedHeight = padTo32(height);
    const std::uint64_t size = paddedBytes(width, height, bpp);
    if (size > kMaxPaddedBytes) return image;
    try {
        image.pixels.assign(std::size_t(size), 0);
    } catch (const std::bad_alloc&) {
        return image;
    }
    image.imageWidth = width;
    image.imageHeight = height;
    image.paddedWidth = paddedWidth;
    image.paddedHeight = paddedHeight;
    image.bytesPerPixel = bpp;
    image.pixelFormat = bpp == 4 ? kPixelFormatRgba8888 : kPixelFormatRgb888;
    const std::size_t outStride = std::size_t(paddedWidth) * bpp;
    const std::size_t inStride = std::size_t(width) * channels;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = rows + std::size_t(y) * inStride;
        std::uint8_t* out = image.pixels.data() + std::size_t(paddedHeight - 1 - y) * outStride;
        if (channels == 3) {
            std::memcpy(out, in, inStride);
        } else if (channels == 1) {
            for (std::int32_t x = 0; x < width; ++x) out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = in[x];
        } else if (keepAlpha) {
            std::memcpy(out, in, inStride);
        } else {
            for (std::int32_t x = 0; x < width; ++x) {
                std::memcpy(out + x * 4, in + x * 4, 3);
                out[x * 4 + 3] = 255;
            }
        }
    }
    return image;
}

}  // namespace

bool ImageContainer::hasMagic(const void* data, std::int64_t size) {
    return data && size >= 8 && std::memcmp(data, kMagic, 8) == 0;
}

void ImageContainer::parse(const void* data, std::int64_t size) {
    entries.clear();
    if (!hasMagic(data, size) || size < 16) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::int32_t count = readInt(bytes + 12);
    std::int64_t at = 16;
    for (std::int32_t i = 0; i < count && size - at >= 4; ++i) {
        const std::int64_t entrySize = readInt(bytes + at);
        at += 4;
        if (entrySize < 0 || entrySize > size - at) break;
        entries.push_back({bytes + at, entrySize});
        at += entrySize;
    }
}

bool isPngData(const std::uint8_t* bytes, std::int64_t length) {
    return bytes && length >= 8 && std::memcmp(bytes, kPngSignature, 8) == 0;
}

bool isJpegData(const std::uint8_t* bytes, std::int64_t length) {
    return bytes && length >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[length - 2] == 0xFF &&
           bytes[length - 1] == 0xD9;
}

std::int32_t pngReadFromStream(void* destination, std::int32_t size, std::int32_t count, void* stream) {
    auto* source = static_cast<ReadStream*>(stream);
    if (!source || size <= 0 || count <= 0) return 0;
    const std::int64_t n = std::min<std::int64_t>(source->remaining(), std::int64_t(size) * count);
    source->read(destination, std::int32_t(n));
    return std::int32_t(n);
}

DecodedImage decodePngImage(const std::uint8_t* bytes, std::int64_t length) {
    if (!bytes || length <= 0 || length > INT32_MAX) return {};
    setPngAllocator(nullptr, nullptr);
    ReadStream source(bytes, std::int32_t(length));
    PngStream stream;
    if (stream.openReader(pngReadFromStream, &source) != kPngOk) return {};
    // Only 8-bit samples make a picture; grey with alpha is not one either.
    if (stream.bitDepth != 8 || stream.colourType == 4) return {};
    // Refuse a picture too large to lay out before decoding any of it.
    const std::int32_t width = std::int32_t(stream.width);
    const std::int32_t height = std::int32_t(stream.height);
    if (paddedBytes(width, height, stream.colourType == 6 ? 4 : 3) > kMaxPaddedBytes) return {};
    // The rows grow only as the file's data fills them.
    std::vector<std::uint8_t> rows;
    if (stream.decode(rows) != kPngOk) return {};
    return layOut(rows.data(), width, height, stream.bytesPerPixel, stream.colourType == 6);
}

DecodedImage decodeJpegImage(const std::uint8_t* bytes, std::int64_t length) {
    if (!bytes || length <= 0 || length > INT_MAX) return {};
    int width = 0, height = 0, channels = 0;
    // The same size limit as PNG pictures, before stb_image allocates.
    if (!stbi_info_from_memory(bytes, int(length), &width, &height, &channels) || width <= 0 || height <= 0 ||
        std::uint64_t(width) * std::uint64_t(height) * 4 > kPngMaxImageBytes) {
        return {};
    }
    stbi_uc* rows = stbi_load_from_memory(bytes, int(length), &width, &height, &channels, 0);
    if (!rows) return {};
    DecodedImage image;
    if (width > 0 && height > 0 && width <= INT_MAX - 31 && height <= INT_MAX - 31) {
        image = layOut(rows, width, height, channels, true);
    }
    stbi_image_free(rows);
    return image;
}

std::int64_t rawPixelByteCount(std::int32_t pixelFormat, std::int32_t width, std::int32_t height) {
    int bytesPerPixel = 0;
    switch (pixelFormat) {
        case 1: bytesPerPixel = 1; break;
        case 7: bytesPerPixel = 2; break;
        case 8: bytesPerPixel = 3; break;
        case 9: bytesPerPixel = 4; break;
        default: return -1;
    }
    if (width <= 0 || height <= 0) return -1;
    const std::int64_t bytes = std::int64_t(width) * std::int64_t(height) * bytesPerPixel;
    return bytes > INT32_MAX ? -1 : bytes;
}

}  // namespace keld
