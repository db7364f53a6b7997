// Glyph copies follow the bitmap's pitch and pixel mode: FreeType hands back
// padded rows, bottom-up rows and 1-, 2-, 4- and 8-bit coverage.
#include <gtest/gtest.h>

#include <vector>

#include "engine/resources/font/AtlasBitmap.h"

namespace keld {
namespace {

AtlasBitmap blankAtlas(int32_t width, int32_t height) {
    AtlasBitmap atlas;
    atlas.width = width;
    atlas.height = height;
    atlas.pixels.assign(size_t(width * height), 0);
    return atlas;
}

FT_Bitmap bitmapOf(std::vector<uint8_t>& bytes, unsigned char mode, int pitch, unsigned width = 3, unsigned rows = 2,
                   unsigned short grays = 256) {
    FT_Bitmap b{};
    b.rows = rows;
    b.width = width;
    b.pitch = pitch;
    b.buffer = bytes.data();
    b.num_grays = grays;
    b.pixel_mode = mode;
    return b;
}

TEST(AtlasBitmap, CopiesFollowPitchAndPixelMode) {
    struct Case {
        const char* name;
        unsigned char mode;
        int pitch;
        std::vector<uint8_t> bytes;
        unsigned short grays;
        std::vector<uint8_t> expected;  // 3 × 2, empty: nothing copied
    } cases[] = {
        {"gray, padded rows", FT_PIXEL_MODE_GRAY, 5, {10, 20, 30, 99, 99, 40, 50, 60, 99, 99}, 256,
         {10, 20, 30, 40, 50, 60}},
        {"gray, bottom row first", FT_PIXEL_MODE_GRAY, -4, {40, 50, 60, 99, 10, 20, 30, 99}, 256,
         {10, 20, 30, 40, 50, 60}},
        {"gray, 16 levels", FT_PIXEL_MODE_GRAY, 3, {15, 5, 0, 0, 15, 1}, 16, {255, 85, 0, 0, 255, 17}},
        {"mono, 2-byte rows", FT_PIXEL_MODE_MONO, 2, {0xA0, 0xFF, 0x40, 0xFF}, 2, {255, 0, 255, 0, 255, 0}},
        {"gray 4-bit", FT_PIXEL_MODE_GRAY4, 2, {0xF0, 0x80, 0x1F, 0x00}, 16, {255, 0, 136, 17, 255, 0}},
        {"gray 2-bit", FT_PIXEL_MODE_GRAY2, 1, {0xD8, 0x3F}, 4, {255, 85, 170, 0, 255, 255}},
        {"BGRA takes alpha", FT_PIXEL_MODE_BGRA, 12, {1, 2, 3, 10, 1, 2, 3, 20, 1, 2, 3, 30,
                                                     1, 2, 3, 40, 1, 2, 3, 50, 1, 2, 3, 60}, 256,
         {10, 20, 30, 40, 50, 60}},
        {"rows shorter than the width", FT_PIXEL_MODE_GRAY, 2, {1, 2, 3, 4}, 256, {}},
        {"LCD is not read", FT_PIXEL_MODE_LCD, 9, std::vector<uint8_t>(18, 7), 256, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtlasBitmap atlas = blankAtlas(8, 4);
        const FT_Bitmap bitmap = bitmapOf(c.bytes, c.mode, c.pitch, 3, 2, c.grays);
        EXPECT_EQ(copyGlyphBitmap(bitmap, atlas, 1, 1, 3, 2), c.expected.empty() ? 0 : 6);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                const bool inside = !c.expected.empty() && x >= 1 && x < 4 && y >= 1 && y < 3;
                const uint8_t want = inside ? c.expected[size_t((y - 1) * 3 + x - 1)] : 0;
                EXPECT_EQ(atlas.pixels[size_t(y * 8 + x)], want) << x << "," << y;
            }
        }
    }
}

TEST(AtlasBitmap, CopiesStayInsideTheAtlasAndTheMeasuredSize) {
    std::vector<uint8_t> bytes(3 * 3, 200);
    const FT_Bitmap bitmap = bitmapOf(bytes, FT_PIXEL_MODE_GRAY, 3, 3, 3);
    AtlasBitmap atlas = blankAtlas(4, 4);
    EXPECT_EQ(copyGlyphBitmap(bitmap, atlas, 2, 2, 3, 3), 4);  // clipped to 2 × 2 at the corner
    EXPECT_EQ(atlas.pixels[15], 200);
    EXPECT_EQ(copyGlyphBitmap(bitmap, atlas, 0, 0, 1, 2), 2);  // no more than measuring found
    EXPECT_EQ(atlas.pixels[0], 200);
    EXPECT_EQ(atlas.pixels[1], 0);
    EXPECT_EQ(copyGlyphBitmap(bitmap, atlas, 4, 0, 3, 3), 0);
    AtlasBitmap empty;
    EXPECT_EQ(copyGlyphBitmap(bitmap, empty, 0, 0, 3, 3), 0);
}

}  // namespace
}  // namespace keld
