// The preprocessor over a permutation's chunks: directives, conditional
// levels, comments, and the inputs that used to hang or overflow.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShaderTestSupport.h"
#include "engine/graphics/shader/source/ShaderPreprocessor.h"

namespace keld {
namespace {

using test::Token;

// Every token the preprocessor hands on, the closing kTokenEnd left out.
std::vector<Token> run(ShaderPreprocessor& pre, const ShaderChunks& chunks) {
    pre.begin(chunks);
    std::vector<Token> out;
    for (int guard = 0; guard < 100000; ++guard) {
        const int code = pre.nextToken();
        if (code == kTokenEnd) break;
        out.push_back({code, pre.tokenText, pre.leadingWhitespace});
    }
    pre.end();
    return out;
}

std::vector<Token> run(const ShaderChunks& chunks) {
    ShaderPreprocessor pre;
    return run(pre, chunks);
}

std::vector<std::string> textsOf(const std::vector<Token>& tokens) {
    std::vector<std::string> texts;
    for (const Token& t : tokens) texts.push_back(t.text);
    return texts;
}

std::vector<std::string> texts(std::string_view source) { return textsOf(run({source})); }

using Texts = std::vector<std::string>;

TEST(ShaderPreprocessor, DefinitionsObjectLikeAreStoredFunctionLikePassOn) {
    ShaderPreprocessor pre;
    const auto tokens = run(pre, {"a\n#define F(x) (x*2)\n#define N 4\n#define G (1)\n#define E\nb"});
    EXPECT_EQ(tokens, (std::vector<Token>{{45, "a", ""},
                                          {45, "#define F(x) (x*2)", "\n"},
                                          {45, "#define G(1)", "\n"},
                                          {45, "b", ""}}));
    EXPECT_EQ(pre.macroTable, (ShaderMacroTable{{"N", "4"}, {"E", ""}}));
    // A later definition replaces the value; #undef removes it.
    run(pre, {"#define N 5 // kept\n#undef E junk\n"});
    EXPECT_EQ(pre.macroTable, (ShaderMacroTable{{"N", "5 // kept"}}));
    EXPECT_EQ(texts("#define N 4\n#if N == 4\nyes\n#endif"), Texts{"yes"});
}

TEST(ShaderPreprocessor, ConditionalsChooseBranches) {
    const struct {
        const char* source;
        Texts kept;
    } cases[] = {
        {"#if 0\na\n#if 1\nb\n#else\nc\n#endif\nd\n#else\ne\n#endif\nf", {"e", "f"}},
        {"#if 1\na\n#elif 1\nb\n#else\nc\n#endif", {"a"}},
        {"#if 0\na\n#elif 1\nb\n#elif 1\nc\n#else\nd\n#endif", {"b"}},
        {"#if 0\na\n#elif 0\nb\n#else\nc\n#endif", {"c"}},
        // Once a branch was taken, no later #elif is, whatever its value.
        {"#if 1\na\n#elif 0\nb\n#elif 1\nc\n#endif", {"a"}},
        {"#if 0\na\n#elif 1\nb\n#elif 0\nc\n#elif 1\nd\n#else\ne\n#endif", {"b"}},
        {"#define X\n#ifdef X\na\n#endif\n#ifndef X\nb\n#endif\n#ifdef Y\nc\n#else\nd\n#endif", {"a", "d"}},
        {"#ifndef Y\n#ifdef Y\na\n#else\nb\n#endif\n#endif", {"b"}},
        // Under an inactive level nothing is defined or undefined.
        {"#define A 1\n#if 0\n#define B 1\n#undef A\n#endif\n#if A && !defined(B)\nok\n#endif", {"ok"}},
        // A condition line's own comment is a comment.
        {"#if 1 // why\na\n#endif", {"a"}},
        {"#ifdef Q // why\na\n#else // other\nb\n#endif", {"b"}},
        // Levels carry across chunks of their own.
        {"#if defined(OPENGL)\ngl\n#else\nother\n#endif", {"other"}},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(c.source), c.kept) << c.source;
    EXPECT_EQ(textsOf(run({"#define OPENGL 1", "#ifdef OPENGL\n", "gl\n#endif\nend"})), (Texts{"gl", "end"}));
}

TEST(ShaderPreprocessor, CommentsVanishAndTheirLineFeedLeadsTheNextToken) {
    const auto tokens = run({"a // line ?\"\nb /* block\n #if 0 */ c /* open"});
    EXPECT_EQ(tokens, (std::vector<Token>{{45, "a", ""}, {45, "b", "\n"}, {45, "c", " "}}));
    // Comments in inactive code are comments too.
    EXPECT_EQ(texts("#if 0\n/* #endif */\na\n#endif\nb"), Texts{"b"});
}

TEST(ShaderPreprocessor, IncludeLinesAndStrayEndsPassOn) {
    const auto tokens = run({"#include \"common\"\n*/"});
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0].code, kTokenInclude);
    EXPECT_EQ(tokens[1], (Token{kTokenOther, "\"", " "}));
    EXPECT_EQ(tokens[2], (Token{kTokenIdentifier, "common", ""}));
    EXPECT_EQ(tokens[4].code, kTokenCommentEnd);
}

TEST(ShaderPreprocessor, InputsThatUsedToHangOrOverflowEndCleanly) {
    const struct {
        const char* name;
        std::string source;
        Texts kept;
    } cases[] = {
        {"self-naming macro", "#define A A\n#if A\nyes\n#else\nno\n#endif", {"no"}},
        {"cycle of two", "#define A B\n#define B A\n#if A || B\nyes\n#endif\nend", {"end"}},
        {"double number sign", "## x", {"#", "#", "x"}},
        {"unknown directive", "#pragma once", {"#", "pragma", "once"}},
        {"lone question mark", "?", {"?"}},
        {"endif first", "#endif\n#else\n#elif 1\na", {"a"}},
        {"else with no level", "#else\nb\n#endif\nc", {"b", "c"}},
        {"unclosed level", "#if 0\na", {}},
        {"deep parentheses", "#if " + std::string(5000, '(') + "1\nx\n#endif\ny", {"y"}},
        {"outside characters in inactive code", "#if 0\n? @ $\n#endif\nz", {"z"}},
        {"directive at the very end", "a #define", {"a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(c.source), c.kept) << c.name;
}

TEST(ShaderPreprocessor, OverlongTextIsCutAndLoggedOncePerShader) {
    test::LogCapture log;
    const std::string name(2000, 'n');
    const std::string value(3000, 'v');
    ShaderPreprocessor pre;
    pre.sourceName = "fx_long";
    const std::string source = name + "\n#define LONG " + value + "\n#define FN(" + value + ")\n" +
                               std::string(1500, ' ') + "after";
    const auto tokens = run(pre, {source});

    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].text, name.substr(0, 1023));
    EXPECT_EQ(tokens[1].text.size(), 1023u);
    EXPECT_EQ(tokens[1].text.substr(0, 12), "#define FN(v");
    EXPECT_EQ(tokens[2].text, "after");
    EXPECT_EQ(tokens[2].blanks.size(), 1023u);
    EXPECT_EQ(pre.macroTable["LONG"], value.substr(0, 1023));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("fx_long"), std::string::npos) << log.lines()[0];
}

}  // namespace
}  // namespace keld
