#include "engine/core/math/Colour.h"

#include <gtest/gtest.h>

#include <cmath>

namespace keld {
namespace {

TEST(ColourTest, FloatsToRgb) {
    const struct {
        float r, g, b;
        uint32_t colour;
    } cases[] = {
        {255, 128, 0, 0xFF8000},
        {255.9f, 0.9f, 16.5f, 0xFF0010},  // truncated, not rounded
        {256, 0, 0, 0x1000000},           // not clamped: spills into the next byte
        {0, 0, 256, 0x000100},
        {std::nanf(""), 1, 2, 0x000102},  // NaN counts as 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(floatsToRgb(c.r, c.g, c.b), c.colour) << c.r << "," << c.g << "," << c.b;
    }
    EXPECT_EQ(packRgb(0x12, 0x34, 0x56), 0x123456u);
}

TEST(ColourTest, Unpacking) {
    const struct {
        uint32_t colour;
        int r, g, b;
    } cases[] = {{0x123456, 0x12, 0x34, 0x56}, {0xFFFFFFFFu, 255, 255, 255}, {0, 0, 0, 0}, {0xAB000001, 0, 0, 1}};
    for (const auto& c : cases) {
        const RgbInts i = unpackRgb(c.colour);
        EXPECT_EQ(i.r, c.r);
        EXPECT_EQ(i.g, c.g);
        EXPECT_EQ(i.b, c.b);
        const RgbFloats f = rgbToFloats(c.colour);
        EXPECT_EQ(f.r, static_cast<float>(c.r));
        EXPECT_EQ(f.g, static_cast<float>(c.g));
        EXPECT_EQ(f.b, static_cast<float>(c.b));
        EXPECT_EQ(floatsToRgb(f.r, f.g, f.b), c.colour & 0xFFFFFFu);
    }
}

}  // namespace
}  // namespace keld
