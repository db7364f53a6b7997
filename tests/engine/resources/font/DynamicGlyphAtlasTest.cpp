// The dynamic atlas on the CPU over the bundle fonts: additions, growth,
// fallback faces, rebuilds, and UTF-8 walks over truncated and broken text.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "FontTestSupport.h"
#include "engine/data/DataText.h"
#include "engine/resources/font/DynamicGlyphAtlas.h"

namespace keld {
namespace {

// Text in a heap block of exactly its size, so a walk past the end is caught.
struct ExactText {
    explicit ExactText(std::string_view text) : bytes(new char[text.size()]), size(text.size()) {
        std::copy(text.begin(), text.end(), bytes.get());
    }
    std::string_view view() const { return {bytes.get(), size}; }
    std::unique_ptr<char[]> bytes;
    size_t size;
};

struct DynamicAtlas : test::BundleFontTest {
    void SetUp() override {
        BundleFontTest::SetUp();
        faces = {&FontFace::acquire("Arial.ttf", 20, 1.0f), &FontFace::acquire("asian.otf", 20, 1.0f)};
    }
    bool add(std::string_view text, bool rebuild = false) {
        const ExactText exact(text);
        return atlas.addGlyphs(faces, glyphs, exact.view(), rebuild, ascent);
    }
    std::vector<FontFace*> faces;
    DynamicGlyphAtlas atlas{1, 4096};
    FontGlyphSet glyphs;
    float ascent = 0;
};

TEST_F(DynamicAtlas, PresentTextChangesNothingAndANewCharacterIsAddedAlone) {
    EXPECT_TRUE(add("abc"));
    EXPECT_EQ(atlas.atlas().width, 2048);
    const std::vector<uint8_t> before = atlas.atlas().pixels;
    const GlyphRecord b = glyphs.ascii['b'];
    EXPECT_FALSE(add("cab"));
    EXPECT_FALSE(add(""));
    EXPECT_EQ(atlas.atlas().pixels, before);

    EXPECT_TRUE(add("abcd"));
    EXPECT_TRUE(glyphs.covers("abcd"));
    EXPECT_EQ(glyphs.ascii['b'].atlasX, b.atlasX);  // older glyphs stay where they were
    EXPECT_GT(glyphs.ascii['d'].atlasX, glyphs.ascii['c'].atlasX);
    for (const GlyphRecord& g : glyphs.ascii) {
        EXPECT_EQ(g.pendingRender, 0);
        EXPECT_EQ(g.dynamicFace, 0);
    }
}

TEST_F(DynamicAtlas, GrowingTallerKeepsOldPixelsAndShrinksOlderRectangles) {
    ASSERT_TRUE(add("."));
    const int32_t oldBottom = atlas.atlas().height;
    const GlyphRecord dot = glyphs.ascii['.'];
    std::vector<uint8_t> dotPixels;
    for (int32_t y = 0; y < oldBottom; ++y)
        for (int32_t x = 0; x < 2048; ++x) dotPixels.push_back(atlas.atlas().pixels[size_t(y * 2048 + x)]);

    ASSERT_TRUE(add("|"));
    const int32_t height = atlas.atlas().height;
    ASSERT_GT(height, oldBottom);
    const GlyphRecord& moved = glyphs.ascii['.'];
    EXPECT_FLOAT_EQ(moved.v, dot.v * float(oldBottom) / float(height));
    EXPECT_FLOAT_EQ(moved.h, dot.h * float(oldBottom) / float(height));
    EXPECT_FLOAT_EQ(moved.u, dot.u);
    EXPECT_EQ(atlas.atlas().pixels.size(), size_t(2048 * height));
    for (int32_t y = 0; y < oldBottom; ++y) {
        for (int32_t x = 0; x < glyphs.ascii['|'].atlasX - 1; ++x) {
            ASSERT_EQ(atlas.atlas().pixels[size_t(y * 2048 + x)], dotPixels[size_t(y * 2048 + x)]) << x << "," << y;
        }
    }
}

TEST_F(DynamicAtlas, FacesAreSearchedInOrderAndMissingCharactersStayAbsent) {
    test::TempFolder empty;
    File::setResourceRoot(empty.dir());
    faces.insert(faces.begin() + 1, &FontFace::acquire("absent.ttf", 20, 1.0f));
    EXPECT_TRUE(add("A日\u0E01"));  // Thai: in none of the faces
    EXPECT_EQ(glyphs.ascii['A'].face, 0);
    ASSERT_TRUE(glyphs.isPresent(0x65E5));
    EXPECT_EQ(glyphs.find(0x65E5)->face, 2);
    EXPECT_FALSE(glyphs.isPresent(0x0E01));
    EXPECT_FALSE(glyphs.covers("A\u0E01"));
    EXPECT_FALSE(add("\u0E01"));  // tried again, still nothing to add
}

TEST_F(DynamicAtlas, TheAtlasNeverGrowsPastTheMaximumTextureSize) {
    DynamicGlyphAtlas small(1, 128);
    std::string text;
    for (uint32_t c = 0x4E00; c < 0x4E00 + 200; ++c) datatext::appendUtf8(text, c);
    EXPECT_TRUE(small.addGlyphs(faces, glyphs, text, false, ascent));
    EXPECT_EQ(small.atlas().width, 128);
    EXPECT_LE(small.atlas().height, 128);
    EXPECT_TRUE(glyphs.isPresent(0x4E00));
    EXPECT_FALSE(glyphs.covers(text));
}

TEST_F(DynamicAtlas, RebuildingFromTheGlyphSetPlacesEveryGlyphAnew) {
    ASSERT_TRUE(add("Hello 日本"));
    ASSERT_TRUE(add("é"));
    EXPECT_EQ(DynamicGlyphAtlas::glyphSetText(glyphs), " Helo\u00E9\u65E5\u672C");

    DynamicGlyphAtlas larger(1, 4096);
    faces = {&FontFace::acquire("Arial.ttf", 40, 1.0f), &FontFace::acquire("asian.otf", 40, 1.0f)};
    ASSERT_TRUE(larger.rebuildFrom(faces, glyphs, glyphs, ascent));
    EXPECT_TRUE(glyphs.covers("Hello 日本é"));
    EXPECT_GT(larger.atlas().height, atlas.atlas().height);
    // Placed anew in code order: the space first.
    EXPECT_EQ(glyphs.ascii[' '].atlasX, 1);
    EXPECT_EQ(glyphs.ascii['H'].atlasX, 1 + glyphs.ascii[' '].pixelWidth + 2);
}

TEST_F(DynamicAtlas, RebuildingTheSameAtlasPacksFromItsCornerAgain) {
    ASSERT_TRUE(add("Hello"));
    const int32_t height = atlas.atlas().height;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(i % 2 ? add("Hello", true) : atlas.rebuildFrom(faces, glyphs, glyphs, ascent));
        // The first glyph is back in the corner and the atlas never grows.
        EXPECT_EQ(glyphs.ascii['H'].atlasX, 1);
        EXPECT_EQ(glyphs.ascii['H'].atlasY, 1);
        EXPECT_EQ(atlas.atlas().height, height);
        EXPECT_TRUE(glyphs.covers("Hello"));
    }
}

TEST_F(DynamicAtlas, AscentIsTheHighestBearingPlacedSoFar) {
    const auto bearing = [&](char c) { return glyphs.ascii[uint8_t(c)].bearingY; };
    ASSERT_TRUE(add("a"));
    EXPECT_FLOAT_EQ(ascent, bearing('a'));
    ASSERT_TRUE(add("A"));
    ASSERT_GT(bearing('A'), bearing('a'));
    EXPECT_FLOAT_EQ(ascent, bearing('A'));
    ASSERT_TRUE(add("_"));  // lower: the ascent stays
    EXPECT_FLOAT_EQ(ascent, bearing('A'));
}

TEST_F(DynamicAtlas, Utf8WalksStopAtTheEndAndSkipBadSequences) {
    struct Case {
        const char* name;
        std::string_view text;
        std::vector<uint32_t> added;
    } cases[] = {
        {"cut after a lead byte", "A\xE6", {'A'}},
        {"cut inside a sequence", "B\xE6\x97", {'B'}},
        {"cut four-byte sequence", "C\xF0\x9F\x98", {'C'}},
        {"stray continuation bytes", "\x80" "D\xBF", {'D'}},
        {"invalid lead bytes", "\xFF" "E\xF8", {'E'}},
        {"lead without its continuation", "\xC3" "F", {'F'}},
        {"whole characters", "G\xE6\x97\xA5", {'G', 0x65E5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontGlyphSet fresh;
        DynamicGlyphAtlas walk(1, 4096);
        const ExactText exact(c.text);
        EXPECT_TRUE(walk.addGlyphs(faces, fresh, exact.view(), false, ascent));
        int present = 0;
        fresh.forEachRecord([&](GlyphRecord& r) { present += r.present; });
        EXPECT_EQ(present, int(c.added.size()));
        for (uint32_t code : c.added) EXPECT_TRUE(fresh.isPresent(code)) << code;
        EXPECT_TRUE(fresh.covers(exact.view()));
        EXPECT_FALSE(walk.addGlyphs(faces, fresh, exact.view(), false, ascent));
    }
    FontGlyphSet none;
    const ExactText cut("\xE6\x97");
    EXPECT_TRUE(none.covers(cut.view()));  // no whole character in it
    const ExactText missing("x\xE6\x97\xA5");
    EXPECT_FALSE(none.covers(missing.view()));
}

}  // namespace
}  // namespace keld
