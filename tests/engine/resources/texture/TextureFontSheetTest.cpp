// Bitmap fonts take their sheets from the texture registry: one use of the
// texture per loaded font, given back when the font unloads, and a texture
// the registry deletes is forgotten by the font.
#include "TextureTestSupport.h"

#include "engine/graphics/objects/TextureSet.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontSheet.h"

namespace keld::testing {
namespace {

class TextureFontSheetTest : public TextureTest {
protected:
    void TearDown() override {
        // Fonts go before the textures they hold.
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        TextureTest::TearDown();
    }
};

TEST_F(TextureFontSheetTest, BitmapFontsDrawFromTheRegistrysTexture) {
    // Padded to 288 x 256: a cell is 32 x 32 of the padded size.
    useBundle({{"digits.png", pngFile(280, 250)}});
    FontData* font = FontData::acquireBitmap("digits.png", 8, 9);
    ASSERT_NE(font, nullptr);
    TextureData* sheet = TextureData::find("digits");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->useCount, 1);
    EXPECT_TRUE(font->loaded);
    EXPECT_EQ(font->texture(), sheet->texture());
    EXPECT_EQ(font->sheet()->sheetObject(), sheet);
    ASSERT_NE(font->textureSet(), nullptr);
    EXPECT_EQ(font->textureSet()->textureIds[0], sheet->texture()->registryId);
    EXPECT_EQ(font->atlasWidth, 288);
    EXPECT_EQ(font->atlasHeight, 256);
    const GlyphRecord& question = font->glyphs->ascii['?'];  // cell 64: column 1, row 7
    EXPECT_FLOAT_EQ(question.u, 32.0f / 288.0f);
    EXPECT_FLOAT_EQ(question.v, 0.125f);
    EXPECT_FLOAT_EQ(question.w, 32.0f / 288.0f);
    EXPECT_FLOAT_EQ(question.h, -0.125f);

    // The last use of the font gives the texture's use back, which unloads it.
    font->release();
    EXPECT_EQ(sheet->useCount, 0);
    EXPECT_FALSE(sheet->isReady());
    EXPECT_FALSE(sheet->loaded);
    EXPECT_EQ(FontData::acquireBitmap("digits.png", 8, 9), font);
    EXPECT_EQ(TextureData::find("digits"), sheet);
    EXPECT_EQ(sheet->useCount, 1);
    EXPECT_TRUE(sheet->isReady());
    EXPECT_TRUE(font->textureReady());
}

TEST_F(TextureFontSheetTest, ATextureTheRegistryDeletesIsForgottenAndTakenAnew) {
    useBundle({{"digits.png", pngFile(64, 64)}});
    FontData* font = FontData::acquireBitmap("digits.png", 8, 9);
    ASSERT_NE(font, nullptr);
    GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
    EXPECT_EQ(font->sheet(), nullptr);
    EXPECT_FALSE(font->textureReady());

    // Still in the table: the next acquire loads it from a new texture.
    EXPECT_EQ(FontData::acquireBitmap("digits.png", 8, 9), font);
    TextureData* sheet = TextureData::find("digits");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(font->texture(), sheet->texture());
    EXPECT_EQ(sheet->useCount, 1);
    EXPECT_TRUE(font->textureReady());
}

TEST_F(TextureFontSheetTest, GpuReleaseAndRestoreKeepTheSheetsUsesPaired) {
    useBundle({{"digits.png", pngFile(64, 64)}});
    FontData* font = FontData::acquireBitmap("digits.png", 8, 9);
    ASSERT_NE(font, nullptr);
    font->setPersistent();
    TextureData* sheet = TextureData::find("digits");
    ASSERT_NE(sheet, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GlobalEvents::dispatchEvent(GlobalEvents::RELEASE_GPU_RESOURCES);
        EXPECT_FALSE(sheet->isReady());
        EXPECT_EQ(sheet->useCount, 0);
        GlobalEvents::dispatchEvent(GlobalEvents::RESTORE_GPU_RESOURCES);
        EXPECT_TRUE(font->textureReady());
        EXPECT_EQ(font->texture(), sheet->texture());
        EXPECT_EQ(sheet->useCount, 1);
    }
}

TEST_F(TextureFontSheetTest, ASheetThatCannotLoadFailsTheFontAndRegistersNothing) {
    useBundle({{"grey.png", greyAlphaPngFile(16, 16)}});
    EXPECT_EQ(FontData::acquireBitmap("missing.png", 8, 9), nullptr);
    EXPECT_EQ(FontData::acquireBitmap("grey.png", 8, 9), nullptr);
    EXPECT_EQ(TextureData::find("missing"), nullptr);
    EXPECT_EQ(TextureData::find("grey"), nullptr);
    EXPECT_EQ(FontData::find("grey.png", 0), nullptr);
}

}  // namespace
}  // namespace keld::testing
