// The dialect's tokenizer, #if expressions, macro look-ups and the number
// readers under them.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include "ShaderTestSupport.h"
#include "engine/graphics/shader/source/ShaderNumbers.h"
#include "engine/graphics/shader/source/ShaderStream.h"

namespace keld {
namespace {

using test::Token;

// Every token of a text, the closing kTokenEnd left out.
std::vector<Token> tokensOf(std::string_view text) {
    ShaderStream stream(text);
    std::vector<Token> out;
    char token[kShaderTextSize];
    char blanks[kShaderTextSize];
    for (int guard = 0; guard < 10000; ++guard) {
        const int code = stream.readToken(token, blanks);
        if (code == kTokenEnd) break;
        out.push_back({code, token, blanks});
    }
    return out;
}

std::vector<int> codesOf(std::string_view text) {
    std::vector<int> codes;
    for (const Token& t : tokensOf(text)) codes.push_back(t.code);
    return codes;
}

TEST(ShaderStream, EveryPunctuationAndOperatorHasItsCode) {
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"(", 0},   {")", 1},   {"[", 2},   {"]", 3},   {"{", 4},   {"}", 5},   {"//", 15}, {"/*", 16},
        {"*/", 17}, {"==", 18}, {"!=", 19}, {">=", 20}, {">", 21},  {"<=", 22}, {"<", 23},  {"&&", 24},
        {"||", 25}, {"<<", 26}, {">>", 27}, {"=", 28},  {"+", 29},  {"+=", 30}, {"-", 31},  {"-=", 32},
        {"%", 33},  {"*", 34},  {"*=", 35}, {"/", 36},  {"/=", 37}, {".", 38},  {"!", 39},  {"|", 40},
        {"&", 41},  {"^", 42},  {";", 43},  {",", 44},  {"abc_1", 45}, {"_x", 45}, {"12.5", 46},
    };
    for (const auto& c : cases) {
        const auto tokens = tokensOf(c.text);
        ASSERT_EQ(tokens.size(), 1u) << c.text;
        EXPECT_EQ(tokens[0].code, c.code) << c.text;
        EXPECT_EQ(tokens[0].text, c.text);
    }
}

