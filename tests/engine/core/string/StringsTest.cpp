#include "engine/core/string/Strings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace keld;

namespace {

// Runs a body with a German numeric locale (decimal comma) when this machine
// has one installed; restores the previous locale afterwards.
template <typename Body>
bool withGermanNumbers(Body body) {
    std::string previous = setlocale(LC_ALL, nullptr);
    if (!setlocale(LC_ALL, "de_DE.UTF-8") && !setlocale(LC_ALL, "de_DE.utf8") && !setlocale(LC_ALL, "de_DE"))
        return false;
    body();
    setlocale(LC_ALL, previous.c_str());
    return true;
}

}  // namespace

TEST(Strings, FormatStringCutsAt1023Bytes) {
    std::string longText(2000, 'x');
    EXPECT_EQ(formatString("%s", longText.c_str()).size(), 1023u);
    EXPECT_EQ(formatString("%s", std::string(1023, 'y').c_str()).size(), 1023u);
    EXPECT_EQ(formatString("%s", std::string(1022, 'y').c_str()).size(), 1022u);
    EXPECT_EQ(formatString("%d-%s-%.2f", 7, "a", 1.5), "7-a-1.50");
    EXPECT_EQ(formatString("%s", ""), "");
}

TEST(Strings, IntegerTexts) {
    struct Case {
        int64_t value;
        const char* plain;
        const char* grouped;
    };
    const Case cases[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1000, "1000", "1,000"},
        {-999, "-999", "-999"},
        {-1000, "-1000", "-1,000"},
        {1000000, "1000000", "1,000,000"},
        {-1234567, "-1234567", "-1,234,567"},
        {123456, "123456", "123,456"},
        {INT64_MIN, "-9223372036854775808", "-9,223,372,036,854,775,808"},
        {INT64_MAX, "9223372036854775807", "9,223,372,036,854,775,807"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int64ToString(c.value), c.plain);
        EXPECT_EQ(int64ToGroupedString(c.value), c.grouped) << c.value;
    }
    EXPECT_EQ(intToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(intToString(42), "42");
}

