#include "engine/core/string/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace keld;

namespace {
// "aäb€c": a, ä (2 bytes), b, € (3 bytes), c.
const std::string kMixed = "a\xC3\xA4" "b\xE2\x82\xAC" "c";
}  // namespace

TEST(Utf8, Substrings) {
    struct Case {
        std::string actual;
        std::string expected;
    };
    const Case cases[] = {
        {utf8Substring(kMixed, 1, 4), "\xC3\xA4" "b\xE2\x82\xAC"},
        {utf8Substring(kMixed, 3, -1), "\xE2\x82\xAC" "c"},
        {utf8Substring(kMixed, 0, 100), kMixed},
        {utf8Substring(kMixed, 5, -1), ""},
        {utf8Substring(kMixed, 9, 12), ""},
        {utf8Substring(kMixed, 3, 2), ""},
        {utf8Substring(kMixed, -2, 1), "a"},
        {utf8Substring("", 0, -1), ""},
        {utf8SubstringByCount(kMixed, 1, 2), "\xC3\xA4" "b"},
        {utf8SubstringByCount(kMixed, 2, -1), "b\xE2\x82\xAC" "c"},
        {utf8SubstringByCount(kMixed, 4, 10), "c"},
        {utf8SubstringByCount(kMixed, 1, 0), ""},
        {utf8SubstringByCount(kMixed, 1, 2147483647), "\xC3\xA4" "b\xE2\x82\xAC" "c"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Utf8, Replace) {
    struct Case {
        int start;
        int count;
        const char* replacement;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {1, 1, "o", kMixed, "aob\xE2\x82\xAC" "c"},
        {3, 1, "EUR", kMixed, "a\xC3\xA4" "bEURc"},
        {0, 0, ">", kMixed, ">" + kMixed},               // insert at the front
        {5, 0, "!", kMixed, kMixed + "!"},               // insert at the end
        {9, 3, "!", kMixed, kMixed + "!"},               // start beyond the end appends
        {2, -1, "", kMixed, "a\xC3\xA4"},                // -1 replaces to the end
        {1, 99, "", kMixed, "a"},
        {0, 1, "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8Replace(c.start, c.count, c.replacement, c.text), c.expected) << c.start << "," << c.count;
}

TEST(Utf8, Find) {
    struct Case {
        std::string text;
        std::string substring;
        int from;
        int expected;
    };
    const Case cases[] = {
        {kMixed, "b", 0, 2},
        {kMixed, "\xE2\x82\xAC", 0, 3},
        {kMixed, "c", 4, 4},
        {kMixed, "a", 1, -1},
        {"abab", "ab", 1, 2},
        {kMixed, "x", 0, -1},
        {kMixed, "", 2, 2},
        {kMixed, "", 5, 5},
        {kMixed, "", 6, -1},
        {kMixed, "b", 99, -1},
        {kMixed, "\x82", 0, -1},  // a byte inside a character is not a character
        {"", "a", 0, -1},
        {"", "", 0, -1},  // an empty text holds nothing, not even the empty text
        {"", "", -3, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8Find(c.text, c.substring, c.from), c.expected) << c.substring;
}

TEST(Utf8, Truncate) {
    EXPECT_EQ(utf8Truncate(kMixed, 2, "..."), "a\xC3\xA4...");
    EXPECT_EQ(utf8Truncate(kMixed, 5, "..."), kMixed);
    EXPECT_EQ(utf8Truncate(kMixed, 9, "..."), kMixed);
    EXPECT_EQ(utf8Truncate(kMixed, 0, "..."), "...");
    EXPECT_EQ(utf8Truncate("", 0, "..."), "");
    EXPECT_EQ(utf8Truncate("abc", -1, "~"), "~");
}

TEST(Utf8, MalformedTextStaysInBounds) {
    // A lead byte at the end with its continuation bytes missing, stray
    // continuation bytes, and a run of continuation bytes.
    const std::string cases[] = {"ab\xE2", "\x80\x80x", "\xC3", "a\xE2\x82", std::string(40, '\x80'), "\xFF\xFEz"};
    for (const std::string& text : cases) {
        std::string whole = utf8Substring(text, 0, -1);
        EXPECT_EQ(whole, text);
        EXPECT_LE(utf8Truncate(text, 1, "").size(), text.size());
        EXPECT_EQ(utf8Replace(0, 1, "", text).size() + utf8SubstringByCount(text, 0, 1).size(), text.size());
        EXPECT_GE(utf8Find(text, text.substr(text.size() - 1), 0), -1);
        EXPECT_EQ(removeCharacters(text, text), "");
        EXPECT_TRUE(allCharactersAllowed(text, text));
    }
    EXPECT_EQ(utf8Truncate("ab\xE2", 2, "."), "ab.");
    EXPECT_EQ(utf8SubstringByCount("a\xE2\x82", 1, 1), "\xE2\x82");
}

TEST(Utf8, CharacterSets) {
    struct Case {
        std::string text;
        std::string set;
        std::string removed;
        bool allowed;
    };
    const Case cases[] = {
        {"hello", "l", "heo", false},
        {"hello", "ehlo", "", true},
        {"", "abc", "", true},
        {"abc", "", "abc", false},
        {kMixed, "\xC3\xA4\xE2\x82\xAC", "abc", false},
        {"\xC3\xA4\xE2\x82\xAC", kMixed, "", true},
        // "ä" and "ö" share their lead byte; removing one leaves the other whole.
        {"\xC3\xA4\xC3\xB6", "\xC3\xB6", "\xC3\xA4", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(removeCharacters(c.text, c.set), c.removed) << c.text;
        EXPECT_EQ(allCharactersAllowed(c.text, c.set), c.allowed) << c.text;
    }
}

TEST(Utf8, ToAsciiText) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"Plain name 42", "Plain name 42"},
        {"\xE2\x80\x9CHi\xE2\x80\x9D", "\"Hi\""},
        {"It\xE2\x80\x99s \xE2\x80\x98ok\xE2\x80\x99", "It's 'ok'"},
        {kMixed, "a?b?c"},
        {"\xF0\x9F\x98\x80!", "?!"},  // one "?" per character, not per byte
        {"x\xE2", "x?"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(toAsciiText(c.text), c.expected);
}
