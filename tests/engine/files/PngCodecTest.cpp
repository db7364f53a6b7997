#include "engine/files/PngCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/string/Checksum.h"
#include "engine/core/string/Compression.h"
#include "engine/core/os/Log.h"
#include "PngTestFiles.h"

namespace keld {
namespace {

struct Decoded {
    int openStatus = 0;
    int status = 0;
    Bytes pixels;
    int colourType = 0;
    int bytesPerPixel = 0;
};

Decoded decodeAll(const Bytes& file) {
    Decoded result;
    PngMemorySource source{file.data(), file.size(), 0};
    PngStream stream;
    result.openStatus = stream.openReader(pngReadFromMemory, &source);
    if (result.openStatus != kPngOk) return result;
    result.pixels.assign(stream.decodedSize(), 0xEE);
    result.status = stream.decode(result.pixels.data(), result.pixels.size());
    result.colourType = stream.colourType;
    result.bytesPerPixel = stream.bytesPerPixel;
    return result;
}

// Flips one byte of the first chunk whose type is `type`, `offset` bytes into its data.
Bytes corruptChunk(Bytes file, const char* type, std::size_t offset) {
    for (std::size_t at = 8; at + 8 <= file.size();) {
        const std::uint32_t length = (file[at] << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::string(file.begin() + at + 4, file.begin() + at + 8) == type) {
            file[at + 8 + offset] ^= 0x40;
            return file;
        }
        at += 12 + length;
    }
    ADD_FAILURE() << "no chunk " << type;
    return file;
}

TEST(PngCodecTest, OpenAndDecodeStatuses) {
    const Bytes greyRows = {0, 10, 20, 1, 5, 5};  // 2x2 grey: None, Sub
    const Bytes good = makePng(ihdr(2, 2, 8, 0), greyRows);
    Bytes badLength = good;
    badLength[11] = 14;
    Bytes filterFive = makePng(ihdr(2, 2, 8, 0), {0, 10, 20, 5, 5, 5});
    Bytes truncatedImage(good.begin(), good.begin() + 8 + 25 + 10);
    const Bytes tooLong = makePng(ihdr(2, 2, 8, 0), {0, 10, 20, 1, 5, 5, 0, 1, 2});
    const Bytes tooShort = makePng(ihdr(2, 2, 8, 0), {0, 10, 20});
    const Bytes missingPalette = makePng(ihdr(2, 1, 8, 3), {0, 0, 1});
    const Bytes indexPastPalette = makePng(ihdr(2, 1, 8, 3), {0, 0, 2}, {255, 0, 0, 0, 0, 255});
    const Bytes badPaletteSize = makePng(ihdr(2, 1, 8, 3), {0, 0, 1}, {255, 0, 0, 0});
    Bytes noImage = kPngFileSignature;
    addChunk(noImage, "IHDR", ihdr(1, 1, 8, 0));
    addChunk(noImage, "IEND", {});

    struct Case {
        const char* name;
        Bytes file;
        int openStatus;
        int decodeStatus;
    };
    const std::vector<Case> cases = {
        {"fewer than 8 bytes", Bytes(kPngFileSignature.begin(), kPngFileSignature.begin() + 7), kPngShortHeader, 0},
        {"wrong signature", Bytes(8, 'x'), kPngNotPng, 0},
        {"IHDR cut short", Bytes(good.begin(), good.begin() + 20), kPngShortHeader, 0},
        {"first chunk length not 13", badLength, kPngBadChunk, 0},
        {"IHDR CRC", corruptChunk(good, "IHDR", 3), kPngBadChunk, 0},
        {"interlaced", makePng(ihdr(2, 2, 8, 0, 1), greyRows), kPngUnsupported, 0},
        {"4-bit", makePng(ihdr(2, 2, 4, 0), greyRows), kPngUnsupported, 0},
        {"16-bit palette", makePng(ihdr(2, 2, 16, 3), greyRows), kPngUnsupported, 0},
        {"zero width", makePng(ihdr(0, 2, 8, 0), greyRows), kPngUnsupported, 0},
        {"side too long", makePng(ihdr(1u << 25, 1, 8, 0), greyRows), kPngUnsupported, 0},
        {"image too large", makePng(ihdr(1u << 16, 1u << 16, 16, 6), greyRows), kPngUnsupported, 0},
        {"good", good, kPngOk, kPngOk},
        {"IDAT CRC", corruptChunk(good, "IDAT", 4), kPngOk, kPngBadChunk},
        {"filter type 5", filterFive, kPngOk, kPngBadFilter},
        {"IDAT cut short", truncatedImage, kPngOk, kPngTruncated},
        {"no IEND", Bytes(good.begin(), good.end() - 12), kPngOk, kPngTruncated},
        {"no image data", noImage, kPngOk, kPngTruncated},
        {"stream longer than the image", tooLong, kPngOk, kPngZlibFailed},
        {"stream shorter than the image", tooShort, kPngOk, kPngZlibFailed},
        {"palette missing", missingPalette, kPngOk, kPngBadPalette},
        {"index past the palette", indexPastPalette, kPngOk, kPngBadPalette},
        {"palette not whole entries", badPaletteSize, kPngOk, kPngBadPalette},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decodeAll(c.file);
        EXPECT_EQ(d.openStatus, c.openStatus);
        if (c.openStatus == kPngOk) {
            EXPECT_EQ(d.status, c.decodeStatus);
        }
    }
}

std::vector<std::string>* capturedLines = nullptr;

TEST(PngCodecTest, UnsupportedDepthPrintsThreeLineFeeds) {
    std::vector<std::string> lines;
    capturedLines = &lines;
    setLogSink([](const std::string& line) { capturedLines->push_back(line); });
    EXPECT_EQ(decodeAll(makePng(ihdr(2, 2, 4, 0), {0, 1})).openStatus, kPngUnsupported);
    setLogSink(nullptr);
    capturedLines = nullptr;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0] + "\n", "\n\n\n");
}

