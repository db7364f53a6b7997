// Faces over real FreeType and the bundle fonts: raster scale and resolution,
// metrics and kerning in layout units, and what a missing or broken file does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "engine/core/os/Log.h"
#include "engine/resources/font/GlyphRaster.h"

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

TEST_F(BrokenBundle, FailedFacesKeepTheirErrorAreLoggedOnceAndNeverRetried) {
    for (const char* name : {"missing.ttf", "broken.ttf"}) {
        SCOPED_TRACE(name);
        logLines.clear();
        FontFace& face = FontFace::acquire(name, 24, 1.0f);
        EXPECT_TRUE(face.failed());
        EXPECT_TRUE(face.opened);
        EXPECT_FALSE(face.usable());
        EXPECT_EQ(face.face, nullptr);
        EXPECT_EQ(face.library, nullptr);
        EXPECT_EQ(face.pixelSize, 0);  // never given a size
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find(name), std::string::npos) << logLines[0];

        // Put a good font under the name: the failed face is not opened again.
        folder.write(name, test::readBytes(test::kBundleDir + "Arial.ttf"));
        FontFace& again = FontFace::acquire(name, 30, 2.0f);
        EXPECT_EQ(&again, &face);
        EXPECT_TRUE(again.failed());
        EXPECT_EQ(again.pixelSize, 0);
        FontGlyphSet glyphs;
        EXPECT_EQ(measureGlyph(again, 'A', glyphs), nullptr);
        EXPECT_FALSE(glyphs.ascii['A'].present);
        EXPECT_EQ(logLines.size(), 1u);
    }
    EXPECT_EQ(FontFace::acquire("missing.ttf", 24, 1.0f).error, FT_Err_Cannot_Open_Resource);
    EXPECT_NE(FontFace::acquire("broken.ttf", 24, 1.0f).error, 0);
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
