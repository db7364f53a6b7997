// Faces over real FreeType and the bundle fonts: raster scale and resolution,
// metrics and kerning in layout units, and what a missing or broken file does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "engine/core/os/Log.h"
#include "engine/resources/font/GlyphRaster.h"
#include "support/TestClock.h"

namespace keld {
namespace {

using test::BundleFontTest;

std::vector<std::string> logLines;
void captureLog(const std::string& line) { logLines.push_back(line); }

// A face of the same file opened by FreeType alone, at a given resolution.
struct BareFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    BareFace(const std::string& path, int pixelSize, unsigned dpi) {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
        EXPECT_EQ(FT_Set_Char_Size(face, pixelSize * 64, pixelSize * 64, dpi, dpi), 0);
    }
    ~BareFace() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_GlyphSlot render(uint32_t code) {
        EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_DEFAULT), 0);
        EXPECT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
        return face->glyph;
    }
};

TEST_F(BundleFontTest, AsianFaceRastersAtThreeQuartersAndMeasuresInLayoutUnits) {
    FontFace& face = FontFace::acquire("asian.otf", 24, 2.0f);
    ASSERT_TRUE(face.usable());
    EXPECT_FLOAT_EQ(face.rasterScale, 1.5f);
    EXPECT_EQ(unsigned(face.resolution), 244u);  // 163 × 1.5 = 244.5, truncated

    FontGlyphSet glyphs;
    const GlyphRecord* glyph = measureGlyph(face, 0x65E5, glyphs);  // 日
    ASSERT_NE(glyph, nullptr);
    BareFace bare(test::kBundleDir + "asian.otf", 24, 244);
    FT_GlyphSlot slot = bare.render(0x65E5);
    EXPECT_FLOAT_EQ(glyph->advance, float(slot->metrics.horiAdvance) / 64.0f / 1.5f);
    EXPECT_FLOAT_EQ(glyph->bearingY, float(slot->metrics.horiBearingY) / 64.0f / 1.5f);
    EXPECT_FLOAT_EQ(glyph->height, float(slot->metrics.height) / 64.0f / 1.5f);
    EXPECT_FLOAT_EQ(glyph->width, float(slot->bitmap.width) / 1.5f);
    EXPECT_EQ(glyph->pixelRows, int32_t(slot->bitmap.rows));

    // Other faces take the whole scale, capped at 4.
    EXPECT_FLOAT_EQ(FontFace::acquire("Arial.ttf", 24, 2.0f).rasterScale, 2.0f);
    EXPECT_FLOAT_EQ(FontFace::acquire("Arial.ttf", 24, 6.0f).rasterScale, 4.0f);
    EXPECT_FLOAT_EQ(FontFace::acquire("asian.otf", 24, 6.0f).rasterScale, 3.0f);
}

TEST_F(BundleFontTest, KerningIsFreeTypesPairInTwentiethsOfALayoutUnit) {
    FontFace& face = FontFace::acquire("cyrillic.ttf", 24, 2.0f);
    ASSERT_TRUE(face.usable());
    FontGlyphSet glyphs;
    BareFace bare(test::kBundleDir + "cyrillic.ttf", 24, 326);
    ASSERT_TRUE(FT_HAS_KERNING(bare.face));
    const GlyphRecord* a = measureGlyph(face, 'A', glyphs);
    ASSERT_NE(a, nullptr);
    bool someKerning = false;
    for (int i = 0; i < 96; ++i) {
        FT_Vector delta{};
        FT_Get_Kerning(bare.face, FT_Get_Char_Index(bare.face, 32 + i), FT_Get_Char_Index(bare.face, 'A'),
                       FT_KERNING_DEFAULT, &delta);
        EXPECT_EQ(a->kerning[i], int16_t(0.5f * (float(delta.x) / 64.0f) * 20.0f)) << "previous " << char(32 + i);
        someKerning |= delta.x != 0;
    }
    EXPECT_TRUE(someKerning);  // "TA", "VA", ... so the comparison means something
    EXPECT_LT(a->kerning['V' - 32], 0);
}

TEST_F(BundleFontTest, SizeChangesSetTheCharacterSizeAgain) {
    FontFace& small = FontFace::acquire("Arial.ttf", 12, 1.0f);
    FontGlyphSet glyphs;
    const float advance12 = measureGlyph(small, 'M', glyphs)->advance;
    FontFace& large = FontFace::acquire("Arial.ttf", 24, 1.0f);
    EXPECT_EQ(&small, &large);
    EXPECT_EQ(large.pixelSize, 24);
    EXPECT_NEAR(measureGlyph(large, 'M', glyphs)->advance, 2 * advance12, 1.0f);
}