TEST(PngCodecTest, DecodesSamples) {
    struct Case {
        const char* name;
        Bytes file;
        Bytes pixels;
        int colourType;
        int bytesPerPixel;
    };
    const Bytes rgbRows = {1, 10, 20, 30, 1, 2, 3,       // Sub
                           2, 1, 1, 1, 1, 1, 1,          // Up
                           3, 4, 4, 4, 0, 0, 0,          // Average
                           4, 1, 1, 1, 1, 1, 1};         // Paeth
    const Bytes tEXt = [] {
        Bytes b;
        addChunk(b, "tEXt", {'a', 0, 'b'});
        return b;
    }();
    const std::vector<Case> cases = {
        {"16-bit grey sample is swapped", makePng(ihdr(1, 1, 16, 0), {0, 0x12, 0x34}), {0x34, 0x12}, 0, 2},
        {"palette becomes RGB", makePng(ihdr(2, 1, 8, 3), {0, 0, 1}, {255, 0, 0, 0, 0, 255}),
         {255, 0, 0, 0, 0, 255}, 2, 3},
        {"filters", makePng(ihdr(2, 4, 8, 2), rgbRows),
         {10, 20, 30, 11, 22, 33,  //
          11, 21, 31, 12, 23, 34,  //
          9, 14, 19, 10, 18, 26,   //
          10, 15, 20, 11, 19, 27},
         2, 3},
        {"16-bit Sub across pixels", makePng(ihdr(2, 1, 16, 0), {1, 0x01, 0xFF, 0x00, 0x01}), {0xFF, 0x01, 0x00, 0x01},
         0, 2},
        {"chunk between image data and IEND", makePng(ihdr(1, 1, 8, 4), {0, 7, 9}, {}, 1, &tEXt), {7, 9}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decodeAll(c.file);
        ASSERT_EQ(d.openStatus, kPngOk);
        ASSERT_EQ(d.status, kPngOk);
        EXPECT_EQ(d.pixels, c.pixels);
        EXPECT_EQ(d.colourType, c.colourType);
        EXPECT_EQ(d.bytesPerPixel, c.bytesPerPixel);
    }
}

TEST(PngCodecTest, SplitImageDataDecodesLikeOneChunk) {
    Bytes rows;
    for (int y = 0; y < 16; ++y) {
        rows.push_back(std::uint8_t(y % 5));
        for (int x = 0; x < 16 * 4; ++x) rows.push_back(std::uint8_t(x * 7 + y * 13));
    }
    const Decoded one = decodeAll(makePng(ihdr(16, 16, 8, 6), rows));
    ASSERT_EQ(one.status, kPngOk);
    for (int pieces : {2, 5, 40}) {
        SCOPED_TRACE(pieces);
        const Decoded split = decodeAll(makePng(ihdr(16, 16, 8, 6), rows, {}, pieces));
        ASSERT_EQ(split.status, kPngOk);
        EXPECT_EQ(split.pixels, one.pixels);
    }
}

TEST(PngCodecTest, DestinationMustHoldTheImage) {
    const Bytes file = makePng(ihdr(2, 1, 8, 3), {0, 0, 1}, {255, 0, 0, 0, 0, 255});
    PngMemorySource source{file.data(), file.size(), 0};
    PngStream stream;
    ASSERT_EQ(stream.openReader(pngReadFromMemory, &source), kPngOk);
    EXPECT_EQ(stream.decodedSize(), 6u);  // palette pixels count 3 bytes
    Bytes small(5);
    EXPECT_EQ(stream.decode(small.data(), small.size()), kPngNoSource);
    EXPECT_EQ(stream.openReader(nullptr, nullptr), kPngNoSource);
}

TEST(PngCodecTest, EncodeReadsBackTheSamePixels) {
    struct Case {
        std::int32_t width, height;
        bool alpha;
    };
    for (const Case& c : std::vector<Case>{{1, 1, false}, {3, 2, true}, {17, 5, false}}) {
        SCOPED_TRACE(c.width);
        const int channels = c.alpha ? 4 : 3;
        Bytes pixels(std::size_t(c.width) * c.height * channels);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 37 + 1);
        const Bytes png = encodePng(pixels.data(), c.width, c.height, c.alpha);
        ASSERT_GT(png.size(), 8u + 25 + 12 + 12);
        // Signature, IHDR, one IDAT, IEND.
        EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), kPngFileSignature);
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "IDAT");
        EXPECT_EQ(Bytes(png.end() - 12, png.end()), (Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
        const Decoded d = decodeAll(png);
        ASSERT_EQ(d.status, kPngOk);
        EXPECT_EQ(d.colourType, c.alpha ? 6 : 2);
        EXPECT_EQ(d.pixels, pixels);
    }
    EXPECT_TRUE(encodePng(nullptr, 1, 1, false).empty());
    EXPECT_TRUE(encodePng(Bytes(4).data(), 0, 1, true).empty());
}

