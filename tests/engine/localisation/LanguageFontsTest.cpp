#include "engine/localisation/LanguageFonts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "LocalisationFixture.h"

namespace keld {
namespace {

class LanguageFontsTest : public LocalisationTest {
protected:
    void SetUp() override {
        LocalisationTest::SetUp();
        resetDefaultFonts();
    }
    void TearDown() override {
        resetDefaultFonts();
        LocalisationTest::TearDown();
    }
    static std::array<std::string, 4> current() {
        return {getDefaultFont(0), getDefaultFont(1), getDefaultFont(2), getDefaultFont(3)};
    }
};

TEST_F(LanguageFontsTest, StartWithArialEverywhere) {
    EXPECT_EQ(current(), (std::array<std::string, 4>{"Arial.ttf", "Arial.ttf", "Arial.ttf", "Arial.ttf"}));
    EXPECT_EQ(getDefaultFont(4), "");
    EXPECT_EQ(getDefaultFont(-1), "");
    EXPECT_EQ(getDefaultFontSlot("Arial.ttf"), 0);
    EXPECT_EQ(getDefaultFontSlot(getDefaultFont(2)), 0) << "an equal text counts like the same string";
    EXPECT_EQ(getDefaultFontSlot("Other.ttf"), -1);
}

TEST_F(LanguageFontsTest, SetDefaultFontsFillsEmptyThirdAndFourthNames) {
    struct Case {
        std::array<std::string, 4> given;
        std::array<std::string, 4> fonts;
    };
    const Case cases[] = {
        {{"P", "S", "T", "F"}, {"P", "S", "T", "F"}},
        {{"P", "S", "", ""}, {"P", "S", "S", "S"}},
        {{"P", "S", "T", ""}, {"P", "S", "T", "T"}},
        {{"P", "S", "", "F"}, {"P", "S", "S", "F"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given[0] + c.given[1] + c.given[2] + c.given[3]);
        resetDefaultFonts();
        setDefaultFonts(c.given[0], c.given[1], c.given[2], c.given[3]);
        // Before a language is set the English fonts are current.
        EXPECT_EQ(current(), c.fonts);
        for (int slot = 0; slot < 4; ++slot) {
            for (int language : {0, 5, 11}) EXPECT_EQ(languageFont(slot, language), c.fonts[slot]);
        }
        EXPECT_EQ(getDefaultFontSlot("S"), 1);
    }
}

TEST_F(LanguageFontsTest, LockedEntriesKeepTheirFontsAndFollowTheLanguage) {
    setLanguageFont(0, 6, "asian.otf");
    setLanguageFont(2, 6, "asian-bold.otf");
    setLanguageFont(7, 6, "ignored.ttf");
    setLanguageFont(0, 12, "ignored.ttf");
    setDefaultFonts("Arial.ttf", "Bold.ttf", "", "");
    EXPECT_EQ(languageFont(0, 6), "asian.otf");
    EXPECT_EQ(languageFont(1, 6), "Bold.ttf");
    EXPECT_EQ(languageFont(2, 6), "asian-bold.otf");
    EXPECT_EQ(languageFont(0, 5), "Arial.ttf");
    EXPECT_EQ(languageFont(7, 6), "");
    EXPECT_EQ(current(), (std::array<std::string, 4>{"Arial.ttf", "Bold.ttf", "Bold.ttf", "Bold.ttf"}));

    // The language switch selects the language's fonts.
    initLocalization(nullptr);
    setLanguage(6);
    EXPECT_EQ(current(), (std::array<std::string, 4>{"asian.otf", "Bold.ttf", "asian-bold.otf", "Bold.ttf"}));
    // New defaults while Japanese is current: the locked fonts stay current.
    setDefaultFonts("Sans.ttf", "Serif.ttf", "", "Mono.ttf");
    EXPECT_EQ(current(), (std::array<std::string, 4>{"asian.otf", "Serif.ttf", "asian-bold.otf", "Mono.ttf"}));
    setLanguage(0);
    EXPECT_EQ(current(), (std::array<std::string, 4>{"Sans.ttf", "Serif.ttf", "Serif.ttf", "Mono.ttf"}));

    // An empty name unlocks the entry: the next defaults reach it.
    setLanguageFont(0, 6, "");
    setDefaultFonts("Sans2.ttf", "Serif.ttf", "", "");
    EXPECT_EQ(languageFont(0, 6), "Sans2.ttf");
    EXPECT_EQ(languageFont(2, 6), "asian-bold.otf");
}

TEST_F(LanguageFontsTest, SelectingKeepsTheCurrentFontWhereTheLanguageNamesNone) {
    setLanguageFont(0, 6, "asian.otf");
    selectLanguageFonts(6);
    EXPECT_EQ(current(), (std::array<std::string, 4>{"asian.otf", "Arial.ttf", "Arial.ttf", "Arial.ttf"}));
    selectLanguageFonts(0);  // English names nothing: the fonts stay
    EXPECT_EQ(getDefaultFont(0), "asian.otf");
    selectLanguageFonts(12);
    selectLanguageFonts(-1);
    EXPECT_EQ(getDefaultFont(0), "asian.otf");
}

TEST_F(LanguageFontsTest, EnglishDefaultFontNamesMapToTheCurrentLanguage) {
    setLanguageFont(0, 6, "asian.otf");
    setLanguageFont(3, 8, "cyrillic.ttf");
    setDefaultFonts("Arial.ttf", "Bold.ttf", "", "Mono.ttf");
    initLocalization(nullptr);

    struct Case {
        int language;
        const char* name;
        const char* mapped;  // null: the caller keeps its name
    };
    const Case cases[] = {
        {0, "Arial.ttf", "Arial.ttf"}, {6, "Arial.ttf", "asian.otf"}, {6, "Bold.ttf", "Bold.ttf"},
        {8, "Mono.ttf", "cyrillic.ttf"}, {8, "Arial.ttf", "Arial.ttf"}, {6, "Other.ttf", nullptr},
        {6, "asian.otf", nullptr},  // not an English name
        {6, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + c.name);
        setLanguage(c.language);
        const std::string* mapped = mapDefaultFontToLanguage(c.name);
        if (!c.mapped) {
            EXPECT_EQ(mapped, nullptr);
        } else {
            ASSERT_NE(mapped, nullptr);
            EXPECT_EQ(*mapped, c.mapped);
        }
    }
}

TEST_F(LanguageFontsTest, OneShippedLanguageSimplifiesText) {
    const std::string typographic = "\xE2\x80\x9CIt\xE2\x80\x99s\xE2\x80\x9D \xC3\xA4\xE2\x82\xAC";
    struct Case {
        int shipped;  // languages 0 .. shipped - 1
        std::string text;
    };
    const Case cases[] = {
        {1, "\"It's\" ??"},
        {0, "\"It's\" ??"},
        {2, typographic},
        {12, typographic},
    };
    for (const Case& c : cases) {
        localisationHooks().isLanguageSupported = [&c](int language) { return language >= 0 && language < c.shipped; };
        EXPECT_EQ(supportedLanguageCount(), c.shipped);
        std::string text = typographic;
        simplifyTextForSingleLanguage(text);
        EXPECT_EQ(text, c.text) << c.shipped;
    }
}

}  // namespace
}  // namespace keld
