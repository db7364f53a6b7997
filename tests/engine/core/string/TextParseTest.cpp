#include "engine/core/string/TextParse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>

using namespace keld;

TEST(TextParse, ToInt) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"42", 42},          {"-17", -17},        {"+8", 8},
        {"  12", 12},        {"12abc", 12},       {"abc", 0},
        {"", 0},             {"-", 0},            {"007", 7},
        {"3.9", 3},          {"2147483647", 2147483647},
        {"2147483648", 2147483647},              {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(toInt(c.text), c.expected) << c.text;
}

TEST(TextParse, ToFloatAndDouble) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"1.5", 1.5}, {"-0.25", -0.25}, {"  2", 2.0}, {"3.5abc", 3.5}, {"1e3", 1000.0},
        {".5", 0.5},  {"abc", 0.0},     {"", 0.0},    {"1,5", 1.0},    {"+4", 4.0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(toFloat(c.text), float(c.expected)) << c.text;
        EXPECT_DOUBLE_EQ(toDouble(c.text), c.expected) << c.text;
    }
    EXPECT_DOUBLE_EQ(toDouble("0.1"), 0.1);
    EXPECT_TRUE(std::isinf(toFloat("1e50")));
}

TEST(TextParse, LengthBoundedParsers) {
    // The bytes after the length must not be read as part of the number.
    const char* text = "12345";
    EXPECT_EQ(toIntN(text, 3), 123);
    EXPECT_EQ(toIntN("-42x", 4), -42);
    EXPECT_EQ(toIntN("x42", 3), 0);
    EXPECT_EQ(toIntN("", 0), 0);
    EXPECT_EQ(toIntN(nullptr, 4), 0);
    EXPECT_FLOAT_EQ(toFloatN("1.25", 3), 1.2f);
    EXPECT_FLOAT_EQ(toFloatN("abc", 3), 0.0f);

    struct DecimalCase {
        const char* text;
        size_t length;
        int expected;
    };
    const DecimalCase decimals[] = {
        {"0042", 4, 42}, {"-007", 4, -7}, {"", 0, 0},     {"-", 1, 0},
        {"12;3", 4, 12}, {"999", 2, 99},  {"x1", 2, 0},
        {"99999999999", 11, 2147483647},
    };
    for (const DecimalCase& c : decimals) EXPECT_EQ(parseDecimalInt(c.text, c.length), c.expected) << c.text;

    struct HexCase {
        const char* text;
        size_t length;
        uint32_t expected;
    };
    const HexCase hexes[] = {
        {"ff", 2, 0xFF},           {"0xFF", 4, 0xFF},     {"0X1a2B", 6, 0x1A2B}, {"", 0, 0},
        {"0x", 2, 0},              {"12g4", 4, 0},        {"FFFFFFFF", 8, 0xFFFFFFFFu},
        {"123456789", 9, 0x23456789}, {"abcdef", 2, 0xAB},
    };
    for (const HexCase& c : hexes) EXPECT_EQ(parseHex(c.text, c.length), c.expected) << c.text;
}

TEST(TextParse, ToUInt64) {
    struct Case {
        const char* text;
        uint64_t expected;
    };
    const Case cases[] = {
        {"0", 0},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", UINT64_MAX},
        {"76561198000000000", 76561198000000000ull},
        {"123abc", 123},
        {"abc", 0},  // no leading number
        {"", 0},
        {"-5", 0},
        {" 5", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(toUInt64(c.text), c.expected) << c.text;
}

TEST(TextParse, IsNumber) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"0", true},    {"123", true},  {"-5", true},  {"1.5", true}, {"-0.5", true}, {".5", true},
        {"5.", true},   {"", false},    {"-", false},  {".", false},  {"-.", false},  {"1.2.3", false},
        {"1-2", false}, {"--1", false}, {"+1", false}, {"1e5", false}, {" 1", false}, {"abc", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isNumber(c.text), c.expected) << c.text;
}

TEST(TextParse, ParsingIgnoresTheLocale) {
    std::string previous = setlocale(LC_ALL, nullptr);
    if (!setlocale(LC_ALL, "de_DE.UTF-8") && !setlocale(LC_ALL, "de_DE.utf8") && !setlocale(LC_ALL, "de_DE"))
        GTEST_SKIP() << "no German locale installed";
    float single = toFloat("1.5");
    double twice = toDouble("2.25");
    float bounded = toFloatN("3.75", 4);
    float comma = toFloat("1,5");
    setlocale(LC_ALL, previous.c_str());
    EXPECT_FLOAT_EQ(single, 1.5f);
    EXPECT_DOUBLE_EQ(twice, 2.25);
    EXPECT_FLOAT_EQ(bounded, 3.75f);
    EXPECT_FLOAT_EQ(comma, 1.0f);
}
