// The relay client's wide and narrow strings: number texts, the search and
// cut operations, exact growth, and the UTF-8 codec's handling of bad input.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "relay/common/ANSIString.h"
#include "relay/common/MemoryPoolManager.h"
#include "relay/common/RelayString.h"
#include "relay/common/UTF8String.h"

using RelayKit::Common::ANSIString;
using RelayKit::Common::RelayString;
using RelayKit::Common::UTF8String;

namespace {

std::wstring wideOfRelayString(const RelayString& s) { return std::wstring(s.data(), s.length()); }

std::vector<unsigned char> bytesOfUtf8(const UTF8String& s) {
    return std::vector<unsigned char>(s.data(), s.data() + s.byteSize());
}

}  // namespace

TEST(RelayString, NumbersAndBooleansFormatAsTheirPrintfForms) {
    struct Case {
        const char* name;
        RelayString value;
        const wchar_t* expected;
    };
    auto make = [](auto v) {
        RelayString s(L"old text");
        s = v;
        return s;
    };
    const Case cases[] = {
        {"int64 -1", make(static_cast<long long>(-1)), L"-1"},
        {"int64_t min", make(INT64_MIN), L"-9223372036854775808"},
        {"false", make(false), L"false"},
        {"true", make(true), L"true"},
        {"uchar 255", make(static_cast<unsigned char>(255)), L"255"},
        {"short min", make(static_cast<short>(-32768)), L"-32768"},
        {"ushort max", make(static_cast<unsigned short>(65535)), L"65535"},
        {"int min", make(INT32_MIN), L"-2147483648"},
        {"uint max", make(UINT32_MAX), L"4294967295"},
        {"float 1.5", make(1.5f), L"1.500000"},
        {"double -0.25", make(-0.25), L"-0.250000"},
    };
    for (const Case& c : cases) EXPECT_EQ(wideOfRelayString(c.value), c.expected) << c.name;

    // The widest double still fits its scratch buffer whole.
    RelayString huge;
    huge = -1.7976931348623157e308;
    EXPECT_EQ(huge.length(), 317u);
    EXPECT_EQ(huge.charAt(0), L'-');

    RelayString sum(L"n=");
    sum += 7;
    sum += L",";
    sum += true;
    EXPECT_EQ(wideOfRelayString(sum), L"n=7,true");
    EXPECT_EQ(wideOfRelayString(RelayString(L"x") + 2 + L"y"), L"x2y");
}

TEST(RelayString, CutsAndSearches) {
    const RelayString abcd(L"abcd");
    struct Case {
        const char* name;
        RelayString got;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"substring(3, 1)", abcd.substring(3, 1), L"bc"},
        {"substring(1, 9)", abcd.substring(1, 9), L""},
        {"substring(0, 4)", abcd.substring(0, 4), L"abcd"},
        {"substring(2)", abcd.substring(2), L"cd"},
        {"substring(4)", abcd.substring(4), L""},
        {"removeRange(1, 2)", abcd.removeRange(1, 2), L"ad"},
        {"removeRange(3, 2)", abcd.removeRange(3, 2), L""},
        {"removeRange(5, 0)", abcd.removeRange(5, 0), L""},
        {"removeRange(2, 2)", abcd.removeRange(2, 2), L"ab"},
        {"removeRange(0, 0)", abcd.removeRange(0, 0), L"abcd"},
        {"replace aa by b in aaa", RelayString(L"aaa").replace(L"aa", L"b"), L"ba"},
        {"replace growing", RelayString(L"a.b.c").replace(L".", L"::"), L"a::b::c"},
        {"replace nothing found", abcd.replace(L"x", L"y"), L"abcd"},
        {"replace empty find", abcd.replace(L"", L"y"), L"abcd"},
    };
    for (const Case& c : cases) EXPECT_EQ(wideOfRelayString(c.got), c.expected) << c.name;

    EXPECT_EQ(abcd.indexOf(L'd', 4), -1);
    EXPECT_EQ(abcd.indexOf(L'd', 3), 3);
    EXPECT_EQ(abcd.indexOf(L'a', 1), -1);
    EXPECT_EQ(abcd.indexOf('c'), 2);
    EXPECT_EQ(RelayString(L"x\u00e9").indexOf(static_cast<char>(0xE9)), 1);  // a byte as its code point
    EXPECT_EQ(abcd.indexOf(RelayString(L"cd")), 2);
    EXPECT_EQ(abcd.indexOf(RelayString(L"cd"), 3), -1);
    EXPECT_EQ(abcd.indexOf(RelayString(L"abcde")), -1);
    EXPECT_EQ(RelayString(L"abab").lastIndexOf(L'b'), 3);
    EXPECT_EQ(RelayString(L"abab").lastIndexOf(L'b', 2), 1);
    EXPECT_EQ(RelayString(L"abab").lastIndexOf(L'a', 4), -1);
    EXPECT_EQ(RelayString().lastIndexOf(L'a'), -1);
    EXPECT_EQ(abcd.charAt(3), L'd');
    EXPECT_EQ(abcd.charAt(4), 0);
    EXPECT_EQ(abcd.charAt(100), 0);
}

