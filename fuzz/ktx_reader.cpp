// Parses arbitrary bytes as a KTX file. Levels stay inside the input and
// hold at least the bytes their format needs.
#include <cstdint>
#include <cstdlib>

#include "engine/files/KtxReader.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(ktx_reader)(const uint8_t* data, size_t size) {
    const keld::TextureImage image = keld::parseKtx(data, int64_t(size));
    if (!image.ok) {
        if (!image.levels.empty()) std::abort();
        return 0;
    }
    if (image.levels.empty() || image.softwareDecode || image.pixelFormat == 0) std::abort();
    for (const keld::TextureLevel& level : image.levels) {
        if (level.data < data || level.size > int64_t(data + size - level.data)) std::abort();
        if (level.size < keld::textureLevelByteCount(image.storedFormat, level.width, level.height)) std::abort();
    }
    return 0;
}