TEST(ShaderStream, DirectivesMatchAsPrefixesInTheirOrder) {
    const struct {
        const char* text;
        std::vector<Token> tokens;
    } cases[] = {
        {"#define", {{6, "#define", ""}}},
        {"#undef", {{7, "#undef", ""}}},
        {"#ifdef", {{8, "#ifdef", ""}}},
        {"#ifndef", {{9, "#ifndef", ""}}},
        {"#if", {{10, "#if", ""}}},
        {"#endif", {{11, "#endif", ""}}},
        {"#include", {{12, "#include", ""}}},
        {"#else", {{13, "#else", ""}}},
        {"#elif", {{14, "#elif", ""}}},
        {"#ifx", {{10, "#if", ""}, {45, "x", ""}}},
        {"#endifs", {{11, "#endif", ""}, {45, "s", ""}}},
        {"#elsewhere", {{13, "#else", ""}, {45, "where", ""}}},
        // A number sign before no directive word is a character of its own.
        {"##", {{48, "#", ""}, {48, "#", ""}}},
        {"#pragma", {{48, "#", ""}, {45, "pragma", ""}}},
        {"# define", {{48, "#", ""}, {45, "define", " "}}},
        {"#", {{48, "#", ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
}

TEST(ShaderStream, NumbersAndIdentifiersSplitWhereTheDialectSays) {
    EXPECT_EQ(tokensOf("1.0f"), (std::vector<Token>{{46, "1.0", ""}, {45, "f", ""}}));
    EXPECT_EQ(tokensOf("a.b"), (std::vector<Token>{{45, "a", ""}, {38, ".", ""}, {45, "b", ""}}));
    EXPECT_EQ(tokensOf(".5"), (std::vector<Token>{{38, ".", ""}, {46, "5", ""}}));
    EXPECT_EQ(tokensOf("1.2.3e4"), (std::vector<Token>{{46, "1.2.3", ""}, {45, "e4", ""}}));
    EXPECT_EQ(tokensOf("x2y"), (std::vector<Token>{{45, "x2y", ""}}));
    // Two-character operators win over one-character ones.
    EXPECT_EQ(codesOf("a+=b--c*/d/**/"), (std::vector<int>{45, 30, 45, 31, 31, 45, 17, 45, 16, 17}));
}

TEST(ShaderStream, BlanksBeforeATokenAreHandedBack) {
    const auto tokens = tokensOf(" \t\r\nfloat  x");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].blanks, " \t\r\n");
    EXPECT_EQ(tokens[1].blanks, "  ");
    ShaderStream stream("x  \n");
    char token[kShaderTextSize];
    char blanks[kShaderTextSize];
    EXPECT_EQ(stream.readToken(token, blanks), kTokenIdentifier);
    EXPECT_EQ(stream.readToken(token, blanks), kTokenEnd);
    EXPECT_STREQ(token, "");
    EXPECT_EQ(stream.remaining(), 0);
}

TEST(ShaderStream, CharactersOutsideTheDialectAreConsumedOneByOne) {
    // Each would otherwise give "end" without moving, and a reader asking
    // again would never get past it.
    for (const char* text : {"?", ":", "~", "\\", "\"", "'", "@", "$", "`", "\x01", "\x7f", "\xc3"}) {
        const auto tokens = tokensOf(std::string(text) + "x");
        ASSERT_EQ(tokens.size(), 2u) << int(text[0]);
        EXPECT_EQ(tokens[0].code, kTokenOther);
        EXPECT_EQ(tokens[0].text, text);
        EXPECT_EQ(tokens[1], (Token{45, "x", ""}));
    }
    // A zero byte inside a chunk is consumed like any other.
    EXPECT_EQ(codesOf(std::string_view("a\0b", 3)), (std::vector<int>{45, 48, 45}));
}

TEST(ShaderStream, OverlongTokensAndBlankRunsKeep1023Characters) {
    const std::string name(2000, 'n');
    const std::string blanks(1500, ' ');
    const std::string text = blanks + name + " next";
    ShaderStream stream(text);
    char token[kShaderTextSize];
    char blank[kShaderTextSize];
    EXPECT_EQ(stream.readToken(token, blank), kTokenIdentifier);
    EXPECT_EQ(std::string(token), name.substr(0, 1023));
    EXPECT_EQ(std::string(blank), blanks.substr(0, 1023));
    EXPECT_TRUE(stream.overflowed);
    // The rest of the name was consumed with it.
    EXPECT_EQ(stream.readToken(token, blank), kTokenIdentifier);
    EXPECT_STREQ(token, "next");

    const std::string sevens(3000, '7');
    ShaderStream digits(sevens);
    EXPECT_EQ(digits.readToken(token, blank), kTokenNumber);
    EXPECT_EQ(std::string(token).size(), 1023u);
    EXPECT_EQ(digits.readToken(token, blank), kTokenEnd);
}

TEST(ShaderStream, DirectiveValuesJoinContinuedLines) {
    const struct {
        const char* text;
        const char* value;
        const char* rest;
    } cases[] = {
        {"  \t 1 + 2\nnext", "1 + 2", "next"},
        {"a \\\nb\\\r\nc\nnext", "a bc", "next"},
        {"a\\b\r\nnext", "a\\b\r", "next"},  // a carriage return stays in the value
        {"x // not a comment here\n", "x // not a comment here", ""},
        {"no line feed", "no line feed", ""},
    };
    char value[kShaderTextSize];
    for (const auto& c : cases) {
        ShaderStream stream(c.text);
        const int32_t length = stream.readValue(value);
        EXPECT_EQ(std::string(value, size_t(length)), c.value) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.cursor), size_t(stream.remaining())), c.rest);
    }
    const std::string longValue = std::string(1200, 'v') + "\nafter";
    ShaderStream overlong(longValue);
    EXPECT_EQ(overlong.readValue(value), 1023);
    EXPECT_TRUE(overlong.overflowed);
    EXPECT_EQ(overlong.remaining(), 5);
}

