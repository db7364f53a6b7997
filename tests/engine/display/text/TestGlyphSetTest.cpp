// The test font: loaded with a ready texture and exactly the metrics asked for.
#include <gtest/gtest.h>

#include "engine/resources/font/GlyphLayout.h"
#include "support/TestGlyphSet.h"

namespace keld::testing {
namespace {

TEST_F(GlyphSetTest, TheBuiltFontHasTheChosenMetrics) {
    TestGlyphSetOptions options;
    options.advances['i'] = 4;
    options.kerning.push_back({'A', 'V', -40});
    FontData* font = makeTestGlyphSet(options);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->textureReady());
    EXPECT_TRUE(font->isOutline());
    EXPECT_FLOAT_EQ(font->ascent, 20);
    const FontGlyphSet& set = *font->glyphs;
    EXPECT_FLOAT_EQ(outlineAdvance(set.ascii['a'], font->scale), 10);
    EXPECT_FLOAT_EQ(outlineAdvance(set.ascii['i'], font->scale), 4);
    const GlyphQuad quad = outlineGlyphQuad(set.ascii['a'], 1);
    EXPECT_FLOAT_EQ(quad.bottom, 0);
    EXPECT_FLOAT_EQ(quad.width, 8);
    EXPECT_FLOAT_EQ(quad.height, 12);
    EXPECT_FLOAT_EQ(kerningOffset(set.ascii['V'], 'A', 1), -2);
    EXPECT_TRUE(set.isPresent(0x4E00));
    EXPECT_FALSE(set.isPresent(0x0416));  // Cyrillic: missing
}

}  // namespace
}  // namespace keld::testing
