// Dynamic "dyn_" fonts on the recording back end: texts growing the atlas
// and its texture, sizes sharing the largest one's atlas, face lists, the
// coverage test and the preloading of the text styles' fonts.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "FontResourceSupport.h"
#include "engine/resources/font/DynamicGlyphAtlas.h"

namespace keld::testing {
namespace {

using DynamicFontTest = FontResourceTest;

constexpr std::string_view kDyn = "dyn_Arial.ttf";

TEST_F(DynamicFontTest, PresentTextKeepsTheTextureAndANewCharacterMakesItAgain) {
    FontData::ensureGlyphs(kDyn, 20, "abc");
    FontData* font = FontData::find(kDyn, 20);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->loaded && font->ownsAtlas && font->persistent);
    KdTexture* texture = font->atlasTexture();
    ASSERT_TRUE(texture->isReady());
    EXPECT_EQ(texture->format, 2);
    EXPECT_EQ(uploadedPixels(texture), font->dynamicAtlas()->atlas().pixels);

    recordingLog().clear();
    EXPECT_FALSE(font->addGlyphs("cab", false));
    FontData::ensureGlyphs(kDyn, 20, "bca");
    EXPECT_EQ(font->atlasTexture(), texture);
    EXPECT_EQ(recordingLog().count(RecOp::FactoryTexture), 0u);

