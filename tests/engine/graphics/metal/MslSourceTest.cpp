// The Metal text of a permutation: a hand-written dialect fixture gives its
// golden text and passes the shim check (and fails it with one semicolon
// gone), and the pieces the writer decides are checked from hand-made parse
// results: the prelude, the structures' attributes, the entry functions'
// stage inputs, buffers, textures and samplers, and the order of it all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MslShimCheck.h"
#include "MslTestSupport.h"
#include "engine/graphics/shader/ShaderTestSupport.h"

namespace keld {
namespace {

std::string mslSourceReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

MslSourceOptions bothInputs(bool on) {
    MslSourceOptions o;
    o.cascadeViewports = o.rasterOrderGroups = on;
    return o;
}

class MslFixtureTest : public ::testing::Test {
protected:
    void SetUp() override { test::ShaderBundle::use(); }
    void TearDown() override { resetGraphicsContext(); }
    static std::string fixture() { return test::mslText("msl_golden", ShaderStateKey(), bothInputs(true)); }
};

TEST_F(MslFixtureTest, TheFixtureGivesTheGoldenText) {
    EXPECT_EQ(fixture(), mslSourceReadFile(std::filesystem::path(KELD_TEST_DATA_DIR) / "msl" / "msl_golden.metal"));
}

TEST_F(MslFixtureTest, TheFixturePassesTheShimCheckAndFailsItWithoutOneSemicolon) {
    if (!test::MslShimCheck::available()) GTEST_SKIP() << test::MslShimCheck::unavailableReason();
    const std::string good = fixture();
    std::string broken = good;
    const size_t semicolon = broken.find("fout.glow");
    ASSERT_NE(semicolon, std::string::npos);
    broken.erase(broken.find(';', semicolon), 1);
    const std::string off = test::mslText("msl_golden", ShaderStateKey(), bothInputs(false));
    const std::vector<std::string> results = test::MslShimCheck::check({good, broken, off});
    EXPECT_EQ(results[0], "");
    EXPECT_NE(results[1].find("error"), std::string::npos) << results[1];
    EXPECT_EQ(results[2], "") << "with both inputs off";
}

// --- Pieces, from hand-made parse results ------------------------------------

ShaderField mslField(std::string type, std::string name, int32_t color = -1, int32_t array = 0) {
    ShaderField f;
    f.type = std::move(type);
    f.name = std::move(name);
    f.colorIndex = color;
    f.arraySize = array;
    f.blockKind = shaderBlockKind(f.type);
    return f;
}

ShaderFunction mslFunction(std::string returnType, std::vector<ShaderField> parameters, std::string body = "") {
    ShaderFunction f;
    f.returnType = std::move(returnType);
    f.parameters = std::move(parameters);
    f.body = std::move(body);
    return f;
}

std::string text(const ShaderParseResults& parsed, bool cascade = false, bool groups = false) {
    MslSourceOptions o;
    o.cascadeViewports = cascade;
    o.rasterOrderGroups = groups;
    std::string out;
    appendMslSource(out, parsed, o);
    return out;
}

// `part` occurs in `text`, and where `then` is given it follows `part`.
::testing::AssertionResult has(const std::string& text, const std::string& part, const std::string& then = "") {
    const size_t at = text.find(part);
    if (at == std::string::npos) return ::testing::AssertionFailure() << "no \"" << part << "\" in\n" << text;
    if (!then.empty() && text.find(then, at + part.size()) == std::string::npos)
        return ::testing::AssertionFailure() << "no \"" << then << "\" after \"" << part << "\" in\n" << text;
    return ::testing::AssertionSuccess();
}

TEST(MslPieces, ThePreludeThenTheGlobalTextStartEveryText) {
    const std::string prelude =
        "#include <metal_stdlib>\nusing namespace metal;\n\n#define METAL 1\n#define CAT(x, y) CAT_I(x, y)\n"
        "#define CAT_I(x, y) x ## y\n#define lowfloat4 half4\n#define bitfieldExtract(a, o, n) extract_bits(a, o, n)\n"
        "#define gl_VertexID vertexId\n#define TEXTURE2DGET_BY_UINT(tex, uvInt) tex.read(uint2(uvInt), 0)\n"
        "#define TEXTURE2DGET(tex, uv) tex.sample(CAT(tex, Sampler), uv)\n"
        "#define TEXTURE2DMIPBIASGET(tex, uv, b) tex.sample(CAT(tex, Sampler), uv, bias(b))\n"
        "#define TEXTURE2DSHADOWGET(tex, uv) tex.sample_compare(CAT(tex, Sampler), uv.xy, uv.z)\n"
        "#define TEXTURE2DGETLOD(tex, uv, lev) tex.sample(CAT(tex, Sampler), uv, level(lev))\n"
        "#define TEXTURECUBEGET(tex, uvw) tex.sample(CAT(tex, Sampler), uvw)\n"
        "#define TEXTURECUBEGETLOD(tex, uvw, lev) tex.sample(CAT(tex, Sampler), uvw, level(lev))\n"
        "#define TEXTUREDEPTHGET(tex, uv) tex.sample(CAT(tex, Sampler), uv)\n#define discard discard_fragment()\n"
        "#define atan(y, x) atan2(y, x)\n\n";
    ShaderParseResults parsed;
    parsed.globalText = "#define TINT(c, k) ((c) * (k))\n";
    // Nothing but the structure every text has.
    EXPECT_EQ(text(parsed), prelude + parsed.globalText + "\nstruct FragmentOut { \n};\n\n");
    // The text is appended.
    std::string out = "kept";
    appendMslSource(out, parsed, {});
    EXPECT_EQ(out.rfind("kept#include", 0), 0u);
}

TEST(MslPieces, AMissingFragmentOutIsWrittenEmptyInItsNamePlace) {
    ShaderParseResults parsed;
    parsed.parsedStructs["Alpha"].members = {mslField("float", "a")};
    parsed.parsedStructs["Global"].members = {mslField("float", "time")};
    const std::string out = text(parsed);
    EXPECT_TRUE(has(out, "\tfloat a;\n};\n\nstruct FragmentOut { \n};\n\nstruct Global { \n"));
    EXPECT_EQ(parsed.findStruct("FragmentOut"), nullptr);
    // Every structure before it: last.
    parsed.parsedStructs.erase("Global");
    EXPECT_TRUE(has(text(parsed), "\tfloat a;\n};\n\nstruct FragmentOut { \n};\n\n"));
    EXPECT_EQ(text(parsed).find("struct FragmentOut"), text(parsed).rfind("struct "));
}

TEST(MslPieces, ColourOutputsAndTheirRasterOrderGroups) {
    struct Case {
        const char* name;
        std::vector<int> colours;
        bool groups;
        std::vector<std::string> suffixes;  // per member, after the colour index
    };
    const Case cases[] = {
        {"two, groups on", {0, 3}, true, {"", ", raster_order_group(1)"}},
        {"two, groups off", {0, 3}, false, {"", ""}},
        {"four, groups on",
         {0, 1, 2, 3},
         true,
         {", raster_order_group(0)", ", raster_order_group(0)", ", raster_order_group(0)", ", raster_order_group(1)"}},
        {"four, groups off", {0, 1, 2, 3}, false, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderParseResults parsed;
        std::string expected = "struct FragmentOut { \n";
        for (size_t i = 0; i < c.colours.size(); ++i) {
            const std::string name = "c" + std::to_string(i);
            parsed.parsedStructs["FragmentOut"].members.push_back(mslField("float4", name, c.colours[i]));
            expected += "\tfloat4 " + name + " [[color(" + std::to_string(c.colours[i]) + ")" + c.suffixes[i] + "]];\n";
        }
        EXPECT_TRUE(has(text(parsed, false, c.groups), expected + "};\n\n"));
    }
}

TEST(MslPieces, VertexInputsTakeAttributeIndicesAndAMatrixTakesFour) {
    ShaderParseResults parsed;
    parsed.parsedStructs["VertexIn"].members = {mslField("float3", "position"), mslField("float4x4", "instanceTransform"),
                                                mslField("float3", "normal")};
    parsed.parsedFunctions["vertexFunction"] =
        mslFunction("Interpolated", {mslField("VertexIn", "vin")}, "\tinterpolated.fragPosition = float4(0.0);");
    parsed.parsedStructs["Interpolated"].members = {mslField("float4", "fragPosition")};
    const std::string out = text(parsed);
    EXPECT_TRUE(has(out,
                    "struct VertexIn { \n\tfloat3 position [[attribute(0)]];\n"
                    "\tfloat4 instanceTransform_0 [[attribute(1)]];\n\tfloat4 instanceTransform_1 [[attribute(2)]];\n"
                    "\tfloat4 instanceTransform_2 [[attribute(3)]];\n\tfloat4 instanceTransform_3 [[attribute(4)]];\n"
                    "\tfloat3 normal [[attribute(5)]];\n};\n\n"));
    EXPECT_TRUE(has(out, "struct Interpolated { \n\tfloat4 fragPosition [[position]];\n};\n\n"));
    EXPECT_TRUE(has(out,
                    "vertex Interpolated vertexFunction(\n\tconst uint vertexId [[ vertex_id ]],\n"
                    "\tVertexIn vin [[ stage_in ]]) {\n\n\tInterpolated interpolated;\n\n"
                    "\tfloat4x4 instanceTransform = float4x4(vin.instanceTransform_0, vin.instanceTransform_1, "
                    "vin.instanceTransform_2, vin.instanceTransform_3);\n\n"
                    "\tinterpolated.fragPosition = float4(0.0);\n\n\treturn interpolated;\n}\n\n"));
    // The matrix input belongs to that text alone.
    parsed.parsedStructs["VertexIn"].members.erase(parsed.parsedStructs["VertexIn"].members.begin() + 1);
    EXPECT_EQ(text(parsed).find("instanceTransform"), std::string::npos);
}

TEST(MslPieces, CascadeViewportsPickTheViewportByInstance) {
    for (const bool matrix : {true, false}) {
        SCOPED_TRACE(matrix ? "instance matrix" : "no instance matrix");
        ShaderParseResults parsed;
        parsed.parsedStructs["Interpolated"].members = {mslField("float4", "fragPosition"), mslField("float2", "uv")};
        parsed.parsedStructs["VertexIn"].members = {mslField("float3", "position")};
        if (matrix) parsed.parsedStructs["VertexIn"].members.push_back(mslField("float4x4", "instanceTransform"));
        parsed.parsedFunctions["vertexFunction"] = mslFunction("Interpolated", {mslField("VertexIn", "vin")});
        const std::string on = text(parsed, true);
        EXPECT_TRUE(has(on, "\tfloat2 uv;\n\tuint viewport [[viewport_array_index]];\n};\n\n"));
        EXPECT_TRUE(has(on,
                        "vertexFunction(\n\tconst uint instanceId [[ instance_id ]],\n"
                        "\tconst uint vertexId [[ vertex_id ]],\n\tVertexIn vin [[ stage_in ]]) {\n\n"
                        "\tInterpolated interpolated;\n\n",
                        matrix ? "\tinterpolated.viewport = instanceId % 4;\n\n\tfloat4x4 instanceTransform"
                               : "\tinterpolated.viewport = instanceId;\n\n"));
        const std::string off = text(parsed, false);
        EXPECT_EQ(off.find("viewport"), std::string::npos);
        EXPECT_EQ(off.find("instanceId"), std::string::npos);
    }
}

// The stage structures, declared.
ShaderParseResults withStageStructs() {
    ShaderParseResults parsed;
    parsed.parsedStructs["Interpolated"].members = {mslField("float4", "fragPosition")};
    parsed.parsedStructs["VertexIn"].members = {mslField("float3", "position")};
    return parsed;
}

TEST(MslPieces, TexturesAndSamplersTakeTheRegistrationIndices) {
    ShaderParseResults parsed = withStageStructs();
    parsed.parsedFunctions["fragmentFunction"] = mslFunction(
        "FragmentOut", {mslField("Interpolated", "interpolated"), mslField("texture2d", "textureDiffuse"),
                        mslField("u8texture2d", "textureMixMask"), mslField("textureShadow", "textureShadowMap"),
                        mslField("texture2d", "textureOther"), mslField("textureCube", "textureReflectionMap"),
                        mslField("texture2dArray", "textureMix2"), mslField("u16texture2d", "textureMix3"),
                        mslField("u32texture2d", "textureMix4"), mslField("textureDepth", "textureDepthMap")});
    parsed.parsedFunctions["vertexFunction"] = mslFunction(
        "Interpolated", {mslField("VertexIn", "vin"), mslField("texture2d", "texturePositionKeyframeData"),
                         mslField("texture2d", "textureDiffuse")});
    parsed.parsedFunctions["funcSample"] = mslFunction(
        "float4", {mslField("texture2d", "textureDiffuse"), mslField("texture2d", "texturePositionKeyframeData"),
                   mslField("texture2dArray", "textureMix2")},
        "\treturn float4(0.0);");
    const std::string out = text(parsed);
    EXPECT_TRUE(has(out,
                    "fragment FragmentOut fragmentFunction(\n\tInterpolated interpolated [[ stage_in ]],\n"
                    "\ttexture2d<half> textureDiffuse [[texture(0)]], \n\tsampler textureDiffuseSampler [[sampler(0)]],\n"
                    "\ttexture2d<uchar, access::read> textureMixMask [[texture(1)]],\n"
                    "\tdepth2d<float> textureShadowMap [[texture(2)]], \n"
                    "\tsampler textureShadowMapSampler [[sampler(2)]],\n"
                    // A name outside the texture uniforms takes no index and no count.
                    "\ttexture2d<half> textureOther, \n\tsampler textureOtherSampler,\n"
                    "\ttexturecube<half> textureReflectionMap [[texture(3)]], \n"
                    "\tsampler textureReflectionMapSampler [[sampler(3)]],\n"
                    "\tsampler textureMix2Sampler [[sampler(4)]],\n"
                    "\ttexture2d<ushort, access::read> textureMix3 [[texture(5)]],\n"
                    "\ttexture2d<uint, access::read> textureMix4 [[texture(6)]],\n"
                    "\tdepth2d<float> textureDepthMap [[texture(7)]], \n"
                    "\tsampler textureDepthMapSampler [[sampler(7)]]) {\n\n\tFragmentOut fout;\n\n"));
    // The keyframe texture takes 15 and still counts.
    EXPECT_TRUE(has(out,
                    "\tVertexIn vin [[ stage_in ]],\n"
                    "\ttexture2d<half> texturePositionKeyframeData [[texture(15)]], \n"
                    "\tsampler texturePositionKeyframeDataSampler [[sampler(15)]],\n"
                    "\ttexture2d<half> textureDiffuse [[texture(1)]], \n"
                    "\tsampler textureDiffuseSampler [[sampler(1)]]) {\n\n"));
    // Helpers keep Metal's own numbering but for the keyframe texture.
    EXPECT_TRUE(has(out,
                    "float4 funcSample(\n\ttexture2d<half> textureDiffuse, \n\tsampler textureDiffuseSampler,\n"
                    "\ttexture2d<half> texturePositionKeyframeData [[texture(15)]], \n"
                    "\tsampler texturePositionKeyframeDataSampler,\n\tsampler textureMix2Sampler) {\n\n"
                    "\treturn float4(0.0);\n\n}\n\n"));
}

TEST(MslPieces, BlocksAndLooseUniformsTakeBufferIndicesPerFunction) {
    ShaderParseResults parsed = withStageStructs();
    parsed.parsedStructs["Global"].members = {mslField("float", "time")};
    parsed.parsedStructs["Transform"].members = {mslField("float4x4", "transformMatrix")};
    parsed.parsedStructs["LightSet"].members = {mslField("float4", "lights", -1, 4)};
    parsed.parsedFunctions["fragmentFunction"] =
        mslFunction("FragmentOut", {mslField("Interpolated", "interpolated"), mslField("Global", "uniGlobal"),
                                 mslField("float4", "a"), mslField("float2", "b", -1, 4), mslField("Transform", "uniTransform"),
                                 mslField("LightSet", "lightSet"), mslField("half4", "c", 3), mslField("float", "d")});
    parsed.parsedFunctions["vertexFunction"] = mslFunction("Interpolated", {mslField("VertexIn", "vin"), mslField("float", "c")});
    parsed.parsedFunctions["funcA"] = mslFunction("float", {mslField("float", "x"), mslField("float", "y", -1, 2)}, "\treturn x;");
    const std::string out = text(parsed, false, true);
    EXPECT_TRUE(has(out,
                    "\tInterpolated interpolated [[ stage_in ]],\n\tconst device Global &uniGlobal [[buffer(0)]],\n"
                    "\tconst device float4 &a [[buffer(9)]],\n\tconst device float2 *b [[buffer(10)]],\n"
                    "\tconst device Transform &uniTransform [[buffer(1)]],\n"
                    "\tconst device LightSet &lightSet [[buffer(9)]],\n"
                    "\tconst half4 c [[color(3), raster_order_group(1)]],\n"
                    "\tconst device float &d [[buffer(11)]]) {\n\n"));
    EXPECT_TRUE(has(out, "\tVertexIn vin [[ stage_in ]],\n\tconst device float &c [[buffer(9)]]) {\n\n"));
    EXPECT_TRUE(has(out, "float funcA(\n\tfloat x,\n\tconst device float *y [[buffer(9)]]) {\n\n\treturn x;\n\n}\n\n"));
    EXPECT_TRUE(has(out, "struct LightSet { \n\tfloat4 lights [4];\n};\n\n"));
    // Functions in name order: the fragment function, helpers, the vertex function.
    EXPECT_TRUE(has(out, "fragment FragmentOut fragmentFunction(", "float funcA("));
    EXPECT_TRUE(has(out, "float funcA(", "vertex Interpolated vertexFunction("));
    EXPECT_TRUE(has(text(parsed), "\tconst half4 c [[color(3)]],\n"));
}

}  // namespace
}  // namespace keld