TEST(PngCodecTest, WriterReportsAShortSink) {
    PngStream stream;
    EXPECT_EQ(stream.openWriter(nullptr, nullptr), kPngNoSource);
    ASSERT_EQ(stream.openWriter([](const void*, std::int32_t, std::int32_t, void*) { return std::int32_t(0); }, nullptr),
              kPngOk);
    const Bytes pixel = {1, 2, 3};
    EXPECT_EQ(stream.write(1, 1, 8, 2, pixel.data()), kPngTruncated);
}

TEST(PngCodecTest, ReadsAndWritesStdioStreams) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const Bytes pixels = {9, 8, 7, 6};
    PngStream writer;
    ASSERT_EQ(writer.openWriter(nullptr, file), kPngOk);
    ASSERT_EQ(writer.write(2, 1, 8, 4, pixels.data()), kPngOk);
    std::rewind(file);
    PngStream reader;
    ASSERT_EQ(reader.openReader(nullptr, file), kPngOk);
    Bytes out(reader.decodedSize());
    EXPECT_EQ(reader.decode(out.data(), out.size()), kPngOk);
    EXPECT_EQ(out, pixels);
    std::fclose(file);
}

TEST(PngCodecTest, AllocatorPairServesTheCodec) {
    static int allocations = 0;
    static int releases = 0;
    allocations = releases = 0;
    setPngAllocator(
        [](std::size_t n) -> void* {
            ++allocations;
            return std::malloc(n);
        },
        [](void* p) {
            ++releases;
            std::free(p);
        });
    const Decoded d = decodeAll(makePng(ihdr(2, 1, 8, 3), {0, 0, 1}, {255, 0, 0, 0, 0, 255}));
    setPngAllocator(nullptr, nullptr);
    EXPECT_EQ(d.status, kPngOk);
    EXPECT_GT(allocations, 0);
    EXPECT_EQ(allocations, releases);
}

}  // namespace
}  // namespace keld
