#include <gtest/gtest.h>

#include <vector>

#include "engine/resources/font/GlyphPacker.h"

namespace keld {
namespace {

TEST(GlyphPacker, ShelfRuleStartsARowWhenTheGlyphReachesTheWidth) {
    struct Case {
        int32_t x;
        bool newRow;
    } cases[] = {{2014, true}, {2013, false}};  // 2014 + 30 + 4 = 2048 is not below the width
    for (const Case& c : cases) {
        GlyphPacker packer(2048, 2);
        packer.y = 10;
        packer.rowHeight = 20;
        packer.x = c.x;
        int32_t x = 0, y = 0;
        packer.place(30, 12, x, y);
        if (c.newRow) {
            EXPECT_EQ(x, 2);
            EXPECT_EQ(y, 10 + 20 + 4);
            EXPECT_EQ(packer.rowHeight, 12);
        } else {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, 10);
            EXPECT_EQ(packer.rowHeight, 20);
        }
        EXPECT_EQ(packer.x, x + 30 + 4);
        EXPECT_EQ(packer.bottom, y + packer.rowHeight + 4 + 1);
    }
}

TEST(GlyphPacker, StartsAtTheMarginAndKeepsGlyphsTwoMarginsApart) {
    GlyphPacker packer(100, 3);
    EXPECT_EQ(packer.x, 3);
    EXPECT_EQ(packer.y, 3);
    EXPECT_EQ(packer.bottom, 3);
    int32_t x = 0, y = 0;
    packer.place(10, 8, x, y);
    EXPECT_EQ(x, 3);
    packer.place(0, 0, x, y);  // a space: no rows, still a ring
    EXPECT_EQ(x, 3 + 10 + 6);
    EXPECT_EQ(packer.x, x + 6);
    EXPECT_EQ(packer.bottom, 3 + 8 + 6 + 1);
}

TEST(GlyphPacker, TryPlaceRefusesWhatPassesTheWidthOrTheHeight) {
    GlyphPacker packer(64, 2);
    int32_t x = -1, y = -1;
    EXPECT_FALSE(packer.tryPlace(61, 4, 1000, x, y));  // 61 + 4 > 64
    EXPECT_TRUE(packer.tryPlace(60, 4, 1000, x, y));
    const GlyphPacker before = packer;
    EXPECT_FALSE(packer.tryPlace(10, 40, 40, x, y));  // would end at 2 + 8 + 40 + 5
    EXPECT_EQ(packer.bottom, before.bottom);
    EXPECT_EQ(packer.x, before.x);
    EXPECT_TRUE(packer.tryPlace(10, 10, 40, x, y));
    EXPECT_LE(packer.bottom, 40);
}

TEST(GlyphPacker, MarginIsTheWholePartOfTheScaleUpToFour) {
    EXPECT_EQ(atlasMargin(1.0f), 1);
    EXPECT_EQ(atlasMargin(2.9f), 2);
    EXPECT_EQ(atlasMargin(8.0f), 4);
    EXPECT_EQ(atlasMargin(0.5f), 0);
}

// One glyph as tall as needed to end the 2048 packing at `bottom` (margin 2):
// bottom = 2 + rows + 4 + 1.
std::vector<GlyphSize> glyphEndingAt(int32_t bottom) { return {{10, bottom - 7}}; }

TEST(GlyphPacker, WidthPassesFollowThePackedBottom) {
    struct Case {
        const char* name;
        std::vector<GlyphSize> glyphs;
        int32_t maxTextureSize;
        int32_t width;
    } cases[] = {
        {"bottom 4097 is packed again at 4096", glyphEndingAt(4097), 16384, 4096},
        {"bottom 4096 stays at 2048", glyphEndingAt(4096), 16384, 2048},
        {"still past 8192 at 4096 goes to 8192", glyphEndingAt(8200), 16384, 8192},
        {"maximum 4096: no 8192 pass", glyphEndingAt(8200), 4096, 4096},
        {"maximum 2048: no wider pass", glyphEndingAt(8200), 2048, 2048},
        {"nothing to pack", {}, 16384, 2048},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseAtlasWidth(c.glyphs, 2, c.maxTextureSize), c.width) << c.name;

    // Many rows: 40 glyphs of 1000 × 200 at 2048 are 20 rows of two (bottom
    // 4083) and stay; 41 start a 21st row and move to 4096.
    std::vector<GlyphSize> rows(40, GlyphSize{1000, 200});
    EXPECT_EQ(chooseAtlasWidth(rows, 2, 16384), 2048);
    rows.push_back({1000, 200});
    EXPECT_EQ(chooseAtlasWidth(rows, 2, 16384), 4096);
}

}  // namespace
}  // namespace keld
