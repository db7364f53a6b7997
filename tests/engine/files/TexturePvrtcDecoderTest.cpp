#include "engine/files/PvrtcDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace keld {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes block(std::uint32_t modulation, std::uint16_t colourA, std::uint16_t colourB, bool modeBit) {
    const std::uint32_t colours = (std::uint32_t(colourB) << 16) | (colourA & 0xFFFEu) | (modeBit ? 1u : 0u);
    Bytes b;
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(modulation >> (8 * i)));
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(colours >> (8 * i)));
    return b;
}

Bytes repeat(const Bytes& one, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) out.insert(out.end(), one.begin(), one.end());
    return out;
}

Bytes pixelTexturePvrtcDecoderAt(const Bytes& rgba, int width, int x, int y) {
    const auto at = rgba.begin() + (y * width + x) * 4;
    return Bytes(at, at + 4);
}

struct Probe {
    int x, y;
    Bytes rgba;
};

void expectPixels(const Bytes& rgba, int width, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(pixelTexturePvrtcDecoderAt(rgba, width, p.x, p.y), p.rgba);
    }
}

constexpr std::uint16_t kOpaqueRedA = 0x8000 | (31 << 10);
constexpr std::uint16_t kOpaqueBlueB = 0x8000 | 31;
constexpr std::uint16_t kBlackA = 0x8000;
constexpr std::uint16_t kWhiteB = 0xFFFF;

TEST(TexturePvrtcDecoderTest, FourBitModulationAndColours) {
    // First row of every block: modulation values 0, 1, 2, 3.
    const std::uint32_t firstRow = 0 | (1 << 2) | (2 << 4) | (3 << 6);
    // Translucent A: alpha 4, red 15, green 0, blue 7; translucent B: alpha 7,
    // red 0, green 8, blue 15.
    const std::uint16_t translucentA = (4 << 12) | (15 << 8) | (7 << 1);
    const std::uint16_t translucentB = (7 << 12) | (8 << 4) | 15;
    struct Case {
        const char* name;
        Bytes blocks;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"standard weights 0, 3, 5, 8",
         repeat(block(firstRow, kOpaqueRedA, kOpaqueBlueB, false), 4),
         {{0, 0, {255, 0, 0, 255}}, {1, 0, {159, 0, 96, 255}}, {2, 0, {96, 0, 159, 255}}, {3, 0, {0, 0, 255, 255}},
          {4, 0, {255, 0, 0, 255}}, {7, 4, {0, 0, 255, 255}}}},
        {"punch-through weights 0, 4, 4 with alpha 0, 8",
         repeat(block(firstRow, kOpaqueRedA, kOpaqueBlueB, true), 4),
         {{0, 0, {255, 0, 0, 255}}, {1, 0, {128, 0, 128, 255}}, {2, 0, {128, 0, 128, 0}}, {3, 0, {0, 0, 255, 255}}}},
        {"translucent colours",
         repeat(block(firstRow, translucentA, translucentB, false), 4),
         {{0, 0, {255, 0, 255, 136}}, {3, 0, {0, 140, 255, 238}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes rgba = decodePvrtc(c.blocks.data(), std::int64_t(c.blocks.size()), 8, 8, false);
        ASSERT_EQ(rgba.size(), 8u * 8 * 4);
        expectPixels(rgba, 8, c.probes);
    }
}

TEST(TexturePvrtcDecoderTest, ColoursInterpolateBetweenMortonOrderedBlocks) {
    // Blocks in storage order: (0,0) black, (0,1) red, (1,0) green, (1,1) blue.
    Bytes blocks = block(0, kBlackA, 0, false);
    for (std::uint16_t a : {std::uint16_t(0x8000 | (31 << 10)), std::uint16_t(0x8000 | (31 << 5)),
                            std::uint16_t(0x8000 | 30)}) {
        const Bytes b = block(0, a, 0, false);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    const Bytes rgba = decodePvrtc(blocks.data(), std::int64_t(blocks.size()), 8, 8, false);
    ASSERT_EQ(rgba.size(), 8u * 8 * 4);
    expectPixels(rgba, 8,
                 {{2, 2, {0, 0, 0, 255}},       // centre of block (0,0)
                  {2, 6, {255, 0, 0, 255}},     // centre of block (0,1): the second block stored
                  {6, 2, {0, 255, 0, 255}},     // centre of block (1,0)
                  {6, 6, {0, 0, 255, 255}},     // centre of block (1,1)
                  {4, 2, {0, 128, 0, 255}},     // halfway between (0,0) and (1,0)
                  {0, 0, {64, 64, 64, 255}}});  // the four blocks equally, across the wrapped edges
}

TEST(TexturePvrtcDecoderTest, TwoBitModulation) {
    struct Case {
        const char* name;
        std::uint32_t modulation;
        bool modeBit;
        std::vector<Probe> probes;
    };
    // Interpolated mode, stored values all 2 (weight 5) apart from the one
    // whose low bit picks the mode; it takes its upper bit and becomes 3 (8).
    const std::vector<Case> cases = {
        {"one bit per pixel", 0x2u, false, {{0, 0, {0, 0, 0, 255}}, {1, 0, {255, 255, 255, 255}}, {2, 0, {0, 0, 0, 255}}}},
        {"stored and averaged of four",
         0xAAAAAAAAu,
         true,
         {{0, 0, {255, 255, 255, 255}}, {2, 0, {159, 159, 159, 255}}, {1, 0, {191, 191, 191, 255}},
          {3, 0, {159, 159, 159, 255}}}},
        {"averaged horizontally",
         0xAAAAAAABu,
         true,
         {{1, 0, {223, 223, 223, 255}}, {3, 0, {159, 159, 159, 255}}, {4, 2, {255, 255, 255, 255}},
          {5, 2, {223, 223, 223, 255}}}},
        {"averaged vertically",
         0xAAAAAAABu | (1u << 20),
         true,
         {{1, 0, {159, 159, 159, 255}}, {4, 2, {255, 255, 255, 255}}, {4, 1, {223, 223, 223, 255}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes blocks = repeat(block(c.modulation, kBlackA, kWhiteB, c.modeBit), 4);
        const Bytes rgba = decodePvrtc(blocks.data(), std::int64_t(blocks.size()), 16, 8, true);
        ASSERT_EQ(rgba.size(), 16u * 8 * 4);
        expectPixels(rgba, 16, c.probes);
    }
}

TEST(TexturePvrtcDecoderTest, SizesAndRefusals) {
    EXPECT_EQ(pvrtcLevelSize(256, 256, false), 32768);
    EXPECT_EQ(pvrtcLevelSize(8, 8, true), 32);
    EXPECT_EQ(pvrtcLevelSize(1, 1, false), 32);
    EXPECT_EQ(pvrtcLevelSize(0, 1, false), -1);
    // Small levels decode from the padded block grid and keep their own size.
    const Bytes blocks = repeat(block(0, kOpaqueRedA, kOpaqueBlueB, false), 4);
    EXPECT_EQ(decodePvrtc(blocks.data(), 32, 2, 1, false), (Bytes{255, 0, 0, 255, 255, 0, 0, 255}));
    EXPECT_TRUE(decodePvrtc(blocks.data(), 31, 8, 8, false).empty());
    EXPECT_TRUE(decodePvrtc(blocks.data(), 32, 12, 8, false).empty());  // not a power of two
    EXPECT_TRUE(decodePvrtc(blocks.data(), 32, -8, 8, false).empty());
}

}  // namespace
}  // namespace keld
