#include <gtest/gtest.h>

#include "engine/resources/font/GlyphLayout.h"

namespace keld {
namespace {

TEST(GlyphLayout, OutlineValuesScaleWithTheFontAndKerningNeedsAPrintablePrevious) {
    GlyphRecord g;
    g.bearingX = 2;
    g.bearingY = 10;
    g.height = 12;
    g.width = 8;
    g.rows = 13;
    g.advance = 9;
    g.kerning['V' - 32] = -40;
    g.kerning[0] = 7;
    const GlyphQuad quad = outlineGlyphQuad(g, 0.5f);
    EXPECT_FLOAT_EQ(quad.left, 1.0f);
    EXPECT_FLOAT_EQ(quad.bottom, -1.0f);  // (10 - 12) × 0.5 above the baseline
    EXPECT_FLOAT_EQ(quad.width, 4.0f);
    EXPECT_FLOAT_EQ(quad.height, 6.5f);
    EXPECT_FLOAT_EQ(outlineAdvance(g, 0.5f), 4.5f);

    EXPECT_FLOAT_EQ(kerningOffset(g, 'V', 0.5f), 0.5f * -40 * 0.05f);
    EXPECT_FLOAT_EQ(kerningOffset(g, ' ', 1.0f), 7 * 0.05f);
    EXPECT_FLOAT_EQ(kerningOffset(g, 31, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(kerningOffset(g, 128, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(kerningOffset(g, 0x65E5, 1.0f), 0.0f);
}

TEST(GlyphLayout, BitmapFactorIsTheGlyphsOwnOrTheDefaultOfItsKind) {
    GlyphRecord own, none;
    own.widthFactor = 0.75f;
    struct Case {
        const GlyphRecord* glyph;
        uint32_t code;
        float factor;
    } cases[] = {{&own, 'W', 0.75f}, {&none, 'w', 0.35f}, {&none, 'Q', 0.5f}, {&none, '?', 0.6f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(bitmapWidthFactor(*c.glyph, c.code, 0.35f, 0.5f, 0.6f), c.factor);
    GlyphRecord zero;
    zero.widthFactor = 0.0f;
    EXPECT_FLOAT_EQ(bitmapWidthFactor(zero, 'a', 0.35f, 0.5f, 0.6f), 0.0f);
}

}  // namespace
}  // namespace keld