    const size_t pending = graphics().pendingReleases();
    RecordingFontUser user;
    font->addUser(&user);
    EXPECT_TRUE(font->addGlyphs("abcd", false));
    EXPECT_NE(font->atlasTexture(), texture);
    EXPECT_EQ(font->textureSet()->textureIds[0], font->atlasTexture()->registryId);
    EXPECT_EQ(graphics().pendingReleases(), pending + 2);  // the old texture and set
    EXPECT_EQ(user.ready, 1);
    EXPECT_EQ(uploadedPixels(font->atlasTexture()), font->dynamicAtlas()->atlas().pixels);
    font->removeUser(&user);
}

TEST_F(DynamicFontTest, GrowingTallerScalesTheOlderRectangles) {
    FontData::ensureGlyphs(kDyn, 40, "a");
    FontData* font = FontData::find(kDyn, 40);
    const GlyphRecord before = font->glyphs->ascii['a'];
    const int32_t oldHeight = font->atlasHeight;
    // Enough wide glyphs for a second row.
    FontData::ensureGlyphs(kDyn, 40, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WWWWMMMM@@@@");
    const int32_t newHeight = font->atlasHeight;
    ASSERT_GT(newHeight, oldHeight);
    EXPECT_EQ(font->atlasTexture()->height, newHeight);
    const GlyphRecord& after = font->glyphs->ascii['a'];
    EXPECT_EQ(after.atlasY, before.atlasY);
    EXPECT_NEAR(after.v, before.v * float(oldHeight) / float(newHeight), 1e-6);
    EXPECT_NEAR(after.h, before.h * float(oldHeight) / float(newHeight), 1e-6);
}

TEST_F(DynamicFontTest, ALargerSizeTakesEveryGlyphAndTheSmallerDrawsFromIt) {
    FontData::ensureGlyphs(kDyn, 20, "abc");
    FontData* small = FontData::find(kDyn, 20);
    FontData::ensureGlyphs(kDyn, 30, "xyz");
    FontData* large = FontData::find(kDyn, 30);
    ASSERT_TRUE(small && large);
    EXPECT_TRUE(large->ownsAtlas);
    EXPECT_EQ(small->atlasOwner(), large);
    EXPECT_FLOAT_EQ(small->scale, 20.0f / 30.0f);
    EXPECT_EQ(small->dynamicAtlas(), nullptr);
    EXPECT_EQ(small->textureSet(), large->textureSet());
    EXPECT_TRUE(FontData::canDraw(kDyn, "abcxyz"));
    // The glyphs were measured again at 30.
    EXPECT_EQ(uploadedPixels(large->atlasTexture()), large->dynamicAtlas()->atlas().pixels);
    const GlyphRecord& a = large->glyphs->ascii['a'];
    EXPECT_LT(a.atlasY + a.pixelRows, large->atlasHeight);
    EXPECT_GT(a.pixelRows, 0);
}

TEST_F(DynamicFontTest, ASmallerSizeSharesAtOnceAndItsTextGoesToTheLargerAtlas) {
    FontData::ensureGlyphs(kDyn, 30, "abc");
    FontData* large = FontData::find(kDyn, 30);
    recordingLog().clear();
    FontData::ensureGlyphs(kDyn, 20, "abc");
    FontData* small = FontData::find(kDyn, 20);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->atlasOwner(), large);
    EXPECT_EQ(recordingLog().count(RecOp::FactoryTexture), 0u);
    EXPECT_EQ(small->dynamicAtlas(), nullptr);

    RecordingFontUser user;
    small->addUser(&user);
    KdTexture* before = large->atlasTexture();
    FontData::ensureGlyphs(kDyn, 20, "q");
    EXPECT_NE(large->atlasTexture(), before);
    EXPECT_TRUE(large->glyphs->isPresent('q'));
    EXPECT_EQ(small->atlasTexture(), large->atlasTexture());
    EXPECT_EQ(user.ready, 1);  // the smaller size shared the new atlas again
    small->removeUser(&user);
}

TEST_F(DynamicFontTest, FallbackFacesSupplyWhatTheFontLacks) {
    // No face list: the base font, then "asian.otf" and "cyrillic.ttf".
    FontData::ensureGlyphs(kDyn, 24, "A日Ж");
    FontData* font = FontData::find(kDyn, 24);
    const FontGlyphSet& glyphs = *font->glyphs;
    EXPECT_EQ(glyphs.ascii['A'].face, 0);
    EXPECT_EQ(glyphs.find(0x65E5)->face, 1);
    EXPECT_TRUE(glyphs.isPresent(0x416));
    EXPECT_EQ(faceLists().at("dyn_Arial.ttf"), (std::vector<std::string>{"Arial.ttf", "asian.otf", "cyrillic.ttf"}));
    // A character no face has stays absent and is tried again.
    FontData::ensureGlyphs(kDyn, 24, "\xCD\xB8");  // U+0378, unassigned
    EXPECT_FALSE(FontData::canDraw(kDyn, "\xCD\xB8"));
}

TEST_F(DynamicFontTest, FaceListsNeverRepeatAFace) {
    FontData::addFaceList("dyn_x.ttf", "x.ttf", "asian.otf", "cyrillic.ttf");
    FontData::addFaceList("dyn_x.ttf", "x.ttf", "asian.otf", "");
    FontData::addFaceList("dyn_x.ttf", "y.ttf", "", "cyrillic.ttf");
    EXPECT_EQ(faceLists().at("dyn_x.ttf"),
              (std::vector<std::string>{"x.ttf", "asian.otf", "cyrillic.ttf", "y.ttf"}));
    EXPECT_EQ(faceNamesFor("plain.ttf"), nullptr);
}

TEST_F(DynamicFontTest, CanDrawNeedsALoadedSize) {
    EXPECT_FALSE(FontData::canDraw("Arial.ttf", ""));
    FontData::acquireOutline("Arial.ttf", 24);
    struct Case {
        std::string_view text;
        bool drawable;
    };
    const Case cases[] = {
        {"", true},
        {"Hello", true},
        {"caf\xC3\xA9", false},      // é is not in the language's characters
        {"ab\xE6\x97", true},        // a cut-short sequence ends the text
        {"a\x80\xBF" "b", true},     // stray continuation bytes are skipped
    };
    for (const Case& c : cases) {
        // The text in a block of its own size, so a walk past the end is caught.
        std::unique_ptr<char[]> exact(new char[c.text.size() + 1]);
        std::copy(c.text.begin(), c.text.end(), exact.get());
        EXPECT_EQ(FontData::canDraw("Arial.ttf", std::string_view(exact.get(), c.text.size())), c.drawable)
            << c.text;
    }
}

TEST_F(DynamicFontTest, StyleFontsBuildOnceAtTheLargestSize) {
    setStyleFontProvider([] {
        return std::vector<StyleFontSizes>{{"Arial.ttf", {24, 18}}, {"Arial.ttf", {36, 24}}, {"sheet.png", {20}},
                                           {"", {12}}};
    });
    recordingLog().clear();
    FontData::preloadStyleFonts("asian.otf", "cyrillic.ttf");
    FontData* f36 = FontData::find("Arial.ttf", 36);
    FontData* f24 = FontData::find("Arial.ttf", 24);
    FontData* f18 = FontData::find("Arial.ttf", 18);
    ASSERT_TRUE(f36 && f24 && f18);
    EXPECT_EQ(recordingLog().count(RecOp::TextureUpload), 1u);
    EXPECT_TRUE(f36->ownsAtlas && f36->persistent);
    EXPECT_EQ(f24->atlasOwner(), f36);
    EXPECT_EQ(f18->atlasOwner(), f36);
    EXPECT_FLOAT_EQ(f24->scale, 24.0f / 36.0f);
    EXPECT_FLOAT_EQ(f18->scale, 0.5f);
    EXPECT_EQ(FontData::find("sheet.png", 20), nullptr);
    EXPECT_EQ(faceLists().at("dyn_Arial.ttf"), (std::vector<std::string>{"Arial.ttf", "asian.otf", "cyrillic.ttf"}));

    // Again: nothing built, no face list grows.
    FontData::preloadStyleFonts("asian.otf", "cyrillic.ttf");
    EXPECT_EQ(recordingLog().count(RecOp::TextureUpload), 1u);
    EXPECT_EQ(faceLists().at("dyn_Arial.ttf").size(), 3u);
}

TEST_F(DynamicFontTest, ADynamicNameAcquiredAsAnOutlineFontBuildsStaticallyAndGrowsLater) {
    languageCharacters().addUtf8("é");
    FontData* font = FontData::acquireOutline(kDyn, 24);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->dynamicAtlas(), nullptr);
    EXPECT_TRUE(FontData::canDraw(kDyn, "é"));
    // Glyphs it lacks: it becomes dynamic, keeping what it had.
    FontData::ensureGlyphs(kDyn, 24, "日");
    ASSERT_NE(font->dynamicAtlas(), nullptr);
    EXPECT_TRUE(FontData::canDraw(kDyn, "Aé日"));
}

