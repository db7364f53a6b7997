// Fonts as resources on the recording back end: the table, sizes sharing one
// atlas, uses and releases, bitmap sheets, the atlas upload, failed faces,
// fonts kept aside while in use, and the GPU release and restore events.
#include <gtest/gtest.h>

#include "FontResourceSupport.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/os/Log.h"
#include "engine/resources/font/GlyphLayout.h"
#include "engine/resources/font/GlyphPacker.h"
#include "engine/resources/font/StaticGlyphAtlas.h"
#include "engine/files/FileTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestClock.h"

namespace keld::testing {
namespace {

using FontTableTest = FontResourceTest;

TEST_F(FontTableTest, BadRequestsGiveNullAndLeaveTheTableAlone) {
    struct Case {
        const char* name;
        int32_t size;
    };
    const Case cases[] = {{"", 24}, {"Arial.ttf", 0}, {"Arial.ttf", -3}, {"", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(FontData::acquireOutline(c.name, c.size), nullptr) << c.name << " " << c.size;
        EXPECT_EQ(FontData::preload(c.name, c.size, languageCharacters()), nullptr);
    }
    EXPECT_EQ(FontData::acquireBitmap("", 8, 9), nullptr);
    // An outline name is never a bitmap font, a bitmap name never an outline one.
    EXPECT_EQ(FontData::acquireBitmap("Arial.ttf", 8, 9), nullptr);
    EXPECT_EQ(FontData::acquireOutline("sheet.png", 24), nullptr);
    EXPECT_TRUE(fontTable().empty());
}

TEST_F(FontTableTest, FindTakesSizeZeroForNamesThatAreNotOutlineFonts) {
    // Records entered by hand: find is only a look-up.
    FontRecord& png = fontRecordFor("x.png");
    png.sizes[0] = new FontData("x.png", 8, 9, png.glyphs.get(), &png);
    FontRecord& ttf = fontRecordFor("x.TTF");
    ttf.sizes[24] = new FontData("x.TTF", 24, ttf.glyphs.get(), &ttf.characters, &ttf);
    EXPECT_EQ(FontData::find("x.png", 24), png.sizes[0]);
    EXPECT_EQ(FontData::find("x.TTF", 24), ttf.sizes[24]);
    EXPECT_EQ(FontData::find("x.TTF", 0), nullptr);
    EXPECT_EQ(FontData::find("x.ttf", 24), nullptr);  // names are compared as they are
    EXPECT_EQ(FontData::find("y.png", 0), nullptr);
}

TEST_F(FontTableTest, TheLargerSizeOwnsTheAtlasAndTheSmallerDrawsFromIt) {
    RecordingFontUser user;
    FontData* small = FontData::acquireOutline("Arial.ttf", 24);
    ASSERT_NE(small, nullptr);
    small->addUser(&user);
    EXPECT_TRUE(small->ownsAtlas);
    EXPECT_TRUE(small->textureReady());
    const float advance24 = small->glyphs->ascii['A'].advance;

    FontData* large = FontData::acquireOutline("Arial.ttf", 48);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(small->atlasOwner(), large);
    EXPECT_FALSE(small->ownsAtlas);
    EXPECT_FLOAT_EQ(small->scale, 0.5f);
    EXPECT_EQ(small->atlasTexture(), large->atlasTexture());
    EXPECT_EQ(small->textureSet(), large->textureSet());
    EXPECT_EQ(small->atlasWidth, 0);
    EXPECT_FLOAT_EQ(small->ascent, large->ascent * 0.5f);
    // Its own use and the smaller size's.
    EXPECT_EQ(large->useCount, 2);
    EXPECT_EQ(small->glyphs, large->glyphs);
    // The shared records hold the owner's metrics.
    EXPECT_NEAR(large->glyphs->ascii['A'].advance, 2 * advance24, 1.0f);
    EXPECT_GE(user.ready, 1);
    // The small font's own atlas went to the deferred release.
    EXPECT_GE(graphics().pendingReleases(), 2u);

    // Releasing the small font gives back its use, not its owner's.
    small->removeUser(&user);
    small->release();
    EXPECT_EQ(large->useCount, 1);
    EXPECT_TRUE(large->textureReady());
}

TEST_F(FontTableTest, SharingTheSameOwnerAgainNeverUnloadsIt) {
    FontData* large = FontData::acquireOutline("Arial.ttf", 40);
    FontData* small = FontData::acquireOutline("Arial.ttf", 20);
    large->release();  // only the small font's use holds it now
    recordingLog().clear();
    small->shareAtlas(large);
    EXPECT_EQ(large->useCount, 1);
    EXPECT_TRUE(large->textureReady());
    EXPECT_EQ(recordingLog().count(RecOp::TextureUpload), 0u);
}

TEST_F(FontTableTest, ReleaseUnloadsOnlyAtTheLastUseOfAFontThatIsNotPersistent) {
    RecordingFontUser user;
    FontData* font = FontData::acquireOutline("Arial.ttf", 20);
    ASSERT_NE(font, nullptr);
    static int unloadedEvents = 0;
    unloadedEvents = 0;
    font->addEventListener(FontData::UNLOADED, FunctionFunctor<>(+[] { ++unloadedEvents; }));
    font->addUser(&user);
    EXPECT_EQ(FontData::acquireOutline("Arial.ttf", 20), font);
    EXPECT_EQ(font->useCount, 2);
    font->release();
    EXPECT_TRUE(font->loaded);
    EXPECT_TRUE(font->textureReady());
    font->release();
    EXPECT_FALSE(font->loaded);
    EXPECT_FALSE(font->textureReady());
    EXPECT_EQ(user.released, 1);
    EXPECT_EQ(font->textureSet(), nullptr);
    EXPECT_EQ(font->atlasTexture(), KdTexture::defaultTexture());
    EXPECT_EQ(unloadedEvents, 1);
    // Another release at 0 changes nothing; acquiring loads it again.
    font->release();
    EXPECT_EQ(font->useCount, 0);
    EXPECT_EQ(FontData::acquireOutline("Arial.ttf", 20), font);
    EXPECT_TRUE(font->textureReady());
    EXPECT_EQ(user.ready, 1);

    FontData* kept = FontData::acquireOutline("cyrillic.ttf", 30);
    kept->setPersistent();
    kept->release();
    EXPECT_TRUE(kept->loaded);
    EXPECT_TRUE(kept->textureReady());
    font->removeUser(&user);
}

TEST_F(FontTableTest, TheAtlasIsUploadedAsOneAlphaLevelOfTheBuiltPixels) {
    languageCharacters().addUtf8("éüß");
    recordingLog().clear();
    FontData* font = FontData::acquireOutline("Arial.ttf", 24);
    ASSERT_NE(font, nullptr);
    KdTexture* texture = font->atlasTexture();
    ASSERT_NE(texture, KdTexture::defaultTexture());
    EXPECT_EQ(texture->format, 2);
    EXPECT_EQ(texture->levels, 1);
    EXPECT_EQ(texture->kind, KdTexture::kKind2D);
    EXPECT_EQ(texture->filterMode, KdTexture::kFilterLinear);
    EXPECT_EQ(texture->wrapMode, KdTexture::kWrapClamp);
    EXPECT_EQ(texture->width, 2048);
    EXPECT_EQ(texture->width, font->atlasWidth);
    EXPECT_EQ(texture->height, font->atlasHeight);
    EXPECT_EQ(font->textureSet()->textureIds[0], texture->registryId);
    EXPECT_EQ(recordingLog().count(RecOp::TextureUpload), 1u);

    // The same characters built on the CPU alone give the same bytes.
    FontFace::clearCache();
    FontFace* faces[] = {&FontFace::acquire("Arial.ttf", 24, 1.0f)};
    FontGlyphSet glyphs;
    AtlasBitmap pixels;
    float ascent = 0;
    ASSERT_TRUE(buildStaticAtlas(faces, languageCharacters(), glyphs, {atlasMargin(1.0f), 4096}, ascent, pixels));
    EXPECT_EQ(uploadedPixels(texture), pixels.pixels);
    EXPECT_TRUE(font->glyphs->isPresent(0xE9));
    EXPECT_FLOAT_EQ(font->glyphs->find(0xE9)->u, glyphs.find(0xE9)->u);
}

TEST_F(FontTableTest, AtlasesStayWithinTheDriversMaximumTextureSize) {
    graphicsDriver()->maxTextureSize = 256;
    for (uint32_t c = 0x400; c < 0x500; ++c) languageCharacters().add(c);
    FontData* font = FontData::acquireOutline("cyrillic.ttf", 8);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->atlasTexture()->width, 256);
    EXPECT_LE(font->atlasTexture()->height, 256);
    // What did not fit stays absent; what did is drawn.
    EXPECT_TRUE(font->glyphs->isPresent('A'));
    EXPECT_FALSE(FontData::canDraw("cyrillic.ttf", "\xD3\xBF"));  // U+04FF
}

// --- Bitmap fonts ---------------------------------------------------------------

TEST_F(FontTableTest, BitmapFontsMapTheirGridOntoTheSheet) {
    TestSheet& sheet = addSheet("digits.png", 288, 256, 288, 256);
    FontData* font = FontData::acquireBitmap("digits.png", 8, 9);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(FontData::find("digits.png", 24), font);
    EXPECT_EQ(font->useCount, 1);
    EXPECT_EQ(sheet.uses, 1);
    EXPECT_TRUE(font->textureReady());
    EXPECT_EQ(font->texture(), sheet.texture());
    EXPECT_EQ(font->textureSet()->textureIds[0], sheet.texture()->registryId);
    EXPECT_EQ(font->atlasWidth, 288);
    EXPECT_FLOAT_EQ(font->lowercaseWidth, 0.35f);
    EXPECT_FLOAT_EQ(font->uppercaseWidth, 0.5f);
    EXPECT_FLOAT_EQ(font->otherWidth, 0.5f);
    EXPECT_TRUE(fontTable().at("digits.png")->characters.contains(' '));
    EXPECT_FALSE(fontTable().at("digits.png")->characters.contains('A'));

    const FontGlyphSet& glyphs = *font->glyphs;
    const GlyphRecord& question = glyphs.ascii['?'];  // cell 64: column 1, row 7
    EXPECT_FLOAT_EQ(question.u, 32.0f / 288.0f);
    EXPECT_FLOAT_EQ(question.v, 0.125f);
    EXPECT_FLOAT_EQ(question.w, 32.0f / 288.0f);
    EXPECT_FLOAT_EQ(question.h, -0.125f);
    EXPECT_TRUE(question.present);
    const GlyphRecord& a = glyphs.ascii['A'];  // cell 0
    EXPECT_FLOAT_EQ(a.u, 0.0f);
    EXPECT_FLOAT_EQ(a.v, 1.0f);
    const GlyphRecord& hash = glyphs.ascii['#'];  // no cell: an empty rectangle
    EXPECT_FALSE(hash.present);
    EXPECT_EQ(hash.u + hash.v + hash.w + hash.h, 0.0f);
    EXPECT_TRUE(glyphs.ascii[' '].present);

    EXPECT_FLOAT_EQ(glyphs.ascii['W'].widthFactor, 0.75f);
    EXPECT_FLOAT_EQ(glyphs.ascii['w'].widthFactor, -1.0f);
    EXPECT_FLOAT_EQ(bitmapWidthFactor(glyphs.ascii['w'], 'w', font->lowercaseWidth, font->uppercaseWidth,
                                      font->otherWidth),
                    0.35f);
    EXPECT_FLOAT_EQ(glyphs.ascii['.'].widthFactor, 0.2f);
}

TEST_F(FontTableTest, ABitmapFontGivesItsSheetBackAndTakesItAgain) {
    TestSheet& sheet = addSheet("big.png", 512, 512, 400, 300);
    FontData* font = FontData::acquireBitmap("big.png", 8, 9);
    ASSERT_NE(font, nullptr);
    // A cell spans the texture's width / columns of the picture's width.
    EXPECT_FLOAT_EQ(font->glyphs->ascii['B'].u, (512.0f / 9.0f) / 400.0f);
    font->release();
    EXPECT_EQ(sheet.uses, 0);
    EXPECT_EQ(font->textureSet(), nullptr);
    const size_t setsBefore = TextureSet::registry().liveCount();
    EXPECT_EQ(FontData::acquireBitmap("big.png", 8, 9), font);
    EXPECT_EQ(sheet.uses, 1);
    EXPECT_TRUE(font->textureReady());
    ASSERT_NE(font->textureSet(), nullptr);
    EXPECT_EQ(font->textureSet()->textureIds[0], sheet.texture()->registryId);
    EXPECT_EQ(TextureSet::registry().liveCount(), setsBefore + 1);

    // A sheet that dies first is forgotten.
    sheets.erase("big.png");
    EXPECT_EQ(font->sheet(), nullptr);
    EXPECT_FALSE(font->textureReady());
}

TEST_F(FontTableTest, BitmapFontsWithoutASheetFail) {
    EXPECT_EQ(FontData::acquireBitmap("missing.png", 8, 9), nullptr);
    TestSheet& broken = addSheet("broken.png", 64, 64, 64, 64);
    broken.failLoads = true;
    EXPECT_EQ(FontData::acquireBitmap("broken.png", 8, 9), nullptr);
    EXPECT_TRUE(fontTable().empty());
}

// --- Faces that fail ------------------------------------------------------------

TEST_F(FontTableTest, AFontWhoseFaceFailedFailsEveryLoadAndIsLoggedOnce) {
    recordingLog().clear();
    std::vector<std::string> lines;
    {
        test::LogCapture log;
        EXPECT_EQ(FontData::acquireOutline("Missing.ttf", 24), nullptr);
        EXPECT_EQ(FontData::acquireOutline("Missing.ttf", 32), nullptr);
        EXPECT_EQ(FontData::preload("Missing.ttf", 24, languageCharacters()), nullptr);
        lines = log.lines();
    }
    EXPECT_TRUE(fontTable().empty());
    int mentions = 0;
    for (const std::string& line : lines) mentions += line.find("Missing.ttf") != std::string::npos;
    EXPECT_EQ(mentions, 1);
    EXPECT_EQ(recordingLog().count(RecOp::FactoryTexture), 0u);
}

TEST_F(FontTableTest, AFailedFallbackFaceIsSkipped) {
    faceLists()["dyn_Arial.ttf"] = {"Arial.ttf", "nothere.otf", "asian.otf"};
    languageCharacters().addUtf8("日本");
    FontData* font = FontData::acquireOutline("dyn_Arial.ttf", 24);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(FontData::canDraw("dyn_Arial.ttf", "Hi 日本"));
    EXPECT_EQ(font->glyphs->find(0x65E5)->face, 2);
}

// A font whose file is missing at first and arrives later: the first request a
// second after the failure opens it, and its text measures again.
TEST_F(FontTableTest, AFontWhoseFileArrivesLaterIsFoundOnceItsFailureIsASecondOld) {
    test::TempFolder folder;
    File::setResourceRoot(folder.dir());
    FakeClockScope time;
    EXPECT_EQ(FontData::acquireOutline("Arial.ttf", 24), nullptr);
    folder.write("Arial.ttf", test::readBytes(kFontBundleDir + "Arial.ttf"));
    time.clock.advance(0.5);
    EXPECT_EQ(FontData::acquireOutline("Arial.ttf", 24), nullptr) << "tried again within the second";
    time.clock.advance(0.5);
    FontData* font = FontData::acquireOutline("Arial.ttf", 24);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->loaded);
    const GlyphRecord* a = font->glyphs->find('A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->advance, 0.0f);
    EXPECT_GT(a->width, 0.0f);
}

TEST_F(FontTableTest, BuildingWithoutACharacterSetFails) {
    FontGlyphSet glyphs;
    FontData font("Arial.ttf", 24, &glyphs, nullptr);
    EXPECT_FALSE(font.buildAtlas());
    EXPECT_FALSE(font.load());
    EXPECT_FALSE(font.loaded);
    EXPECT_FALSE(font.textureReady());
}

// --- Fonts kept aside -----------------------------------------------------------

TEST_F(FontTableTest, ReleaseAllDestroysUnusedFontsAndKeepsUsedOnesUntilTheyAreLetGo) {
    RecordingFontUser user;
    FontData* unused = FontData::preload("Arial.ttf", 30, languageCharacters());
    FontData* held = FontData::acquireOutline("cyrillic.ttf", 20);
    ASSERT_TRUE(unused && held);
    held->setPersistent();
    held->addUser(&user);
    Reference unusedAlive(unused), heldAlive(held);

    FontData::releaseAll(true);
    EXPECT_TRUE(fontTable().empty());
    EXPECT_EQ(unusedAlive.get(), nullptr);
    ASSERT_EQ(heldAlive.get(), held);
    EXPECT_EQ(FontData::retiredFontCount(), 1);
    // Still drawable for its user, but no longer found by name.
    EXPECT_TRUE(held->textureReady());
    EXPECT_EQ(FontData::find("cyrillic.ttf", 20), nullptr);
    FontData* fresh = FontData::acquireOutline("cyrillic.ttf", 20);
    EXPECT_NE(fresh, held);
    EXPECT_NE(fresh->glyphs, held->glyphs);

    // The use goes first, then the user: then the font goes.
    held->release();
    EXPECT_EQ(heldAlive.get(), held);
    held->removeUser(&user);
    EXPECT_EQ(heldAlive.get(), nullptr);
    EXPECT_EQ(FontData::retiredFontCount(), 0);
}

TEST_F(FontTableTest, AKeptSharingFontKeepsItsOwnerUntilItGoes) {
    RecordingFontUser user;
    FontData* large = FontData::acquireOutline("Arial.ttf", 40);
    FontData* small = FontData::acquireOutline("Arial.ttf", 20);
    ASSERT_EQ(small->atlasOwner(), large);
    large->release();
    small->addUser(&user);
    Reference largeAlive(large);

    FontData::dropDynamicFonts();
    EXPECT_EQ(FontData::retiredFontCount(), 2);
    EXPECT_TRUE(small->textureReady());
    // A user that dies leaves its font's list: the last user letting go.
    {
        RecordingFontUser second;
        small->addUser(&second);
        small->removeUser(&user);
        small->release();
        EXPECT_EQ(largeAlive.get(), large);
    }
    EXPECT_EQ(largeAlive.get(), nullptr);
    EXPECT_EQ(FontData::retiredFontCount(), 0);
}

TEST_F(FontTableTest, ReleaseResourcesDestroysEvenFontsInUse) {
    RecordingFontUser user;
    FontData* font = FontData::acquireOutline("Arial.ttf", 20);
    font->addUser(&user);
    FontData::releaseAll(true);
    EXPECT_EQ(FontData::retiredFontCount(), 1);
    ASSERT_NE(FontData::defaultFont(), nullptr);
    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
    EXPECT_EQ(FontData::retiredFontCount(), 0);
    EXPECT_EQ(FontData::defaultFont(), nullptr);
    EXPECT_EQ(user.fontList(), nullptr);
    EXPECT_EQ(user.released, 1);
    // The renderer's next start makes the default font again.
    stopRecordingGraphics();
    startRecordingGraphics(profile, screenWidth, screenHeight);
    ASSERT_NE(FontData::defaultFont(), nullptr);
    EXPECT_EQ(FontData::defaultFont()->atlasTexture(), KdTexture::defaultTexture());
    EXPECT_TRUE(FontData::defaultFont()->getName().empty());
}

TEST_F(FontTableTest, UsersJoinOneListOnce) {
    FontData* a = FontData::acquireOutline("Arial.ttf", 20);
    FontData* b = FontData::acquireOutline("Arial.ttf", 16);
    RecordingFontUser first, second;
    a->addUser(&first);
    a->addUser(&first);
    a->addUser(&second);
    b->addUser(&second);  // already in a's list
    b->removeUser(&first);
    EXPECT_EQ(a->userCount(), 2);
    EXPECT_EQ(b->userCount(), 0);
    EXPECT_EQ(a->firstUser(), &first);
    a->removeUser(&first);
    EXPECT_EQ(a->firstUser(), &second);
    a->removeUser(&second);
    EXPECT_EQ(a->userCount(), 0);
    EXPECT_EQ(second.fontList(), nullptr);
}

TEST_F(FontTableTest, PreloadDoesNothingOnceQuitWasRequested) {
    requestQuit();
    EXPECT_EQ(FontData::preload("Arial.ttf", 24, languageCharacters()), nullptr);
    clearQuitRequest();
    FontData* font = FontData::preload("Arial.ttf", 24, languageCharacters());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->useCount, 0);
    EXPECT_TRUE(font->persistent);
}

// --- GPU release and restore ------------------------------------------------------

TEST_F(FontTableTest, GpuReleaseAndRestoreRebuildWhatIsInUse) {
    std::vector<std::string> journal;
    RecordingFontUser user(&journal);
    FontData* large = FontData::acquireOutline("Arial.ttf", 40);
    FontData* small = FontData::acquireOutline("Arial.ttf", 20);
    FontData* idle = FontData::acquireOutline("cyrillic.ttf", 20);
    ASSERT_TRUE(large && small && idle);
    small->addUser(&user);
    large->release();  // the small one's use keeps it
    idle->release();   // unloaded at once: nothing to restore
    const std::vector<uint8_t> before = uploadedPixels(large->atlasTexture());

    GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_GPU_RESOURCES);
    EXPECT_FALSE(small->textureReady());
    EXPECT_FALSE(large->textureReady());
    EXPECT_EQ(large->textureSet(), nullptr);
    EXPECT_EQ(small->atlasOwner(), nullptr);
    EXPECT_EQ(user.released, 1);

    recordingLog().clear();
    GlobalEvents::dispatchEvent(GlobalEventIds::RESTORE_GPU_RESOURCES);
    EXPECT_TRUE(small->textureReady());
    EXPECT_FALSE(idle->textureReady());
    // The small font is in use: it builds, and nothing else does.
    EXPECT_TRUE(small->ownsAtlas);
    EXPECT_EQ(recordingLog().count(RecOp::TextureUpload), 1u);
    EXPECT_GE(user.ready, 1);
    EXPECT_NE(uploadedPixels(small->atlasTexture()), before);
    small->removeUser(&user);
}

}  // namespace
}  // namespace keld::testing
