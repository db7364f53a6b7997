// Parses arbitrary bytes as a DDS file. Levels stay inside the input, and DXT
// levels decode to RGBA of their size.
#include <cstdint>
#include <cstdlib>

#include "engine/files/DdsReader.h"
#include "engine/files/DxtDecoder.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(dds_reader)(const uint8_t* data, size_t size) {
    const keld::DdsImage image = keld::parseDds(data, int64_t(size));
    if (!image.ok) {
        if (!image.levels.empty()) std::abort();
        return 0;
    }
    for (const keld::DdsLevel& level : image.levels) {
        if (level.size <= 0 || level.data < data || level.data + level.size > data + size) std::abort();
        if (!image.blockCompressed()) continue;
        const auto rgba = keld::decodeDxt(image.pixelFormat, level.data, level.size, level.width, level.height);
        if (rgba.size() != size_t(level.width) * size_t(level.height) * 4) std::abort();
    }
    return 0;
}
