#include "engine/files/DdsReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/DxtDecoder.h"

namespace keld {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes& file, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[offset + i] = std::uint8_t(value >> (8 * i));
}

std::uint32_t fourCc(const char* code) {
    std::uint32_t v;
    std::memcpy(&v, code, 4);
    return v;
}

struct Header {
    std::uint32_t width = 16, height = 16, levels = 1;
    const char* code = "DXT5";  // null: uncompressed RGBA8 masks
    std::uint32_t pixelFlags = 0;
    std::uint32_t caps2 = 0;
    std::uint32_t redMask = 0xff;
};

Bytes ddsFile(const Header& h, std::size_t dataBytes) {
    Bytes file(128 + dataBytes);
    for (std::size_t i = 128; i < file.size(); ++i) file[i] = std::uint8_t(i);
    std::memcpy(file.data(), "DDS ", 4);
    put(file, 4, 124);
    put(file, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (h.levels > 1 ? 0x20000 : 0));
    put(file, 12, h.height);
    put(file, 16, h.width);
    put(file, 28, h.levels);
    put(file, 76, 32);
    if (h.code) {
        put(file, 80, 0x4 | h.pixelFlags);
        put(file, 84, fourCc(h.code));
    } else {
        put(file, 80, 0x40 | 0x1 | h.pixelFlags);
        put(file, 88, 32);
        put(file, 92, h.redMask);
        put(file, 96, 0xff00);
        put(file, 100, h.redMask == 0xff ? 0xff0000 : 0xff);
        put(file, 104, 0xff000000u);
    }
    put(file, 108, 0x1000);
    put(file, 112, h.caps2);
    return file;
}

TEST(DdsReaderTest, ReadsFormatsAndLevels) {
    struct Case {
        const char* name;
        Bytes file;
        std::int16_t format;
        std::vector<std::int64_t> offsets;  // of each level from the file start
        std::vector<std::int64_t> sizes;
    };
    Header dxt1{4, 4, 1, "DXT1"};
    Header dxt1Alpha{4, 4, 1, "DXT1", 0x1};
    Header dxt3{8, 4, 1, "DXT3"};
    Header dxt5{16, 16, 4, "DXT5"};
    Header rgba{2, 2, 2, nullptr};
    Header wide{8, 2, 4, "DXT5"};
    const std::vector<Case> cases = {
        {"DXT1", ddsFile(dxt1, 8), kPixelFormatDxt1Rgb, {128}, {8}},
        {"DXT1 with alpha", ddsFile(dxt1Alpha, 8), kPixelFormatDxt1Rgba, {128}, {8}},
        {"DXT3", ddsFile(dxt3, 32), kPixelFormatDxt3, {128}, {32}},
        {"DXT5 four levels", ddsFile(dxt5, 256 + 64 + 16 + 16), kPixelFormatDxt5, {128, 384, 448, 464}, {256, 64, 16, 16}},
        {"RGBA8", ddsFile(rgba, 20), 9, {128, 144}, {16, 4}},
        {"levels down to 1 x 1", ddsFile(wide, 80), kPixelFormatDxt5, {128, 160, 176, 192}, {32, 16, 16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DdsImage image = parseDds(c.file.data(), std::int64_t(c.file.size()));
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.pixelFormat, c.format);
        ASSERT_EQ(image.levels.size(), c.offsets.size());
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(image.levels[i].data - c.file.data(), c.offsets[i]);
            EXPECT_EQ(image.levels[i].size, c.sizes[i]);
        }
    }
}

TEST(DdsReaderTest, RefusesWhatItDoesNotRead) {
    Bytes badMagic = ddsFile({}, 256);
    badMagic[3] = 'X';
    Bytes badHeaderSize = ddsFile({}, 256);
    put(badHeaderSize, 4, 100);
    Header dx10;
    dx10.code = "DX10";
    Header dxt2;
    dxt2.code = "DXT2";
    Header bgra{2, 2, 1, nullptr};
    bgra.redMask = 0xff0000;
    Header cube;
    cube.caps2 = 0x200 | 0xfc00;
    Header tooManyLevels{4, 4, 4, "DXT1"};
    Header zeroWidth{0, 4, 1, "DXT1"};
    const Bytes headerOnly = ddsFile({}, 0);
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"magic", badMagic},
        {"header size", badHeaderSize},
        {"DX10 extension", ddsFile(dx10, 256)},
        {"premultiplied DXT2", ddsFile(dxt2, 256)},
        {"BGRA masks", ddsFile(bgra, 16)},
        {"cube map", ddsFile(cube, 256 * 6)},
        {"level past the end", ddsFile({}, 255)},
        {"more levels than the chain", ddsFile(tooManyLevels, 64)},
        {"zero width", ddsFile(zeroWidth, 8)},
        {"header cut short", Bytes(headerOnly.begin(), headerOnly.begin() + 100)},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        const DdsImage image = parseDds(file.data(), std::int64_t(file.size()));
        EXPECT_FALSE(image.ok);
        EXPECT_TRUE(image.levels.empty());
    }
}

TEST(DdsReaderTest, DecompressesEveryLevelToRgba) {
    const Bytes file = ddsFile({16, 16, 4, "DXT5"}, 256 + 64 + 16 + 16);
    const DdsImage image = parseDds(file.data(), std::int64_t(file.size()));
    ASSERT_TRUE(image.ok);
    for (std::size_t level = 0; level < image.levels.size(); ++level) {
        SCOPED_TRACE(level);
        const DdsLevel& l = image.levels[level];
        EXPECT_EQ(l.width, 16 >> level);
        const Bytes rgba = decodeDxt(image.pixelFormat, l.data, l.size, l.width, l.height);
        EXPECT_EQ(rgba.size(), std::size_t(l.width) * l.height * 4);
    }
}

}  // namespace
}  // namespace keld
