#include "engine/files/PictureWriter.h"

#include <stb/stb_image_write.h>

#include <cstring>
#include <new>

#include "engine/files/PngCodec.h"

namespace keld {

namespace {

// JPEG stores each side in 16 bits.
constexpr std::int32_t kMaxJpegSide = 65535;

void putLittleEndian(std::uint8_t* p, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = std::uint8_t(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> encodePngPicture(const std::uint8_t* rgba, std::int32_t width, std::int32_t height) {
    if (!rgba || width <= 0 || height <= 0) return {};
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    if (pixels * 4 > kPngMaxImageBytes) return {};
    std::vector<std::uint8_t> rgb;
    try {
        rgb.resize(std::size_t(pixels) * 3);
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (std::size_t i = 0; i < pixels; ++i) std::memcpy(&rgb[i * 3], rgba + i * 4, 3);
    return encodePng(rgb.data(), width, height, false);
}

std::vector<std::uint8_t> encodeJpeg(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                                     std::int32_t quality) {
    if (!rgba || width <= 0 || height <= 0 || width > kMaxJpegSide || height > kMaxJpegSide) return {};
    // The writer computes pixel offsets in int.
    if (std::uint64_t(width) * std::uint64_t(height) * 4 > kPngMaxImageBytes) return {};
    std::vector<std::uint8_t> out;
    bool failed = false;
    struct Sink {
        std::vector<std::uint8_t>* out;
        bool* failed;
    } sink{&out, &failed};
    const auto append = [](void* context, void* data, int size) {
        auto* s = static_cast<Sink*>(context);
        try {
            const auto* p = static_cast<const std::uint8_t*>(data);
            s->out->insert(s->out->end(), p, p + size);
        } catch (const std::bad_alloc&) {
            *s->failed = true;
        }
    };
    // Four components: the writer reads RGBA with its real stride and ignores alpha.
    if (!stbi_write_jpg_to_func(append, &sink, width, height, 4, rgba, quality) || failed) return {};
    return out;
}

std::vector<std::uint8_t> encodeBmp(const std::uint8_t* rgba, std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0) return {};
    const std::uint64_t pixelBytes = std::uint64_t(width) * std::uint64_t(height) * 4;
    if (pixelBytes + 54 > 0xffffffffu || (pixelBytes > 0 && !rgba)) return {};
    std::vector<std::uint8_t> out;
    try {
        out.assign(std::size_t(pixelBytes) + 54, 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    std::uint8_t* h = out.data();
    h[0] = 'B';
    h[1] = 'M';
    putLittleEndian(h + 2, std::uint32_t(pixelBytes + 54), 4);
    putLittleEndian(h + 10, 54, 4);
    putLittleEndian(h + 14, 40, 4);
    putLittleEndian(h + 18, std::uint32_t(width), 4);
    putLittleEndian(h + 22, std::uint32_t(height), 4);
    putLittleEndian(h + 26, 1, 2);
    putLittleEndian(h + 28, 32, 2);
    putLittleEndian(h + 34, std::uint32_t(pixelBytes), 4);
    std::uint8_t* p = h + 54;
    for (std::uint64_t i = 0; i < pixelBytes; i += 4) {
        p[i] = rgba[i + 2];
        p[i + 1] = rgba[i + 1];
        p[i + 2] = rgba[i];
        p[i + 3] = rgba[i + 3];
    }
    return out;
}

}  // namespace keld
