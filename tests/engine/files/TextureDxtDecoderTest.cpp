#include "engine/files/DxtDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace keld {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Colour part of a block: two RGB565 end points, then the first row's four
// 2-bit indices (0, 1, 2, 3 from left to right); the other rows use index 0.
Bytes colourPart(std::uint16_t c0, std::uint16_t c1) {
    return {std::uint8_t(c0), std::uint8_t(c0 >> 8), std::uint8_t(c1), std::uint8_t(c1 >> 8), 0xE4, 0, 0, 0};
}

Bytes firstRow(const Bytes& rgba) { return Bytes(rgba.begin(), rgba.begin() + 16); }

TEST(TextureDxtDecoderTest, HandComputedBlocks) {
    const std::uint16_t red = 0xF800, blue = 0x001F;
    Bytes dxt3 = {0xAF, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // alpha 4-bit: F, A, 8, 0
    const Bytes dxt3Colour = colourPart(blue, red);  // DXT3 always has four colours
    dxt3.insert(dxt3.end(), dxt3Colour.begin(), dxt3Colour.end());
    // DXT5 alpha: end points, then 3-bit indices 0, 1, 2, 7 in the first row.
    const std::uint32_t alphaBits = 0 | (1 << 3) | (2 << 6) | (7 << 9);
    const Bytes dxt5Colour = colourPart(red, blue);
    auto dxt5 = [&](std::uint8_t a0, std::uint8_t a1) {
        Bytes b = {a0, a1, std::uint8_t(alphaBits), std::uint8_t(alphaBits >> 8), 0, 0, 0, 0};
        b.insert(b.end(), dxt5Colour.begin(), dxt5Colour.end());
        return b;
    };
    struct Case {
        const char* name;
        std::int16_t format;
        Bytes block;
        Bytes row;
    };
    const std::vector<Case> cases = {
        {"DXT1 four colours", kPixelFormatDxt1Rgb, colourPart(red, blue),
         {255, 0, 0, 255, 0, 0, 255, 255, 170, 0, 85, 255, 85, 0, 170, 255}},
        {"DXT1 three colours and transparent", kPixelFormatDxt1Rgba, colourPart(blue, red),
         {0, 0, 255, 255, 255, 0, 0, 255, 127, 0, 127, 255, 0, 0, 0, 0}},
        {"DXT1 RGB: the fourth colour is opaque black", kPixelFormatDxt1Rgb, colourPart(blue, red),
         {0, 0, 255, 255, 255, 0, 0, 255, 127, 0, 127, 255, 0, 0, 0, 255}},
        {"DXT3 explicit alpha", kPixelFormatDxt3, dxt3,
         {0, 0, 255, 255, 255, 0, 0, 170, 85, 0, 170, 136, 170, 0, 85, 0}},
        {"DXT5 eight alphas", kPixelFormatDxt5, dxt5(255, 0),
         {255, 0, 0, 255, 0, 0, 255, 0, 170, 0, 85, 218, 85, 0, 170, 36}},
        {"DXT5 six alphas", kPixelFormatDxt5, dxt5(0, 255),
         {255, 0, 0, 0, 0, 0, 255, 255, 170, 0, 85, 51, 85, 0, 170, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes rgba = decodeDxt(c.format, c.block.data(), std::int64_t(c.block.size()), 4, 4);
        ASSERT_EQ(rgba.size(), 64u);
        EXPECT_EQ(firstRow(rgba), c.row);
    }
}

TEST(TextureDxtDecoderTest, SizesAndRefusals) {
    EXPECT_EQ(dxtLevelSize(kPixelFormatDxt1Rgb, 1, 1), 8);
    EXPECT_EQ(dxtLevelSize(kPixelFormatDxt5, 5, 4), 32);
    EXPECT_EQ(dxtLevelSize(kPixelFormatDxt3, 16, 16), 256);
    EXPECT_EQ(dxtLevelSize(9, 4, 4), -1);
    const Bytes block = colourPart(0xF800, 0x001F);
    // A partial block decodes only the pixels inside the level.
    EXPECT_EQ(decodeDxt(kPixelFormatDxt1Rgb, block.data(), 8, 2, 1), (Bytes{255, 0, 0, 255, 0, 0, 255, 255}));
    EXPECT_TRUE(decodeDxt(kPixelFormatDxt1Rgb, block.data(), 8, 5, 4).empty());  // needs two blocks
    EXPECT_TRUE(decodeDxt(kPixelFormatDxt5, block.data(), 8, 4, 4).empty());
    EXPECT_TRUE(decodeDxt(kPixelFormatDxt1Rgb, block.data(), 8, 0, 4).empty());
    EXPECT_TRUE(decodeDxt(9, block.data(), 8, 1, 1).empty());
}

int threadCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST(TextureDxtDecoderTest, SmallLevelsStartNoThreads) {
    // A mip chain down to 1 x 1, each level decoded on the calling thread:
    // libsquish's image call would start an OpenMP team for each.
    const Bytes level(64 * 64, 0x5A);  // enough blocks for the largest level
    const int before = threadCount();
    for (std::int32_t side = 64; side >= 1; side /= 2) {
        for (std::int16_t format : {kPixelFormatDxt1Rgba, kPixelFormatDxt5}) {
            const Bytes rgba = decodeDxt(format, level.data(), dxtLevelSize(format, side, side), side, side);
            EXPECT_EQ(rgba.size(), std::size_t(side) * side * 4);
        }
    }
    EXPECT_EQ(threadCount(), before);
}

}  // namespace
}  // namespace keld