TEST(RelayString, GrowsToExactlyTheNewLengthAndCopiesItselfWhenAppendedToItself) {
    RelayString s(L"ab");
    EXPECT_EQ(s.capacity(), 2u);
    s += L"cde";
    EXPECT_EQ(wideOfRelayString(s), L"abcde");
    EXPECT_EQ(s.capacity(), 5u);

    RelayString roomy(10);
    EXPECT_EQ(roomy.length(), 0u);
    roomy += L"abc";
    EXPECT_EQ(roomy.capacity(), 10u);  // fits: not reallocated

    RelayString twice(L"ab");
    twice += twice;
    EXPECT_EQ(wideOfRelayString(twice), L"abab");
    RelayString roomyTwice(8);
    roomyTwice = L"xy";
    roomyTwice += roomyTwice;
    EXPECT_EQ(wideOfRelayString(roomyTwice), L"xyxy");

    RelayString self(L"same");
    const RelayString& alias = self;
    self = alias;
    EXPECT_EQ(wideOfRelayString(self), L"same");

    RelayString fromNull(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(fromNull.length(), 0u);
    EXPECT_EQ(fromNull.data()[0], 0);
    fromNull = L"z";
    fromNull = static_cast<const wchar_t*>(nullptr);
    EXPECT_EQ(fromNull.length(), 0u);

    EXPECT_TRUE(RelayString(L"ab") == RelayString("ab"));
    EXPECT_TRUE(RelayString(L"ab") != RelayString(L"abc"));
    EXPECT_TRUE(RelayString(L"ab") != RelayString(L"ac"));
}

TEST(RelayString, TextFormsAndIntegers) {
    EXPECT_EQ(wideOfRelayString(RelayString().toString()), L"\"\"");
    EXPECT_EQ(wideOfRelayString(RelayString(L"x").toString()), L"\"x\"");
    EXPECT_EQ(wideOfRelayString(RelayString().typeToString()), L"(RelayKit::Common::RelayString)");
    struct Case {
        const wchar_t* text;
        int value;
    };
    const Case cases[] = {{L"42abc", 42}, {L"x", 0}, {L"", 0}, {L"-17", -17}, {L"  8", 8},
                          {L"99999999999", INT32_MAX}, {L"-99999999999", INT32_MIN}, {L"\u00e95", 0}};
    for (const Case& c : cases) EXPECT_EQ(RelayString(c.text).toInteger(), c.value) << std::wstring(c.text).size();
}

TEST(RelayString, Utf8RoundTripsAndCountsCharacters) {
    const wchar_t smile[] = {0x1F600, 0};
    const UTF8String u{RelayString(smile)};
    EXPECT_EQ(bytesOfUtf8(u), (std::vector<unsigned char>{0xF0, 0x9F, 0x98, 0x80}));
    EXPECT_EQ(u.byteSize(), 4u);
    EXPECT_EQ(u.length(), 1u);
    EXPECT_EQ(wideOfRelayString(u.toWide()), std::wstring(smile));

    const RelayString mixed(L"a\u00e9\u20ac\U00010348z");
    const UTF8String m = mixed.toUTF8();
    EXPECT_EQ(m.byteSize(), 1u + 2 + 3 + 4 + 1);
    EXPECT_EQ(m.length(), 5u);
    EXPECT_EQ(wideOfRelayString(RelayString(m.data())), wideOfRelayString(mixed));
    EXPECT_EQ(wideOfRelayString(m.toString()), wideOfRelayString(mixed));

    // What cannot be encoded becomes U+FFFD.
    const wchar_t bad[] = {0xD800, static_cast<wchar_t>(0x110000), -1, 0};
    const UTF8String b{RelayString(bad)};
    EXPECT_EQ(bytesOfUtf8(b), (std::vector<unsigned char>{0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}));
}

TEST(RelayString, MalformedUtf8DecodesToReplacementsWithoutReadingPast) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"stray continuation", {0x61, 0x80, 0x62}, L"a\uFFFDb"},
        {"cut four-byte run", {0xF0, 0x9F, 0x98}, L"\uFFFD"},
        {"lone lead", {0xC3}, L"\uFFFD"},
        {"lead then ASCII", {0xC3, 0x41}, L"\uFFFDA"},
        {"overlong slash", {0xC0, 0xAF}, L"\uFFFD\uFFFD"},
        {"overlong three-byte", {0xE0, 0x80, 0xAF}, L"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, L"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F5 lead", {0xF5, 0x41}, L"\uFFFDA"},
        {"cut run then ASCII", {0xE2, 0x82, 0x41}, L"\uFFFDA"},
        {"valid euro", {0xE2, 0x82, 0xAC}, L"\u20ac"},
        {"highest", {0xF4, 0x8F, 0xBF, 0xBF}, std::wstring(1, static_cast<wchar_t>(0x10FFFF))},
    };
    for (const Case& c : cases) {
        // Exactly the bytes, no terminator: a read past them is reported.
        std::vector<unsigned char> exact(c.bytes);
        const UTF8String u(reinterpret_cast<const char*>(exact.data()), static_cast<unsigned int>(exact.size()));
        const RelayString wide = u.toWide();
        EXPECT_EQ(wideOfRelayString(wide), c.expected) << c.name;
        EXPECT_EQ(u.length(), c.expected.size()) << c.name;
        const std::string zeroTerminated(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(wideOfRelayString(RelayString(zeroTerminated.c_str())), c.expected) << c.name;
    }
}