TEST_F(DynamicFontTest, GpuReleaseKeepsThePixelsAndRestoreRebuildsThem) {
    FontData::ensureGlyphs(kDyn, 20, "abc日");
    FontData::ensureGlyphs(kDyn, 30, "xyz");
    FontData* small = FontData::find(kDyn, 20);
    FontData* large = FontData::find(kDyn, 30);
    RecordingFontUser user;
    small->addUser(&user);

    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_GPU_RESOURCES);
    EXPECT_EQ(large->textureSet(), nullptr);
    EXPECT_FALSE(small->textureReady());
    EXPECT_TRUE(large->ownsAtlas);
    EXPECT_EQ(user.released, 1);

    GlobalEvents::dispatchEvent(GlobalEventIds::RESTORE_GPU_RESOURCES);
    ASSERT_TRUE(large->textureReady());
    EXPECT_EQ(small->atlasTexture(), large->atlasTexture());
    EXPECT_TRUE(FontData::canDraw(kDyn, "abcxyz日"));
    EXPECT_EQ(uploadedPixels(large->atlasTexture()), large->dynamicAtlas()->atlas().pixels);
    EXPECT_GE(user.ready, 1);
    small->removeUser(&user);

    // A static "dyn_" atlas is built statically again.
    FontData* built = FontData::acquireOutline("dyn_cyrillic.ttf", 24);
    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_GPU_RESOURCES);
    EXPECT_FALSE(built->textureReady());
    GlobalEvents::dispatchEvent(GlobalEventIds::RESTORE_GPU_RESOURCES);
    EXPECT_TRUE(built->textureReady());
    EXPECT_EQ(built->dynamicAtlas(), nullptr);
}

TEST_F(DynamicFontTest, BadRequestsDoNothing) {
    FontData::ensureGlyphs("Arial.ttf", 20, "abc");  // not a dynamic name
    FontData::ensureGlyphs(kDyn, 0, "abc");
    FontData::ensureGlyphs("dyn_", 20, "abc");
    EXPECT_TRUE(fontTable().empty());
}

}  // namespace
}  // namespace keld::testing
