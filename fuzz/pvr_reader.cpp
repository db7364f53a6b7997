// Parses arbitrary bytes as a PVR file, once for a device that samples
// every format and once for one that samples none. Levels stay inside the
// input and hold what their format needs; levels marked for software
// decoding decode to RGBA of their size.
#include <cstdint>
#include <cstdlib>

#include "engine/files/PvrReader.h"
#include "fuzz/FuzzTarget.h"

namespace {

void pvrReaderCheck(const uint8_t* data, size_t size, const keld::PixelFormatSupport& supported) {
    const keld::TextureImage image = keld::parsePvr(data, int64_t(size), supported);
    if (!image.ok) {
        if (!image.levels.empty()) std::abort();
        return;
    }
    if (image.levels.empty() || image.surfaceCount < 1 || image.surfaceCount > 6) std::abort();
    int64_t pixels = 0;
    for (const keld::TextureLevel& level : image.levels) {
        if (level.data < data || level.size > int64_t(data + size - level.data)) std::abort();
        if (level.size != keld::textureLevelByteCount(image.storedFormat, level.width, level.height)) std::abort();
        pixels += int64_t(level.width) * level.height;
    }
    // Decoding is checked on small images only, to keep runs fast.
    if (!image.softwareDecode || pixels > (1 << 18)) return;
    for (size_t i = 0; i < image.levels.size(); ++i) {
        const keld::TextureLevel& level = image.levels[i];
        if (image.decodeLevel(i).size() != size_t(level.width) * size_t(level.height) * 4) std::abort();
    }
}

}  // namespace

KELD_FUZZ_TARGET(pvr_reader)(const uint8_t* data, size_t size) {
    static const keld::PixelFormatSupport everything =
        keld::pixelFormatSupportOf({true, true, true, true, true, true, true});
    pvrReaderCheck(data, size, everything);
    pvrReaderCheck(data, size, keld::PixelFormatSupport{});
    return 0;
}