struct BrokenBundle : BundleFontTest {
    void SetUp() override {
        BundleFontTest::SetUp();
        folder.write("broken.ttf", std::string(4000, 'x'));
        File::setResourceRoot(folder.dir());
        logLines.clear();
        setLogSink(captureLog);
    }
    void TearDown() override {
        setLogSink(nullptr);
        BundleFontTest::TearDown();
    }
    test::TempFolder folder;
};

TEST_F(BrokenBundle, AFailedFaceIsLoggedOnceAndTriedAgainAtMostOnceASecond) {
    for (const char* name : {"missing.ttf", "broken.ttf"}) {
        SCOPED_TRACE(name);
        FakeClockScope time;
        logLines.clear();
        FontFace& face = FontFace::acquire(name, 24, 1.0f);
        EXPECT_TRUE(face.failed());
        EXPECT_TRUE(face.opened);
        EXPECT_FALSE(face.usable());
        EXPECT_EQ(face.face, nullptr);
        EXPECT_EQ(face.library, nullptr);
        EXPECT_EQ(face.pixelSize, 0);  // never given a size
        EXPECT_EQ(face.openAttempts, 1);
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find(name), std::string::npos) << logLines[0];

        // Asked for again and again within the second: no further open.
        for (int i = 0; i < 100; ++i) {
            time.clock.advance(0.0099);
            EXPECT_EQ(&FontFace::acquire(name, 24, 1.0f), &face);
        }
        EXPECT_EQ(face.openAttempts, 1);
        // A second old, still failing: one more attempt, nothing more logged.
        time.clock.advance(0.01);
        FontFace::acquire(name, 24, 1.0f);
        FontFace::acquire(name, 24, 1.0f);
        EXPECT_EQ(face.openAttempts, 2);
        EXPECT_TRUE(face.failed());
        EXPECT_EQ(logLines.size(), 1u);

        // The good font arrives under the name: found at the first request a
        // second after the last attempt, and text measures again.
        folder.write(name, test::readBytes(test::kBundleDir + "Arial.ttf"));
        time.clock.advance(0.5);
        FontGlyphSet glyphs;
        EXPECT_EQ(measureGlyph(FontFace::acquire(name, 30, 2.0f), 'A', glyphs), nullptr);
        EXPECT_EQ(face.openAttempts, 2);
        time.clock.advance(0.5);
        FontFace& again = FontFace::acquire(name, 30, 2.0f);
        EXPECT_EQ(&again, &face);
        EXPECT_EQ(face.openAttempts, 3);
        EXPECT_EQ(again.error, 0);
        ASSERT_TRUE(again.usable());
        EXPECT_EQ(again.pixelSize, 30);
        const GlyphRecord* a = measureGlyph(again, 'A', glyphs);
        ASSERT_NE(a, nullptr);
        EXPECT_GT(a->advance, 0.0f);
        EXPECT_EQ(logLines.size(), 1u);
        // Opened, it is never opened again.
        time.clock.advance(5.0);
        FontFace::acquire(name, 30, 2.0f);
        EXPECT_EQ(face.openAttempts, 3);
    }
}

// A face that failed under one resource root is tried again at once under
// another (a bundle swapped in, as a test's fixture does).
TEST_F(BrokenBundle, AFailedFaceIsTriedAgainAtOnceUnderAnotherResourceRoot) {
    FakeClockScope time;
    FontFace& face = FontFace::acquire("Arial.ttf", 24, 1.0f);
    ASSERT_TRUE(face.failed()) << "the broken bundle has no Arial.ttf";
    FontFace::acquire("Arial.ttf", 24, 1.0f);
    EXPECT_EQ(face.openAttempts, 1);
    File::setResourceRoot(test::kBundleDir);
    EXPECT_TRUE(FontFace::acquire("Arial.ttf", 24, 1.0f).usable());
    EXPECT_EQ(face.openAttempts, 2);
    EXPECT_EQ(logLines.size(), 1u);
}

TEST_F(BundleFontTest, ClearingTheCacheOpensFacesAfresh) {
    FontFace* first = &FontFace::acquire("Arial.ttf", 24, 1.0f);
    EXPECT_TRUE(first->usable());
    FontFace::clearCache();
    FontFace& second = FontFace::acquire("Arial.ttf", 24, 1.0f);
    EXPECT_TRUE(second.usable());
    EXPECT_EQ(second.pixelSize, 24);
}

}  // namespace
}  // namespace keld
