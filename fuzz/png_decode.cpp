// Decodes arbitrary bytes with the engine's PNG reader. What decodes must
// write back (8-bit images) and decode to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/files/PngCodec.h"
#include "fuzz/FuzzTarget.h"

KELD_FUZZ_TARGET(png_decode)(const uint8_t* data, size_t size) {
    // Large headers are legal; keep each run small.
    constexpr uint64_t kCap = 16u << 20;
    keld::PngMemorySource source{data, size, 0};
    keld::PngStream stream;
    if (stream.openReader(keld::pngReadFromMemory, &source) != keld::kPngOk) return 0;
    if (stream.decodedSize() > kCap) return 0;
    std::vector<uint8_t> pixels(stream.decodedSize());
    if (stream.decode(pixels.data(), pixels.size()) != keld::kPngOk) return 0;
    if (stream.bitDepth != 8 || stream.colourType == 3) return 0;

    std::vector<uint8_t> file;
    keld::PngStream writer;
    writer.openWriter(keld::pngMemorySink, &file);
    if (writer.write(stream.width, stream.height, 8, stream.colourType, pixels.data()) != keld::kPngOk) std::abort();
    keld::PngMemorySource again{file.data(), file.size(), 0};
    keld::PngStream reader;
    if (reader.openReader(keld::pngReadFromMemory, &again) != keld::kPngOk) std::abort();
    std::vector<uint8_t> back(reader.decodedSize());
    if (reader.decode(back.data(), back.size()) != keld::kPngOk || back != pixels) std::abort();
    return 0;
}
