#include "engine/files/Etc1Decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace keld {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes pixelAt(const Bytes& rgba, int width, int x, int y) {
    const auto at = rgba.begin() + (y * width + x) * 4;
    return Bytes(at, at + 4);
}

TEST(TextureEtc1DecoderTest, HandComputedBlocks) {
    // Individual colours, side-by-side sub-blocks: left (15, 0, 8) with table 0,
    // right (0, 15, 0) with table 7; a few pixels carry other index values.
    const Bytes individual = {0xF0, 0x0F, 0x80, 0x1C, 0x18, 0x00, 0x10, 0x40};
    // Differential colours, stacked sub-blocks: top (31, 0, 16) with table 1,
    // bottom (31 - 4, 0 + 3, 16) with table 2; every index 0.
    const Bytes differential = {0xFC, 0x03, 0x80, 0x2B, 0x00, 0x00, 0x00, 0x00};
    struct Probe {
        int x, y;
        Bytes rgba;
    };
    struct Case {
        const char* name;
        Bytes block;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"individual",
         individual,
         {{0, 0, {255, 2, 138, 255}},    // +2
          {1, 2, {255, 8, 144, 255}},    // +8
          {3, 0, {0, 72, 0, 255}},       // -183
          {2, 3, {0, 208, 0, 255}},      // -47
          {2, 0, {47, 255, 47, 255}}}},  // +47
        {"differential",
         differential,
         {{0, 0, {255, 5, 137, 255}}, {3, 1, {255, 5, 137, 255}}, {0, 2, {231, 33, 141, 255}},
          {3, 3, {231, 33, 141, 255}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes rgba = decodeEtc1(c.block.data(), 8, 4, 4);
        ASSERT_EQ(rgba.size(), 64u);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            EXPECT_EQ(pixelAt(rgba, 4, p.x, p.y), p.rgba);
        }
    }
}

TEST(TextureEtc1DecoderTest, BlocksInRasterOrderAndPartialLevels) {
    Bytes blocks = {0xF0, 0x0F, 0x80, 0x1C, 0x18, 0x00, 0x10, 0x40,   // block (0, 0)
                    0xFC, 0x03, 0x80, 0x2B, 0x00, 0x00, 0x00, 0x00};  // block (1, 0)
    const Bytes rgba = decodeEtc1(blocks.data(), 16, 5, 2);
    ASSERT_EQ(rgba.size(), 5u * 2 * 4);
    EXPECT_EQ(pixelAt(rgba, 5, 0, 0), (Bytes{255, 2, 138, 255}));
    EXPECT_EQ(pixelAt(rgba, 5, 4, 1), (Bytes{255, 5, 137, 255}));

    EXPECT_EQ(etc1LevelSize(1, 1), 8);
    EXPECT_EQ(etc1LevelSize(5, 2), 16);
    EXPECT_EQ(etc1LevelSize(0, 2), -1);
    EXPECT_TRUE(decodeEtc1(blocks.data(), 15, 5, 2).empty());
    EXPECT_TRUE(decodeEtc1(blocks.data(), 16, -1, 2).empty());
}

}  // namespace
}  // namespace keld
