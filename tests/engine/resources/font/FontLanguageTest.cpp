// The language switch from end to end with real tables and bundle fonts: the
// localisation's events and font hooks, a stand-in for the text fields'
// listeners on 43 and 46, and what the font table holds afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FontResourceSupport.h"
#include "engine/files/FileTestSupport.h"
#include "engine/localisation/LanguageFonts.h"
#include "engine/localisation/Labels.h"
#include "engine/localisation/Languages.h"
#include "engine/localisation/LocalisationHooks.h"
#include "engine/resources/font/FontNames.h"

namespace keld::testing {
namespace {

const std::string kTables = std::string(KELD_TEST_DATA_DIR) + "/localisation/";

// What a text field does with its font across a switch: lets go on 43 and
// takes it again on 46, after the style fonts were preloaded.
struct StandInField : RecordingFontUser {
    void take(const std::string& wanted, int32_t wantedSize) {
        fontName = wanted;
        size = wantedSize;
        font = FontData::acquireOutline(fontName, size);
        if (!font) return;  // the field keeps the default font
        font->setPersistent();
        font->addUser(this);
    }
    void letGo() {
        if (!font) return;
        font->release();
        font->removeUser(this);
        font = nullptr;
    }
    FontData* font = nullptr;
    std::string fontName;
    int32_t size = 0;
};

class FontLanguageTest : public FontResourceTest {
protected:
    void SetUp() override {
        FontResourceTest::SetUp();
        current = this;
        resetLocalization();
        resetLocalisationHooks();
        resetDefaultFonts();
        LocalisationHooks& hooks = localisationHooks();
        hooks.readBundleFile = [](const std::string& name, std::string& bytes) {
            std::ifstream in(kTables + name, std::ios::binary);
            if (!in) return false;
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return true;
        };
        hooks.isBundleResource = [](const std::string& name) { return std::filesystem::exists(kTables + name); };
        hooks.preferredLanguage = [] { return 0; };
        hooks.dispatchGlobalEvent = [](int id) {
            current->journal.push_back(std::to_string(id));
            GlobalEvents::dispatchEvent(id);
        };
        // As the platform layer installs them, journalled.
        hooks.dropDynamicFonts = [] {
            current->journal.push_back("drop");
            FontData::dropDynamicFonts();
        };
        hooks.applyLanguageFonts = [](int language) {
            current->journal.push_back("fonts");
            selectLanguageFonts(language);
        };
        GlobalEvents::addEventListener(GlobalEventIds::LANGUAGE_CHANGED, FunctionFunctor<>(&onTextsChanged));
        GlobalEvents::addEventListener(GlobalEventIds::LANGUAGE_FONTS_CHANGED_LATE, FunctionFunctor<>(&onFontsChanged));
        setStyleFontProvider([] { return std::vector<StyleFontSizes>{{"Arial.ttf", {24, 16}}}; });
    }
    void TearDown() override {
        GlobalEvents::removeEventListener(GlobalEventIds::LANGUAGE_CHANGED, FunctionFunctor<>(&onTextsChanged));
        GlobalEvents::removeEventListener(GlobalEventIds::LANGUAGE_FONTS_CHANGED_LATE,
                                          FunctionFunctor<>(&onFontsChanged));
        field.letGo();
        resetLocalization();
        resetLocalisationHooks();
        resetDefaultFonts();
        current = nullptr;
        FontResourceTest::TearDown();
    }

    static void onTextsChanged() {
        current->field.letGo();
        FontData::releaseAll(true);
    }
    static void onFontsChanged() {
        FontData::preloadStyleFonts("asian.otf", "cyrillic.ttf");
        if (!current->field.fontName.empty()) current->field.take(current->field.fontName, current->field.size);
    }

    // Starts in English with the field on Arial 24.
    void startInEnglish() {
        initLocalization(nullptr);
        field.take("Arial.ttf", 24);
        journal.clear();
    }

    // Coverage inside a glyph's place in the uploaded atlas.
    long coverage(const FontData& font, uint32_t code) {
        const GlyphRecord* glyph = font.glyphs->find(code);
        if (!glyph || !glyph->present) return 0;
        const std::vector<uint8_t>& pixels = uploadedPixels(font.atlasTexture());
        const int32_t width = font.atlasTexture()->width;
        long sum = 0;
        for (int32_t y = glyph->atlasY; y < glyph->atlasY + glyph->pixelRows; ++y)
            for (int32_t x = glyph->atlasX; x < glyph->atlasX + glyph->pixelWidth; ++x)
                sum += pixels[size_t(y) * size_t(width) + size_t(x)];
        return sum;
    }

