// Static builds on the bundle fonts: placement, margins and rectangles in the
// CPU atlas, fallback faces, failed faces and the maximum texture size.
#include <gtest/gtest.h>

#include <vector>

#include "FontTestSupport.h"
#include "engine/files/File.h"
#include "engine/resources/font/GlyphPacker.h"
#include "engine/resources/font/StaticGlyphAtlas.h"

namespace keld {
namespace {

using StaticAtlas = test::BundleFontTest;

CharacterSet charactersOf(const char* text) {
    CharacterSet set;
    set.addUtf8(text);
    return set;
}

// Sum of coverage inside a pixel box of the atlas.
long coverageIn(const AtlasBitmap& atlas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    long sum = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) sum += atlas.pixels[size_t(y * atlas.width + x)];
    return sum;
}

TEST_F(StaticAtlas, SpaceMovesThePenByItsRingAndCopiesNothing) {
    FontFace* faces[] = {&FontFace::acquire("Arial.ttf", 24, 2.0f)};
    const int32_t m = atlasMargin(2.0f);
    FontGlyphSet glyphs;
    AtlasBitmap atlas;
    float ascent = 0;
    ASSERT_TRUE(buildStaticAtlas(faces, charactersOf(" A"), glyphs, {m, 4096}, ascent, atlas));

    const GlyphRecord& space = glyphs.ascii[' '];
    const GlyphRecord& a = glyphs.ascii['A'];
    ASSERT_TRUE(space.present && a.present);
    EXPECT_EQ(atlas.width, 2048);
    EXPECT_EQ(atlas.height, m + a.pixelRows + 2 * m + 1);
    EXPECT_EQ(atlas.pixels.size(), size_t(atlas.width * atlas.height));
    EXPECT_EQ(space.pixelRows, 0);
    EXPECT_EQ(space.atlasX, m);
    EXPECT_EQ(a.atlasX, m + space.pixelWidth + 2 * m);
    EXPECT_FLOAT_EQ(space.h, float(2 * m) / float(atlas.height));
    EXPECT_FLOAT_EQ(space.w, float(space.pixelWidth + 2 * m) / 2048.0f);

    // "A" fills its box; the rest of the atlas, margins included, is empty.
    const long inside = coverageIn(atlas, a.atlasX, a.atlasY, a.atlasX + a.pixelWidth, a.atlasY + a.pixelRows);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(coverageIn(atlas, 0, 0, atlas.width, atlas.height), inside);
    EXPECT_FLOAT_EQ(a.u, float(a.atlasX - m) / 2048.0f);
    EXPECT_FLOAT_EQ(a.v, 0.0f);
    EXPECT_FLOAT_EQ(a.h, float(a.pixelRows + 2 * m) / float(atlas.height));
    EXPECT_FLOAT_EQ(ascent, a.bearingY);
}

TEST_F(StaticAtlas, EachCharacterComesFromTheFirstFaceThatHasIt) {
    FontFace* faces[] = {&FontFace::acquire("Arial.ttf", 24, 1.0f), &FontFace::acquire("asian.otf", 24, 1.0f),
                         &FontFace::acquire("cyrillic.ttf", 24, 1.0f)};
    FontGlyphSet glyphs;
    AtlasBitmap atlas;
    float ascent = 0;
    // é and Ж are in Liberation Sans, 日本 only in Noto CJK, ⌘ in Noto CJK
    // and DejaVu, ♔ only in DejaVu.
    ASSERT_TRUE(buildStaticAtlas(faces, charactersOf("Aé日本Ж⌘♔\u0001"), glyphs, {1, 4096}, ascent, atlas));
    struct Case {
        uint32_t code;
        int face;
    } cases[] = {{'A', 0}, {0xE9, 0}, {0x65E5, 1}, {0x672C, 1}, {0x416, 0}, {0x2318, 1}, {0x2654, 2}};
    for (const Case& c : cases) {
        const GlyphRecord* glyph = glyphs.find(c.code);
        ASSERT_TRUE(glyph && glyph->present) << c.code;
        EXPECT_EQ(glyph->face, c.face) << c.code;
    }
    EXPECT_FALSE(glyphs.isPresent(1));  // no face has it; below 128 only the primary is asked
    EXPECT_EQ(glyphs.find(0x10FFFF), nullptr);
}

TEST_F(StaticAtlas, FailedFacesFailThePrimaryAndAreSkippedAsFallbacks) {
    test::TempFolder folder;
    folder.write("Arial.ttf", test::readBytes(test::kBundleDir + "Arial.ttf"));
    File::setResourceRoot(folder.dir());  // no asian.otf here
    FontFace* primary = &FontFace::acquire("Arial.ttf", 24, 1.0f);
    FontFace* missing = &FontFace::acquire("asian.otf", 24, 1.0f);
    ASSERT_TRUE(missing->failed());

    FontGlyphSet glyphs;
    AtlasBitmap atlas;
    float ascent = 0;
    FontFace* withFallback[] = {primary, missing};
    ASSERT_TRUE(buildStaticAtlas(withFallback, charactersOf("Ab日"), glyphs, {1, 4096}, ascent, atlas));
    EXPECT_TRUE(glyphs.isPresent('A'));
    EXPECT_TRUE(glyphs.isPresent('b'));
    EXPECT_FALSE(glyphs.isPresent(0x65E5));

    FontFace* missingFirst[] = {missing, primary};
    AtlasBitmap untouched;
    untouched.width = 7;
    ascent = 0;
    EXPECT_FALSE(buildStaticAtlas(missingFirst, charactersOf("Ab"), glyphs, {1, 4096}, ascent, untouched));
    EXPECT_EQ(untouched.width, 7);
    EXPECT_TRUE(glyphs.isPresent('A'));  // the earlier atlas's records stand
    EXPECT_FALSE(buildStaticAtlas({}, charactersOf("Ab"), glyphs, {1, 4096}, ascent, untouched));
}

TEST_F(StaticAtlas, GlyphsThatWouldPassTheMaximumTextureSizeStayAbsent) {
    FontFace* faces[] = {&FontFace::acquire("asian.otf", 48, 1.0f)};
    CharacterSet cjk;
    for (uint32_t c = 0x4E00; c < 0x4E00 + 400; ++c) cjk.add(c);
    FontGlyphSet glyphs;
    AtlasBitmap atlas;
    float ascent = 0;
    ASSERT_TRUE(buildStaticAtlas(faces, cjk, glyphs, {1, 256}, ascent, atlas));
    EXPECT_EQ(atlas.width, 256);
    EXPECT_LE(atlas.height, 256);
    int present = 0;
    for (const auto& [code, glyph] : glyphs.codePoints) {
        if (!glyph.present) continue;
        ++present;
        EXPECT_LE(glyph.atlasY + glyph.pixelRows + 1, atlas.height) << code;
        EXPECT_LE(glyph.v + glyph.h, 1.0f) << code;
    }
    EXPECT_GT(present, 0);
    EXPECT_LT(present, 400);

    // With room for all of them, every one is in.
    FontGlyphSet all;
    ASSERT_TRUE(buildStaticAtlas(faces, cjk, all, {1, 16384}, ascent, atlas));
    EXPECT_EQ(atlas.width, 2048);
    for (const auto& [code, glyph] : all.codePoints) EXPECT_TRUE(glyph.present) << code;
}

TEST_F(StaticAtlas, ARebuildLeavesOnlyItsOwnCharactersPresent) {
    FontFace* faces[] = {&FontFace::acquire("Arial.ttf", 24, 1.0f)};
    FontGlyphSet glyphs;
    AtlasBitmap atlas;
    float ascent = 0;
    ASSERT_TRUE(buildStaticAtlas(faces, charactersOf("xyzé"), glyphs, {1, 4096}, ascent, atlas));
    ASSERT_TRUE(buildStaticAtlas(faces, charactersOf("ab"), glyphs, {1, 4096}, ascent, atlas));
    EXPECT_TRUE(glyphs.covers("ab"));
    EXPECT_FALSE(glyphs.isPresent('x'));
    EXPECT_FALSE(glyphs.isPresent(0xE9));
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

// A bitmap font renders 1-bit rows, one byte each for 7 pixels: copies that
// took rows of width bytes would smear them.
TEST(StaticAtlasMono, BitmapFaceRowsAreReadByPitchAndBits) {
    FontFace face("mono14.bdf");
    ASSERT_TRUE(face.open(File::readAll(KELD_TEST_DATA_DIR "/fonts/mono14.bdf", kLocationAbsolute)));
    face.setSize(6, 1.0f);  // 14 pixels per em at 163 dpi: the font's one size
    ASSERT_TRUE(face.usable());
    FontFace* faces[] = {&face};
    CharacterSet characters;
    characters.addUtf8("AB");
    FontGlyphSet glyphs;
    AtlasBitmap atlas;
    float ascent = 0;
    ASSERT_TRUE(buildStaticAtlas(faces, characters, glyphs, {1, 1024}, ascent, atlas));
    const char* rows[] = {"..#....", ".#.#...", ".#.#...", "#...#..", "#...#..", "#####..",
                          "#...#..", "#...#..", "#...#..", "#...#..", "#...#.."};
    const GlyphRecord& a = glyphs.ascii['A'];
    ASSERT_EQ(a.pixelWidth, 7);
    ASSERT_EQ(a.pixelRows, 11);
    for (int32_t y = 0; y < 11; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            const uint8_t want = rows[y][x] == '#' ? 255 : 0;
            EXPECT_EQ(atlas.pixels[size_t((a.atlasY + y) * atlas.width + a.atlasX + x)], want) << x << "," << y;
        }
    }
    EXPECT_TRUE(glyphs.isPresent('B'));
}

}  // namespace
}  // namespace keld
