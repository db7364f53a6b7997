// The GLSL text of a permutation: the golden texts of a hand-written dialect
// shader at both versions, the pieces the writer decides (member arrays,
// colour outputs, function order, uniforms), the prefix rewrites and the
// version choice. No GL is needed: the text is written before any compile.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/gl/shader/GlslSource.h"
#include "engine/graphics/shader/ShaderTestSupport.h"

namespace keld {
namespace {

// Family 7 with bit 8: the framebuffer-fetch extension a colour read needs.
ShaderStateKey fetchKey() {
    ShaderStateKey key;
    key.word0 = (uint64_t(7) << 60) | (uint64_t(1) << 8);
    return key;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GlslSourceTest : public testing::Test {
protected:
    void SetUp() override { test::ShaderBundle::use(); }
    void TearDown() override { resetGraphicsContext(); }

    static std::string generated(const std::string& name, const ShaderStateKey& key, int apiVersion) {
        setGraphicsApi(kGraphicsApiOpenGlEs, apiVersion);
        KdShader_Gl shader(name, key);
        shader.generateSource();
        return shader.glslText;
    }
};

TEST_F(GlslSourceTest, TheFixtureGivesTheGoldenTextAtBothVersions) {
    const std::filesystem::path golden = std::filesystem::path(KELD_TEST_DATA_DIR) / "glsl";
    EXPECT_EQ(generated("glsl_golden", fetchKey(), 30), readFile(golden / "glsl_golden_300.glsl"));
    EXPECT_EQ(generated("glsl_golden", fetchKey(), 20), readFile(golden / "glsl_golden_200.glsl"));
}

// --- Pieces, from hand-made parse results ------------------------------------

ShaderField field(std::string type, std::string name, int32_t color = -1, int32_t array = 0) {
    ShaderField f;
    f.type = std::move(type);
    f.name = std::move(name);
    f.colorIndex = color;
    f.arraySize = array;
    f.blockKind = shaderBlockKind(f.type);
    return f;
}

ShaderFunction function(std::string returnType, std::vector<ShaderField> parameters, std::string body) {
    ShaderFunction f;
    f.returnType = std::move(returnType);
    f.parameters = std::move(parameters);
    f.body = std::move(body);
    return f;
}

std::string text(const ShaderParseResults& parsed, int glslVersion, int apiVersion = 0) {
    GlslSourceOptions o;
    o.name = "piece";
    o.glslVersion = glslVersion;
    o.apiVersion = apiVersion ? apiVersion : (glslVersion >= 300 ? 30 : 20);
    std::string out;
    appendGlslSource(out, parsed, o);
    // Only what follows the fixed macros.
    const size_t start = out.find("\n\n\n\n\n");
    return start == std::string::npos ? out : out.substr(start + 5);
}

TEST(GlslPieces, ArrayMembersOfStructuresAndBlocks) {
    ShaderParseResults parsed;
    parsed.parsedStructs["LightSet"].members = {field("float4", "lights", -1, 4)};
    parsed.parsedStructs["Light"].members = {field("float4", "lights", -1, 4)};
    parsed.parsedFunctions["vertexFunction"] = function("Interpolated", {field("Light", "uniLight")}, "");
    const std::string out = text(parsed, 300);
    EXPECT_NE(out.find("struct LightSet { \n\tfloat4 lights [4];\n};\n\n"), std::string::npos) << out;
    EXPECT_NE(out.find("layout(std140) uniform Light {\n\tfloat4 lights[4];\n} uniLight;\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("struct Light {"), std::string::npos) << "block structures are not written as structures";
    // Below API version 30 the block's members are plain uniforms.
    EXPECT_NE(text(parsed, 200).find("uniform float4 lights[4];\n"), std::string::npos);
}

TEST(GlslPieces, ColourOutputReadIsInoutWhetherOrNotWritten) {
    struct Case {
        const char* name;
        bool written;
        const char* expected;
    };
    const Case cases[] = {
        {"read and written", true, "layout(location = 0) inout float4 colorData;\n"},
        {"only read", false, "layout(location = 0) inout half4 previous;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderParseResults parsed;
        if (c.written) parsed.parsedStructs["FragmentOut"].members = {field("float4", "colorData", 0)};
        parsed.parsedFunctions["fragmentFunction"] =
            function("FragmentOut", {field("Interpolated", "interpolated"), field("half4", "previous", 0)}, "");
        const std::string out = text(parsed, 300);
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
        EXPECT_EQ(text(parsed, 200).find("layout("), std::string::npos) << "nothing is declared below 300";
    }
    ShaderParseResults onlyWritten;
    onlyWritten.parsedStructs["FragmentOut"].members = {field("float4", "colorData", 1)};
    onlyWritten.parsedFunctions["fragmentFunction"] = function("FragmentOut", {}, "");
    EXPECT_NE(text(onlyWritten, 300).find("layout(location = 1) out float4 colorData;\n"), std::string::npos);
}

TEST(GlslPieces, HelpersComeInNameOrderAndOnlyEntriesAreGuarded) {
    ShaderParseResults parsed;
    parsed.parsedFunctions["vertexFunction"] = function("Interpolated", {}, " v();");
    parsed.parsedFunctions["a"] = function("float", {field("float", "x"), field("float2", "y")}, " return x;");
    const std::string helper = "float a(float x,float2 y) {\n\n return x;\n\n}\n\n";
    const std::string entry = "#ifdef VERTEX_SHADER\nvoid main() {\n\nfloat4 fragPosition; \n v();\n"
                              "gl_Position = fragPosition;\n\n\n}\n\n#endif\n\n\n\n";
    EXPECT_EQ(text(parsed, 300), helper + entry);
}

TEST(GlslPieces, UniformParametersBySamplerAndArray) {
    ShaderParseResults parsed;
    parsed.parsedFunctions["fragmentFunction"] = function(
        "FragmentOut",
        {field("Interpolated", "interpolated"), field("texture2d", "textureDiffuse"),
         field("textureShadow", "textureShadow"), field("textureCube", "textureReflectionMap"),
         field("textureOdd", "textureMixMask"), field("u8texture2d", "textureMix2"),
         field("float4", "pixelLightColors", -1, 8), field("float", "time")},
        "");
    const std::string out = text(parsed, 300);
    for (const char* line :
         {"uniform sampler2DLow textureDiffuse;\n", "uniform sampler2DShadow textureShadow;\n",
          "uniform samplerCube textureReflectionMap;\n", "uniform textureMixMask;\n",
          "uniform u8texture2d textureMix2;\n", "uniform float4 pixelLightColors[8];\n", "uniform float time;\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(out.find("interpolated;"), std::string::npos) << "the stage's own structures are no uniforms";
}

TEST(GlslPieces, PrefixRewrites) {
    struct Case {
        const char* in;
        int version;
        const char* out;
    };
    const Case cases[] = {
        {"vin.position", 300, "    position"},
        {"interpolated.uv", 300, "             uv"},
        {"fout.color0", 300, "     color0"},
        {"half4(1.0) half(2) half2(a) half3(b)", 300, "_alf4(1.0) _alf(2) _alf2(a) _alf3(b)"},
        {"uint(x) uint4(y) uchar2(z) uchar4(w)", 300, "_int(x) _int4(y) _char2(z) _char4(w)"},
        {"myhalf(1) xvin.y", 300, "my_alf(1) x    y"},  // anywhere, not only at a word start
        {"half4 c; uint n;", 300, "half4 c; uint n;"},   // declarations keep their type names
        {"uniGlobal.time uniTransform.m uniBones.b uniSsao.s", 200,
         "          time              m          b         s"},
        {"uniGlobal.time", 300, "uniGlobal.time"},
        {"vin", 300, "vin"},  // a pattern cut by the end is no match
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        stripDialectPrefixes(s.data(), s.data() + s.size(), c.version);
        EXPECT_EQ(s, c.out) << c.in;
    }
    // The walk ends at a terminating zero inside the range.
    std::string cut("vin\0vin.x", 9);
    stripDialectPrefixes(cut.data(), cut.data() + cut.size(), 300);
    EXPECT_EQ(cut, std::string("vin\0vin.x", 9));
}

TEST(GlslPieces, VersionChoice) {
    ShaderStateKey plain;
    ShaderStateKey bit59;
    bit59.word0 = uint64_t(1) << 59;
    ShaderStateKey bit14;
    bit14.word0 = uint64_t(1) << 14;
    struct Case {
        const char* name;
        ShaderStateKey key;
        int api;
        int expected;
    };
    const Case cases[] = {
        {"anything", plain, 30, 300},      {"anything", plain, 31, 300},
        {"anything", plain, 20, 200},      {"DL_FirstPass", plain, 20, 300},
        {"MyDeferredThing", plain, 20, 300}, {"FL_PBR", plain, 20, 200},
        {"FL_PBR", bit59, 20, 300},        {"xFL_Mainy", bit59, 20, 300},
        {"PerPixelMultipleLights", bit59, 20, 300}, {"ShadowVolume", bit14, 20, 300},
        {"ShadowVolumeFade", bit14, 20, 200}, {"ShadowVolume", plain, 20, 200},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseGlslVersion(c.name, c.key, c.api), c.expected) << c.name << " " << c.api;
}

TEST_F(GlslSourceTest, StagePrefixFollowsVersionAndApi) {
    setGraphicsApi(kGraphicsApiOpenGlEs, 20);
    KdShader_Gl deferred("DL_FirstPass", ShaderStateKey{});
    EXPECT_EQ(deferred.glslVersion, 300);
    EXPECT_EQ(deferred.stagePrefix(true), "#version 300 es\n#define VERTEX_SHADER 1\n");
    KdShader_Gl forward("FL_PBR", ShaderStateKey{});
    EXPECT_EQ(forward.stagePrefix(false), "#define FRAGMENT_SHADER 1\n");
    setGraphicsApi(kGraphicsApiOpenGlEs, 31);
    KdShader_Gl newer("FL_PBR", ShaderStateKey{});
    EXPECT_EQ(newer.stagePrefix(true), "#version 310 es\n#define VERTEX_SHADER 1\n");
}

}  // namespace
}  // namespace keld
