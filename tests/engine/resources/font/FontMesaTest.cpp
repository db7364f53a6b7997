// Font atlases on Mesa: a static atlas built with FreeType from a bundle font
// and a dynamic one grown by texts, uploaded as alpha textures by the GL back
// end and drawn back, equal to the pixels built on the CPU.

#include <gtest/gtest.h>

#include "FontResourceSupport.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/resources/font/DynamicGlyphAtlas.h"
#include "engine/resources/font/GlyphPacker.h"
#include "engine/resources/font/StaticGlyphAtlas.h"

namespace keld::testing {
namespace {

class FontMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        FontFace::clearCache();
        File::setResourceRoot(kFontBundleDir);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().clear();
        languageCharacters().addAscii();
        languageCharacters().addUtf8("éüß€");
    }
    void releaseResources() override { GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES); }
    void afterGraphics() override {
        faceLists().clear();
        FontData::setScreenPixelScale(0.0f);
        languageCharacters().clear();
        FontFace::clearCache();
        File::setResourceRoot("");
    }

    // An alpha texture of these coverage values, as drawn: where RG textures
    // exist (ES 3, and ES 2 with them) it is kept in red, so the coverage
    // comes back in red there.
    Bytes asDrawn(const Bytes& coverage) const {
        Bytes rgba;
        for (const uint8_t value : coverage) {
            if (graphicsCapabilities.hasRgTextures) {
                rgba.insert(rgba.end(), {value, 0, 0, 255});
            } else {
                rgba.insert(rgba.end(), {0, 0, 0, value});
            }
        }
        return rgba;
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, FontMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(FontMesaTest, AStaticAtlasIsDrawnAsTheCpuBuiltOne) {
    FontData* font = FontData::acquireOutline("Arial.ttf", 24);
    ASSERT_NE(font, nullptr);
    KdTexture* texture = font->atlasTexture();
    ASSERT_TRUE(texture && texture->isReady());
    ASSERT_EQ(texture->width, font->atlasWidth);
    ASSERT_EQ(texture->height, font->atlasHeight);

    FontFace::clearCache();
    FontFace* faces[] = {&FontFace::acquire("Arial.ttf", 24, 1.0f)};
    FontGlyphSet glyphs;
    AtlasBitmap pixels;
    float ascent = 0;
    ASSERT_TRUE(buildStaticAtlas(faces, languageCharacters(), glyphs,
                                 {atlasMargin(1.0f), graphicsDriver()->maxTextureSize}, ascent, pixels));
    ASSERT_EQ(pixels.width, font->atlasWidth);
    ASSERT_EQ(pixels.height, font->atlasHeight);
    expectNear(asDrawn(pixels.pixels), sampled(*texture), 0);
    font->release();
}

TEST_P(FontMesaTest, ADynamicAtlasIsDrawnAsItsKeptPixelsAfterGrowing) {
    const std::string name = "dyn_Arial.ttf";
    FontData::ensureGlyphs(name, 24, "Keld");
    FontData* font = FontData::find(name, 24);
    ASSERT_NE(font, nullptr);
    KdTexture* first = font->atlasTexture();
    ASSERT_TRUE(first && first->isReady());
    // New characters, some from the fallback faces, make the texture again.
    FontData::ensureGlyphs(name, 24, "Skarnveld Грифон 城");
    KdTexture* grown = font->atlasTexture();
    ASSERT_NE(grown, first);
    ASSERT_TRUE(grown->isReady());
    ASSERT_TRUE(FontData::canDraw(name, "Грифон 城"));
    const AtlasBitmap& pixels = font->dynamicAtlas()->atlas();
    ASSERT_EQ(grown->width, pixels.width);
    ASSERT_EQ(grown->height, pixels.height);
    expectNear(asDrawn(pixels.pixels), sampled(*grown), 0);
}

}  // namespace
}  // namespace keld::testing
