// Image data whose chunks are whole and whose CRCs match, but whose zlib
// stream is damaged, split or followed by more data: the reader refuses it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PngTestFiles.h"
#include "engine/files/PngCodec.h"

namespace keld {
namespace {

const Bytes kRows = {0, 10, 20, 1, 5, 5};  // 2x2 grey: None, Sub
const Bytes kPixels = {10, 20, 5, 10};

// A 2x2 grey PNG whose chunks between IHDR and IEND are `chunks` (each with
// its own correct CRC).
Bytes pngWith(const std::vector<std::pair<const char*, Bytes>>& chunks) {
    Bytes out = kPngFileSignature;
    addChunk(out, "IHDR", ihdr(2, 2, 8, 0));
    for (const auto& [type, data] : chunks) addChunk(out, type, data);
    addChunk(out, "IEND", {});
    return out;
}

int decodeStatus(const Bytes& file, Bytes& pixels) {
    PngMemorySource source{file.data(), file.size(), 0};
    PngStream stream;
    const int open = stream.openReader(pngReadFromMemory, &source);
    if (open != kPngOk) return open;
    pixels.assign(stream.decodedSize(), 0);
    return stream.decode(pixels.data(), pixels.size());
}

TEST(PngDamagedStreamTest, RefusesDamagedSplitOrOverlongImageData) {
    const Bytes packed = zlibCompress(kRows.data(), kRows.size());
    ASSERT_GT(packed.size(), 8u);
    const std::size_t half = packed.size() / 2;
    const Bytes firstHalf(packed.begin(), packed.begin() + half);
    const Bytes secondHalf(packed.begin() + half, packed.end());
    const Bytes text = {'a', 0, 'b'};

    Bytes badBlockType = packed;
    badBlockType[2] |= 0x06;  // the first block's type becomes 3, which does not exist
    Bytes badCheck = packed;
    badCheck.back() ^= 0x01;  // the Adler-32 of the rows
    Bytes badHeader = packed;
    badHeader[1] ^= 0x01;  // the zlib header's check bits
    Bytes trailing = packed;
    trailing.insert(trailing.end(), {0, 0, 0, 0});

    struct Case {
        const char* name;
        Bytes file;
        int status;
    };
    const std::vector<Case> cases = {
        {"whole", pngWith({{"IDAT", packed}}), kPngOk},
        {"an empty chunk after the stream", pngWith({{"IDAT", packed}, {"IDAT", {}}}), kPngOk},
        {"image data split by another chunk", pngWith({{"IDAT", firstHalf}, {"tEXt", text}, {"IDAT", secondHalf}}),
         kPngZlibFailed},
        {"a second run of image data after another chunk",
         pngWith({{"IDAT", packed}, {"tEXt", text}, {"IDAT", packed}}), kPngZlibFailed},
        {"no such block type", pngWith({{"IDAT", badBlockType}}), kPngZlibFailed},
        {"wrong Adler-32", pngWith({{"IDAT", badCheck}}), kPngZlibFailed},
        {"wrong zlib header", pngWith({{"IDAT", badHeader}}), kPngZlibFailed},
        {"bytes after the stream in its chunk", pngWith({{"IDAT", trailing}}), kPngZlibFailed},
        {"a chunk of data after the stream", pngWith({{"IDAT", packed}, {"IDAT", {1, 2, 3}}}), kPngZlibFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pixels;
        EXPECT_EQ(decodeStatus(c.file, pixels), c.status);
        if (c.status == kPngOk) {
            EXPECT_EQ(pixels, kPixels);
        }
    }
}

}  // namespace
}  // namespace keld