TEST(ShaderStream, LineSkipsStopBeforeLineEndsAndComments) {
    ShaderStream line("X junk // c\nnext");
    line.skipDirectiveLine();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.cursor), 4), "// c");
    ShaderStream comment(" text\r\nnext");
    comment.skipLineComment();
    EXPECT_EQ(*comment.cursor, '\r');
    ShaderStream block(" a * / b */after");
    block.skipBlockComment();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.cursor), size_t(block.remaining())), "after");
    ShaderStream open(" never closed *");
    open.skipBlockComment();
    EXPECT_EQ(open.remaining(), 0);
}

// --- #if expressions ------------------------------------------------------------

float evaluate(std::string_view text, const ShaderMacroTable& macros = {}) {
    ShaderStream stream(text);
    return stream.evaluateCondition(macros);
}

TEST(ShaderCondition, ValuesOfExpressions) {
    const ShaderMacroTable macros = {
        {"A", "B"}, {"B", "3"}, {"N", "4"}, {"SELF", "SELF"}, {"P", "Q"}, {"Q", "P"},
        {"HALF", " 0.5 trailing"}, {"NAME", "nothing"}, {"EMPTY", ""}, {"BIG", "99999999999999999999999"},
    };
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"2*3+1 == 8", 1.0f},  // + and - reduce before * and /
        {"2*3+1", 8.0f},
        {"defined(X) && X > 1", 0.0f},
        {"defined(N) && N > 1", 1.0f},
        {"A", 3.0f},
        {"1 || 0 && 0", 0.0f},  // && and || share the last pass, left to right
        {"0.0005 == 0", 1.0f},
        {"0.0005 != 0", 0.0f},
        {"!!1", 1.0f},
        {"!!5", 5.0f},  // a repeated sign cancels the one before it
        {"--2 == 2", 1.0f},
        {"-!0", -1.0f},
        {"!-1", 0.0f},
        {"(1+2)*3", 9.0f},
        {"10 - 4 - 3", 3.0f},
        {"8 / 2 / 2", 2.0f},
        {"3 >= 3", 1.0f},
        {"3 > 3", 0.0f},
        {"2 <= 1", 0.0f},
        {"3 <= 3", 1.0f},
        {"2 < 2", 0.0f},
        {"1 < 2", 1.0f},
        {"N", 4.0f},
        {"UNDEFINED", 0.0f},
        {"NAME", 0.0f},  // a value naming no macro
        {"EMPTY", 0.0f},
        {"HALF * 4", 2.0f},
        {"SELF", 0.0f},
        {"P + 1", 1.0f},
        {"BIG > 1", 1.0f},
        {"", 0.0f},
        {"7", 7.0f},
        {"1 % 2", 1.0f},  // passed over: the first operand stands
        {"1 +", 1.0f},    // a missing operand counts 0
        {"4 // 5", 4.0f},
        {"2) + 5", 2.0f},  // a closing parenthesis ends the top level too
        {"(3", 3.0f},
        {"1 / 0 > 1000", 1.0f},
        {"0 / 0 == 0", 0.0f},
        {"1 ? 2 : 3", 1.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(evaluate(c.text, macros), c.value) << c.text;
}