TEST(RelayString, AsciiFormReplacesWideCharactersAndWidensBytesToThemselves) {
    const ANSIString a = RelayString(L"a\u00e9\U0001F600z").toASCII();
    EXPECT_STREQ(a.data(), "a??z");
    EXPECT_EQ(a.byteSize(), 4u);
    EXPECT_EQ(a.length(), 4u);

    const char latin[] = {'x', static_cast<char>(0xE9), static_cast<char>(0xFF), 0};
    const ANSIString narrow(latin);
    EXPECT_EQ(wideOfRelayString(narrow.toWide()), L"x\u00e9\u00ff");
    EXPECT_EQ(wideOfRelayString(ANSIString(L"k=1").toWide()), L"k=1");
    EXPECT_EQ(wideOfRelayString(static_cast<RelayString>(ANSIString("v"))), L"v");
    EXPECT_EQ(ANSIString(static_cast<const char*>(nullptr)).byteSize(), 0u);
}

TEST(RelayString, ReturnsEveryPooledBlock) {
    using RelayKit::Common::MemoryManagement::Internal::MemoryPoolManager;
    const size_t before = MemoryPoolManager::instance().liveBlockCount();
    {
        RelayString s(L"grow");
        for (int i = 0; i < 50; ++i) s += s.substring(0, 3);
        const UTF8String u = s.toUTF8();
        const ANSIString a = s.toASCII();
        UTF8String copy(u);
        copy = UTF8String("x");
        EXPECT_EQ(copy.length(), 1u);
        EXPECT_GT(a.byteSize(), 100u);
    }
    EXPECT_EQ(MemoryPoolManager::instance().liveBlockCount(), before);
}