TEST(Strings, FloatTexts) {
    struct Case {
        std::string actual;
        const char* expected;
    };
    const Case cases[] = {
        {floatToString(1.5f), "1.500000"},
        {floatToString(-0.25f), "-0.250000"},
        {doubleToString(0.1), "0.1"},
        {doubleToString(1234567.0), "1.23457e+06"},
        {doubleToString(2.0), "2"},
        {formatFloat("%.0f", 2.5f), "2"},
        {formatFloat("%.0f", 3.5f), "4"},
        {formatFloat("%.1f", 0.25f), "0.2"},
        {formatFloat("%.2f%%", 12.5f), "12.50%"},
        {formatSignedFloat("%.0f", 5.0f), "+5"},
        {formatSignedFloat("%.0f", 0.0f), "+0"},
        {formatSignedFloat("%.0f", -0.0f), "+0"},
        {formatSignedFloat("%.0f", -3.0f), "-3"},
        {formatSignedFloat("%.1f", 0.04f), "+0.0"},
        {formatNumberWithCommas(0.0, 0), "0"},
        {formatNumberWithCommas(1234567.891, 2), "1,234,567.89"},
        {formatNumberWithCommas(999.5, 0), "1,000"},
        {formatNumberWithCommas(-1234.5, 1), "-1,234.5"},
        {formatNumberWithCommas(12.0, 3), "12.000"},
        {formatNumberWithCommas(100.0, -2), "100"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
    // A format that would overflow the buffer is cut, not overrun.
    EXPECT_EQ(formatFloat("%.100f", 1.0f).size(), 63u);
}

TEST(Strings, NumberTextsIgnoreTheLocale) {
    bool ran = withGermanNumbers([] {
        EXPECT_EQ(formatString("%.2f", 1.5), "1.50");
        EXPECT_EQ(floatToString(1.5f), "1.500000");
        EXPECT_EQ(doubleToString(0.5), "0.5");
        EXPECT_EQ(formatFloat("%.1f", 2.5f), "2.5");
        EXPECT_EQ(formatSignedFloat("%.1f", 2.5f), "+2.5");
        EXPECT_EQ(formatNumberWithCommas(1234.5, 1), "1,234.5");
        EXPECT_EQ(pluralize("Day", 1234, true), "1,234 Days");
    });
    if (!ran) GTEST_SKIP() << "no German locale installed";
}

TEST(Strings, FormatDuration) {
    struct Case {
        double seconds;
        const char* separator;
        const char* expected;
    };
    const Case cases[] = {
        {0, ":", "0:00"},
        {5, ":", "0:05"},
        {59, ":", "0:59"},
        {60, ":", "1:00"},
        {65, ":", "1:05"},
        {600, ":", "10:00"},
        {3599, ":", "59:59"},
        {3600, ":", "1:00:00"},
        {3605, ":", "1:00:05"},
        {86399, ":", "23:59:59"},
        {86400, ":", "1:00:00:00"},
        {90061, ":", "1:01:01:01"},
        {200 * 86400 + 5, ":", "200:00:00:05"},
        {65, " - ", "1 - 05"},
        {-30, ":", "0:00"},
        {65.9, ":", "1:05"},
        {std::nan(""), ":", "0:00"},
        {1e300, ":", "11574074074:01:46:40"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatDuration(c.seconds, c.separator), c.expected) << c.seconds;
}

TEST(Strings, Pluralize) {
    struct Case {
        const char* noun;
        int64_t count;
        bool withCount;
        bool grouped;
        const char* expected;
    };
    const Case cases[] = {
        {"Battle", 5, true, true, "5 Battles"},
        {"Battle", 1, true, true, "1 Battle"},
        {"Battle", 0, true, true, "0 Battles"},
        {"Battle", 1, false, true, "Battles"},
        {"Dryad", 2, true, true, "2 Dryads"},
        {"Land", 2, true, true, "2 Lands"},
        {"Day", 3, true, true, "3 Days"},
        {"Enemy", 5, true, true, "5 Enemies"},
        {"Enemy", 1, true, true, "1 Enemy"},
        {"Skill Point", 2, true, true, "2 Skill Points"},
        {"Bannerman", 3, true, true, "3 Bannermen"},
        {"Human", 3, true, true, "3 Humans"},
        {"Witch", 2, false, true, "Witches"},
        {"Box", 2, false, true, "Boxes"},
        {"Wolf", 2, false, true, "Wolves"},
        {"Dwarf", 2, false, true, "Dwarves"},
        {"Hero", 2, false, true, "Heroes"},
        {"Child", 2, false, true, "Children"},
        {"Mouse", 2, false, true, "Mice"},
        {"ENEMY", 2, false, true, "ENEMIES"},
        {"Knife", 2, false, true, "Knives"},
        {"Crystal", 1500, true, true, "1,500 Crystals"},
        {"Crystal", 1500, true, false, "1500 Crystals"},
        {"Crystal", -2, true, true, "Crystals"},
        {"", 2, true, true, "2 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pluralize(c.noun, c.count, c.withCount, c.grouped), c.expected) << c.noun << " " << c.count;
}

TEST(Strings, ReplaceAll) {
    struct Case {
        const char* search;
        const char* replacement;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"a", "b", "banana", "bbnbnb"},
        {"an", "", "banana", "ba"},
        {"aa", "a", "aaaa", "aa"},      // no rescan of replaced text
        {"a", "aa", "aa", "aaaa"},      // replacement holding the search text
        {"x", "y", "", ""},
        {"", "y", "abc", "abc"},        // an empty search text matches nothing
        {"abc", "z", "ab", "ab"},
        {"{name}", "Keld", "Hi {name}, {name}!", "Hi Keld, Keld!"},
    };
    for (const Case& c : cases) EXPECT_EQ(replaceAll(c.search, c.replacement, c.text), c.expected) << c.text;
}

TEST(Strings, SplitString) {
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* separator;
        Pieces expected;
    };
    const Case cases[] = {
        {"1,,3", ",", {"1", "", "3"}},
        {"1,", ",", {"1", ""}},
        {",1", ",", {"", "1"}},
        {"", ",", {}},
        {",", ",", {"", ""}},
        {"abc", ",", {"abc"}},
        {"a::b::c", "::", {"a", "b", "c"}},
        {"a:b", "::", {"a:b"}},
        {"abc", "", {"abc"}},  // an empty separator does not split
        {"", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitString(c.text, c.separator), c.expected) << c.text;
}

TEST(Strings, AffixesAndCase) {
    EXPECT_TRUE(startsWith("hero.png", "hero"));
    EXPECT_TRUE(startsWith("hero", ""));
    EXPECT_FALSE(startsWith("he", "hero"));
    EXPECT_TRUE(endsWith("hero.png", ".png"));
    EXPECT_TRUE(endsWith("", ""));
    EXPECT_FALSE(endsWith("png", ".png"));
    EXPECT_FALSE(endsWith("hero.PNG", ".png"));

    EXPECT_EQ(toLowerCase("HeLLo World 42"), "hello world 42");
    EXPECT_EQ(toLowerCase("\xC3\x84RGER"), "\xC3\x84rger");  // only A to Z change

    EXPECT_EQ(normalizeLabelKey("Menu::Title::PLAY"), "play");
    EXPECT_EQ(normalizeLabelKey("Play_Button"), "play_button");
    EXPECT_EQ(normalizeLabelKey("Menu::"), "");
}
