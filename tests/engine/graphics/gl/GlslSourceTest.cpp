// The GLSL text of a permutation: the golden texts of a hand-written dialect
// shader at both versions, the pieces the writer decides (member arrays,
// colour outputs, function order, uniforms), the prefix rewrites and the
// version choice. No GL is needed: the text is written before any compile.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/objects/KdShader_Gl.h"
#include "engine/graphics/gl/shader/GlslSource.h"
#include "GlslPrefixReference.h"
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

class GlslSourceTest : public ::testing::Test {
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

TEST(GlslPieces, PrefixRewritesMatchThePlainPassOnMixedText) {
    // Pieces of patterns, whole patterns, their neighbours and zeros, glued
    // at random; then every pattern cut at each length at the range's end.
    const std::string pieces[] = {
        "vin.", "vin", "vi", "fout.", "fout", "interpolated.", "interpolated", "half", "half(", "half4(", "half5(",
        "half1(", "uint", "uint(", "uint2(", "uint3", "uchar", "uchar(", "uchar2(", "uchar4(", "uchar5(", "uni",
        "uniGlobal.", "uniGlobal", "uniTransform.", "uniBones.", "uniSsao.", "uniform", "u", "h", "f", "i", "v",
        "(", "2", ".", " ", "\n", "x", std::string(1, '\0')};
    std::mt19937 random(7);
    std::vector<std::string> inputs;
    for (int n = 0; n < 2000; ++n) {
        std::string s;
        const size_t count = random() % 24;
        for (size_t i = 0; i < count; ++i) s += pieces[random() % std::size(pieces)];
        inputs.push_back(std::move(s));
    }
    for (const std::string& piece : pieces) {
        for (size_t cut = 0; cut <= piece.size(); ++cut) inputs.push_back("a" + piece.substr(0, cut));
    }
    for (const std::string& input : inputs) {
        for (const int version : {200, 300}) {
            std::string ours = input;
            std::string plain = input;
            stripDialectPrefixes(ours.data(), ours.data() + ours.size(), version);
            test::referenceStripDialectPrefixes(plain.data(), plain.data() + plain.size(), version);
            ASSERT_EQ(ours, plain) << ::testing::PrintToString(input) << " at " << version;
        }
    }
    // A range that ends inside a pattern whose rest follows in memory.
    for (const std::string& piece : pieces) {
        for (size_t cut = 0; cut < piece.size(); ++cut) {
            std::string ours = "a" + piece;
            std::string plain = ours;
            stripDialectPrefixes(ours.data(), ours.data() + 1 + cut, 200);
            test::referenceStripDialectPrefixes(plain.data(), plain.data() + 1 + cut, 200);
            ASSERT_EQ(ours, plain) << ::testing::PrintToString(piece) << " cut at " << cut;
        }
    }
}

TEST(GlslPieces, ExtensionLinesFollowTheirKeyBitsAndTheDriver) {
    constexpr uint64_t kShadowMap = uint64_t(1) << 34;
    constexpr uint64_t kShadowSampler = uint64_t(1) << 39;
    constexpr uint64_t kReflectionMap = uint64_t(1) << 29;
    constexpr uint64_t kReflectionLod = uint64_t(1) << 5;  // high word
    const char* shadow = "#ifdef FRAGMENT_SHADER\n#extension GL_EXT_shadow_samplers : require\r\n#endif\n";
    const char* lod = "#ifdef FRAGMENT_SHADER\n#extension GL_EXT_shader_texture_lod : require\r\n#endif\n";
    const char* fetch = "#extension GL_EXT_shader_framebuffer_fetch : require\r\n";
    const char* layer = "#extension GL_ARB_shader_viewport_layer_array : enable\n";
    struct Case {
        const char* name;
        const char* shaderName;
        int version;
        uint64_t word0;
        uint64_t word1;
        bool driverHas;  // shadow samplers, texture LOD, several viewports
        const char* line;
        bool expected;
    };
    const Case cases[] = {
        {"shadow samplers on ES 2", "FL_PBR", 200, kShadowMap | kShadowSampler, 0, true, shadow, true},
        {"shadow map without its sampler", "FL_PBR", 200, kShadowMap, 0, true, shadow, false},
        {"sampler without the shadow map", "FL_PBR", 200, kShadowSampler, 0, true, shadow, false},
        {"a driver without shadow samplers", "FL_PBR", 200, kShadowMap | kShadowSampler, 0, false, shadow, false},
        {"shadow samplers are core at 300", "FL_PBR", 300, kShadowMap | kShadowSampler, 0, true, shadow, false},
        {"reflection LOD on ES 2", "FL_Main", 200, kReflectionMap, kReflectionLod, true, lod, true},
        {"reflection without LOD", "FL_Main", 200, kReflectionMap, 0, true, lod, false},
        {"LOD for another shader", "UI_Basic", 200, kReflectionMap, kReflectionLod, true, lod, false},
        {"a colour read of family 7", "FL_PBR", 300, (uint64_t(7) << 60) | (uint64_t(1) << 8), 0, false, fetch, true},
        {"family 7 without the read", "FL_PBR", 300, uint64_t(7) << 60, 0, false, fetch, false},
        {"family 2 with bit 59", "FL_PBR", 300, uint64_t(5) << 59, 0, false, fetch, true},
        {"the volume shadow's read", "ShadowVolume", 300, uint64_t(1) << 14, 0, false, fetch, true},
        {"cascades drawn through viewport layers", "FL_PBR", 300, 0, uint64_t(1) << 17, true, layer, true},
        {"cascades on a driver without viewport layers", "FL_PBR", 300, 0, uint64_t(1) << 17, false, layer, false},
    };
    for (const Case& c : cases) {
        GlslSourceOptions o;
        o.name = c.shaderName;
        o.key.word0 = c.word0;
        o.key.word1 = c.word1;
        o.glslVersion = c.version;
        o.apiVersion = c.version >= 300 ? 30 : 20;
        o.shadowSamplers = o.textureLod = o.multipleViewports = c.driverHas;
        std::string out;
        appendGlslSource(out, ShaderParseResults{}, o);
        const std::string head = out.substr(0, out.find("#define ENGINE_VERSION"));
        EXPECT_EQ(head.find(c.line) != std::string::npos, c.expected) << c.name << ":\n" << head;
    }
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
