// Parses arbitrary bytes as an rkmi container (or a bare picture) and decodes
// the first picture. Entries stay inside the input; a decoded picture has the
// padded layout's size.
#include <stb/stb_image.h>

#include <cstdint>
#include <cstdlib>

#include "engine/files/ImageContainer.h"
#include "engine/files/PngCodec.h"
#include "fuzz/FuzzTarget.h"

namespace {

// Large headers are legal; keep each run small.
constexpr uint64_t kCap = 16u << 20;

bool smallEnough(const uint8_t* bytes, int64_t length) {
    if (keld::isPngData(bytes, length)) {
        keld::PngMemorySource source{bytes, size_t(length), 0};
        keld::PngStream stream;
        return stream.openReader(keld::pngReadFromMemory, &source) == keld::kPngOk && stream.decodedSize() <= kCap;
    }
    int w = 0, h = 0, c = 0;
    if (length > 0x7fffffff || !stbi_info_from_memory(bytes, int(length), &w, &h, &c)) return true;
    return uint64_t(w) * uint64_t(h) * 4 <= kCap;
}

}  // namespace

KELD_FUZZ_TARGET(image_container)(const uint8_t* data, size_t size) {
    const uint8_t* view = data;
    int64_t length = int64_t(size);
    if (keld::ImageContainer::hasMagic(data, length)) {
        keld::ImageContainer container;
        container.parse(data, length);
        for (const keld::ImageEntry& e : container.entries) {
            if (e.size < 0 || e.data < data || e.data + e.size > data + size) std::abort();
        }
        view = container.entries.empty() ? nullptr : container.entries[0].data;
        length = container.entries.empty() ? 0 : container.entries[0].size;
    }
    if (!view || !smallEnough(view, length)) return 0;
    keld::DecodedImage image;
    if (keld::isPngData(view, length)) {
        image = keld::decodePngImage(view, length);
    } else if (keld::isJpegData(view, length)) {
        image = keld::decodeJpegImage(view, length);
    }
    if (!image.empty() && image.pixels.size() != size_t(image.paddedWidth) * image.paddedHeight * image.bytesPerPixel) {
        std::abort();
    }
    return 0;
}