TEST(ShaderCondition, ParenthesesNestDeeplyWithoutBound) {
    // 63 levels are evaluated; from the 64th on a level counts 0.
    const auto nested = [](int depth, const char* inner) {
        return std::string(size_t(depth), '(') + inner + std::string(size_t(depth), ')');
    };
    EXPECT_FLOAT_EQ(evaluate(nested(63, "5") + " + 1"), 6.0f);
    EXPECT_FLOAT_EQ(evaluate(nested(64, "5") + " + 1"), 1.0f);
    EXPECT_FLOAT_EQ(evaluate(nested(100000, "5") + " + 1"), 1.0f);
    EXPECT_FLOAT_EQ(evaluate(std::string(100000, '(')), 0.0f);
    // Any number of operators on one level.
    std::string sum = "0";
    for (int i = 0; i < 500; ++i) sum += " + 1";
    EXPECT_FLOAT_EQ(evaluate(sum + " == 500"), 1.0f);
}

TEST(ShaderMacros, ValuesFollowNamesAndStopAtCycles) {
    const ShaderMacroTable macros = {{"A", "B"}, {"B", "C"}, {"C", "7 "}, {"X", "Y"}, {"Y", "Z"}, {"Z", "X"},
                                     {"S", "S"}, {"U", "_u"}, {"_u", "(1)"}, {"D", "Dangling"}};
    EXPECT_EQ(macroValue(macros, "A"), "7 ");
    EXPECT_EQ(macroValue(macros, "U"), "(1)");
    EXPECT_EQ(macroValue(macros, "X"), std::nullopt);
    EXPECT_EQ(macroValue(macros, "S"), std::nullopt);
    EXPECT_EQ(macroValue(macros, "D"), std::nullopt);
    EXPECT_EQ(macroValue(macros, "missing"), std::nullopt);
    EXPECT_TRUE(isMacroDefined(macros, "S"));
    EXPECT_FALSE(isMacroDefined(macros, "s"));
}

TEST(ShaderNumbers, ReadTheLongestNumericStartAndSaturate) {
    EXPECT_EQ(shaderDecimalInteger("  42abc"), 42);
    EXPECT_EQ(shaderDecimalInteger("-17"), -17);
    EXPECT_EQ(shaderDecimalInteger("+8"), 8);
    EXPECT_EQ(shaderDecimalInteger("abc"), 0);
    EXPECT_EQ(shaderDecimalInteger(""), 0);
    EXPECT_EQ(shaderDecimalInteger("2147483647"), INT_MAX);
    EXPECT_EQ(shaderDecimalInteger("2147483648"), INT_MAX);
    EXPECT_EQ(shaderDecimalInteger("99999999999999999999999999"), INT_MAX);
    EXPECT_EQ(shaderDecimalInteger("-2147483648"), INT_MIN);
    EXPECT_EQ(shaderDecimalInteger("-99999999999999999999999999"), INT_MIN);

    EXPECT_FLOAT_EQ(shaderDecimalFloat("1.5x"), 1.5f);
    EXPECT_FLOAT_EQ(shaderDecimalFloat(" -.25"), -0.25f);
    EXPECT_FLOAT_EQ(shaderDecimalFloat("1e3"), 1000.0f);
    EXPECT_FLOAT_EQ(shaderDecimalFloat("2e"), 2.0f);
    EXPECT_FLOAT_EQ(shaderDecimalFloat("1.2.3"), 1.2f);
    EXPECT_FLOAT_EQ(shaderDecimalFloat("."), 0.0f);
    EXPECT_FLOAT_EQ(shaderDecimalFloat("inf"), 0.0f);
    EXPECT_FLOAT_EQ(shaderDecimalFloat("0x10"), 0.0f);
    EXPECT_EQ(shaderDecimalFloat("1e39"), FLT_MAX);
    EXPECT_EQ(shaderDecimalFloat("-1e400"), -FLT_MAX);
    EXPECT_EQ(shaderDecimalFloat(std::string(400, '9')), FLT_MAX);
    EXPECT_EQ(shaderDecimalFloat("1e-400"), 0.0f);
    EXPECT_EQ(shaderDecimalFloat("0." + std::string(400, '0') + "1"), 0.0f);
    EXPECT_EQ(shaderDecimalFloat("0.0001e-99999999999"), 0.0f);
}

}  // namespace
}  // namespace keld
