// Shader files of the bundle: reading, the caches, and splitting a shader
// file at its include lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ShaderTestSupport.h"
#include "engine/graphics/shader/source/ShaderFiles.h"
#include "engine/graphics/shader/source/ShaderPreprocessor.h"

namespace keld {
namespace {

using Pieces = std::vector<std::string_view>;

class ShaderFilesTest : public ::testing::Test {
protected:
    void SetUp() override { bundle = &test::ShaderBundle::use(); }
    void TearDown() override { setDeferredLightShaderName(""); }
    test::ShaderBundle* bundle = nullptr;
};

TEST_F(ShaderFilesTest, AnIncludeMidFileMakesThreePieces) {
    bundle->write("inc_a.vsh", "before\n#include \"common\"\nafter\n");
    const std::string common = test::fixtureText("common.vsh");
    EXPECT_EQ(splitShaderIncludes("inc_a"), (Pieces{"before\n", common, "after\n"}));

    // The include line inside common.vsh is not expanded: it reaches the
    // parser as a token.
    const Pieces& pieces = shaderSourcePieces("inc_a");
    const ShaderChunks chunks(pieces.begin(), pieces.end());
    ShaderPreprocessor pre;
    pre.begin(chunks);
    int includes = 0;
    for (int code = pre.nextToken(); code != kTokenEnd; code = pre.nextToken()) includes += code == kTokenInclude;
    EXPECT_EQ(includes, 1);
}

TEST_F(ShaderFilesTest, WhichLinesAreIncludeLines) {
    test::LogCapture log;
    bundle->write("inc_forms.vsh",
                  "a\r\n"
                  "  \t#include \"common\"\r\n"
                  "\n\n"
                  "#include\t\"common\"\n"
                  "#include\"common\"\n"
                  "x #include \"common\"\n"
                  "#include common\n"
                  "    #include \"unterminated\n"
                  "#include \"[[NOT_A_FILE]]\"\n"
                  "z");
    const std::string& common = readShaderFile("common");
    EXPECT_EQ(splitShaderIncludes("inc_forms"),
              (Pieces{"a\r\n", common, common,
                      "#include\"common\"\nx #include \"common\"\n#include common\n", "z"}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("inc_forms.vsh"), std::string::npos) << log.lines()[0];
}

TEST_F(ShaderFilesTest, TheRestOfAnOverlongLineIsNoLineOfItsOwn) {
    const std::string longLine = std::string(511, '/') + "#include \"common\"\n";
    bundle->write("inc_long.vsh", longLine + "#include \"common\"\n");
    EXPECT_EQ(splitShaderIncludes("inc_long"), (Pieces{longLine, readShaderFile("common")}));
}

TEST_F(ShaderFilesTest, TheLightingIncludeNamesTheDeferredLightShader) {
    EXPECT_EQ(deferredLightShaderName(), "");
    setDeferredLightShaderName("DL_FixtureLight");
    const Pieces pieces = splitShaderIncludes("fx_deferred");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], "struct VertexIn {\n    float3 position;\n};\n");
    EXPECT_EQ(pieces[1], test::fixtureText("_DL_FixtureLight.vsh"));
    EXPECT_EQ(pieces[2].substr(0, 22), "float4 vertexFunction(");
}

TEST_F(ShaderFilesTest, TextEndsAtTheFirstZeroByte) {
    bundle->write("zero_text.vsh", std::string("abc\0#include \"common\"\n", 23));
    EXPECT_EQ(readShaderFile("zero_text"), "abc");
    EXPECT_EQ(splitShaderIncludes("zero_text"), Pieces{"abc"});
    bundle->write("empty_text.vsh", "");
    EXPECT_TRUE(splitShaderIncludes("empty_text").empty());
}

TEST_F(ShaderFilesTest, FilesAreReadOnceAndShadersSplitOnce) {
    bundle->write("once_a.vsh", "float funcA() {}\n");
    const Pieces& first = shaderSourcePieces("once_a");
    bundle->remove("once_a.vsh");
    EXPECT_EQ(&shaderSourcePieces("once_a"), &first);
    EXPECT_EQ(readShaderFile("once_a"), "float funcA() {}\n");
    EXPECT_EQ(sourcePieceCache().count("once_a"), 1u);

    // A failed look-up caches nothing: the file is found once it exists.
    EXPECT_EQ(findShaderFile("later_a"), nullptr);
    bundle->write("later_a.vsh", "x");
    ASSERT_NE(findShaderFile("later_a"), nullptr);
    EXPECT_EQ(*findShaderFile("later_a"), "x");
}

// Death tests read standard error; log lines go to standard output.
void logToStderr(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

TEST_F(ShaderFilesTest, AMissingFileEndsTheProgramNamingIt) {
    EXPECT_DEATH(
        {
            setLogSink(logToStderr);
            readShaderFile("no_such_shader");
        },
        "no_such_shader\\.vsh");
    bundle->write("inc_missing.vsh", "#include \"no_such_include\"\n");
    EXPECT_DEATH(
        {
            setLogSink(logToStderr);
            splitShaderIncludes("inc_missing");
        },
        "no_such_include\\.vsh");
}

}  // namespace
}  // namespace keld