    // A bundle of the test fonts without some of them.
    void useBundleWithout(const std::string& missing) {
        for (const char* font : {"Arial.ttf", "cyrillic.ttf", "asian.otf"}) {
            if (font != missing) std::filesystem::create_symlink(kFontBundleDir + font, folder.path(font));
        }
        FontFace::clearCache();
        File::setResourceRoot(folder.dir());
    }

    static inline FontLanguageTest* current = nullptr;
    std::vector<std::string> journal;
    StandInField field;
    test::TempFolder folder;
};

TEST_F(FontLanguageTest, FrenchRebuildsTheFontsForItsCharacters) {
    startInEnglish();
    FontData::ensureGlyphs("dyn_Arial.ttf", 24, "\xE6\x97\xA5");  // 日
    Reference oldField(field.font), oldSmall(FontData::find("Arial.ttf", 16)),
        oldDynamic(FontData::find("dyn_Arial.ttf", 24));
    ASSERT_TRUE(oldField.get() && oldSmall.get() && oldDynamic.get());
    EXPECT_FALSE(FontData::canDraw("Arial.ttf", "\xC3\xA9"));

    setLanguage(4);
    EXPECT_EQ(journal, (std::vector<std::string>{"43", "44", "drop", "fonts", "45", "46"}));
    // Only what was made since: everything older is gone, nothing kept aside.
    EXPECT_EQ(oldField.get(), nullptr);
    EXPECT_EQ(oldSmall.get(), nullptr);
    EXPECT_EQ(oldDynamic.get(), nullptr);
    EXPECT_EQ(FontData::retiredFontCount(), 0);
    ASSERT_EQ(fontTable().size(), 1u);
    const FontRecord& record = *fontTable().at("Arial.ttf");
    EXPECT_EQ(record.sizes.size(), 2u);

    FontData* arial = FontData::find("Arial.ttf", 24);
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(field.font, arial);
    EXPECT_TRUE(arial->ownsAtlas);
    EXPECT_TRUE(FontData::canDraw("Arial.ttf", "D\xC3\xA9" "filer \xE2\x82\xAC"));
    EXPECT_GT(coverage(*arial, 0xE9), 0);    // é
    EXPECT_GT(coverage(*arial, 0x20AC), 0);  // €
}

TEST_F(FontLanguageTest, JapaneseTextDrawsThroughTheDynamicFont) {
    startInEnglish();
    setLanguage(6);
    const std::string ok = getLabel(0);
    ASSERT_EQ(ok, "\xE4\xBA\x86\xE8\xA7\xA3");  // 了解
    EXPECT_TRUE(languageCharacters().contains(0x4E86));
    // The Latin face has no CJK: the style font lacks them, the dynamic font takes them.
    ASSERT_NE(FontData::find("Arial.ttf", 24), nullptr);
    EXPECT_FALSE(FontData::canDraw("Arial.ttf", ok));
    const std::string dynamic = dynamicFontName("Arial.ttf");
    FontData::ensureGlyphs(dynamic, 24, ok + getLabel(1));
    EXPECT_TRUE(FontData::canDraw(dynamic, ok));
    FontData* font = FontData::find(dynamic, 24);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphs->find(0x4E86)->face, 1);
    EXPECT_GT(coverage(*font, 0x4E86), 0);
    EXPECT_EQ(faceLists().at(dynamic), (std::vector<std::string>{"Arial.ttf", "asian.otf", "cyrillic.ttf"}));
}

TEST_F(FontLanguageTest, WithoutTheAsianFaceLatinTextStillDraws) {
    useBundleWithout("asian.otf");
    startInEnglish();
    setLanguage(6);
    ASSERT_NE(field.font, nullptr);
    EXPECT_TRUE(FontData::canDraw("Arial.ttf", "OK"));
    FontData::ensureGlyphs("dyn_Arial.ttf", 24, "OK \xE4\xBA\x86\xE8\xA7\xA3");
    EXPECT_TRUE(FontData::canDraw("dyn_Arial.ttf", "OK"));
    EXPECT_FALSE(FontData::canDraw("dyn_Arial.ttf", "\xE4\xBA\x86"));
}

TEST_F(FontLanguageTest, WithoutTheLatinFaceNothingIsAcquired) {
    useBundleWithout("Arial.ttf");
    startInEnglish();
    EXPECT_EQ(field.font, nullptr);
    EXPECT_EQ(FontData::acquireOutline("Arial.ttf", 24), nullptr);
    setLanguage(4);
    EXPECT_EQ(field.font, nullptr);
    EXPECT_TRUE(fontTable().empty());
}

}  // namespace
}  // namespace keld::testing
