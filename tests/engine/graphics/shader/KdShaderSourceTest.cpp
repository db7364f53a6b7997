// Preparing a permutation's source: the common header, the key's defines
// and the file's pieces through the preprocessor and parser, on the fixture
// shaders of a temporary bundle; and the recording back end building the
// interface its source declares.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShaderTestSupport.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/shader/source/KdShaderSource.h"
#include "support/GraphicsDoubles.h"

namespace keld {
namespace {

using testing::RecordingGraphicsTest;

using test::keys;

std::vector<std::string> memberNames(const ShaderParseResults& parsed, const char* structName) {
    std::vector<std::string> names;
    if (const ShaderStruct* s = parsed.findStruct(structName)) {
        for (const ShaderField& member : s->members) names.push_back(member.name);
    }
    return names;
}

ShaderStateKey keyWithWord1Bit(int bit) {
    ShaderStateKey key;
    key.word1 = uint64_t(1) << bit;
    return key;
}

constexpr int kBonesEnabled = 13;  // word 1: BONES_ENABLED

TEST(ShaderCommonHeader, IsByteForByteTheInterfacesHeader) {
    const std::string gl =
        "#define ENGINE_VERSION 300\n#define OPENGL 1\n#define BINORMAL_ATT 1\n"
        "#define ALPHA_TEXTURE_COMPONENT r\n#define MAX_NUMBER_OF_BONES 68";
    const std::string glWithoutRg =
        "#define ENGINE_VERSION 300\n#define OPENGL 1\n#define BINORMAL_ATT 1\n"
        "#define SAMPLE_ALPHA_TEX_WITH_A 1\n#define ALPHA_TEXTURE_COMPONENT a\n#define MAX_NUMBER_OF_BONES 68";
    const std::string metal =
        "#define ENGINE_VERSION 300\n#define METAL 1\n#define BINORMAL_ATT 1\n"
        "#define SAMPLE_ALPHA_TEX_WITH_A 1\n#define ALPHA_TEXTURE_COMPONENT a\n"
        "#define SUPPORTS_CCSM_WITH_MULTIPLE_VIEWPORTS 1\n#define MAX_NUMBER_OF_BONES 68";
    const std::string viewportLine = "#define SUPPORTS_CCSM_WITH_MULTIPLE_VIEWPORTS 1\n";
    std::string metalWithoutViewports = metal;
    metalWithoutViewports.erase(metalWithoutViewports.find(viewportLine), viewportLine.size());
    const struct {
        const char* name;
        RecordingProfile profile;
        bool rgTextures;
        bool driverFlag;
        const std::string& header;
    } cases[] = {
        {"ES 3 with red/green textures", RecordingProfile::MesaEs3, true, true, gl},
        {"ES 3 without", RecordingProfile::MesaEs3, false, true, glWithoutRg},
        {"ES 2 with", RecordingProfile::Es2NoDepthTextures, true, true, gl},
        {"ES 2 without", RecordingProfile::Es2NoDepthTextures, false, true, glWithoutRg},
        {"Metal", RecordingProfile::Metal, true, true, metal},
        {"Metal, driver flag off", RecordingProfile::Metal, true, false, metalWithoutViewports},
    };
    for (const auto& c : cases) {
        startRecordingGraphics(c.profile, 64, 64);
        graphicsCapabilities.hasRgTextures = c.rgTextures;
        graphicsDriver()->flags[0] = c.driverFlag ? 1 : 0;
        EXPECT_EQ(shaderCommonHeader(), c.header) << c.name;
        stopRecordingGraphics();
    }
    // With no interface chosen nothing is Metal and no driver has viewports.
    EXPECT_EQ(shaderCommonHeader(), gl);
}

class KdShaderSourceTest : public RecordingGraphicsTest {
protected:
    void SetUp() override {
        RecordingGraphicsTest::SetUp();
        bundle = &test::ShaderBundle::use();
    }
    test::ShaderBundle* bundle = nullptr;
};

TEST_F(KdShaderSourceTest, TheLitFixtureParsesIntoItsStructuresAndFunctions) {
    KdShader* shader = getShaderByName("fx_lit");
    ASSERT_NE(shader, nullptr);
    shader->prepareSource();
    const ShaderParseResults& parsed = shader->parsed;
    EXPECT_EQ(keys(parsed.parsedStructs),
              (std::vector<std::string>{"FragmentOut", "Global", "Interpolated", "Transform", "VertexIn"}));
    EXPECT_EQ(keys(parsed.parsedFunctions),
              (std::vector<std::string>{"fragmentFunction", "funcLuminance", "vertexFunction"}));
    EXPECT_EQ(memberNames(parsed, "VertexIn"),
              (std::vector<std::string>{"position", "normal", "textureCoordDiffuse", "instanceTransform"}));
    EXPECT_EQ(parsed.findStruct("FragmentOut")->members[0].type, "float4");
    EXPECT_EQ(parsed.fragmentOutputTypes[0], "COLOR_T");
    EXPECT_EQ(parsed.globalText, "#define SQUARE(x) ((x) * (x))\n#define SHADE(c, k) ((c) * (k))\n");

    const ShaderFunction& vertex = parsed.parsedFunctions.at("vertexFunction");
    EXPECT_EQ(vertex.returnType, "Interpolated");
    EXPECT_NE(vertex.body.find("float4 world =     instanceTransform * float4(vin.position, 1.0);"), std::string::npos);
    EXPECT_NE(vertex.body.find("interpolated.normal = half3(vin.normal);"), std::string::npos);
    EXPECT_EQ(vertex.body.find("half3(1.0)"), std::string::npos);
    const ShaderFunction& fragment = parsed.parsedFunctions.at("fragmentFunction");
    ASSERT_EQ(fragment.parameters.size(), 6u);
    EXPECT_EQ(fragment.parameters[4].name, "lightParams");
    EXPECT_EQ(fragment.parameters[4].arraySize, 2);
    EXPECT_EQ(fragment.parameters[1].blockKind, kBlockGlobal);
    EXPECT_NE(fragment.body.find("SHADE(c, funcLuminance(c.rgb)) * 3.14159;"), std::string::npos);
    EXPECT_EQ(fragment.body.find("luminance helper"), std::string::npos);

    // The common header and the key's defines came first.
    EXPECT_EQ(shader->preprocessor.macroTable.at("OPENGL"), "1");
    EXPECT_EQ(shader->preprocessor.macroTable.at("MAX_NUMBER_OF_BONES"), "68");
    EXPECT_EQ(shader->preprocessor.macroTable.at("SHADER_VERSION"), "10");
    EXPECT_EQ(shader->preprocessor.sourceChunks, nullptr);
    EXPECT_TRUE(shader->supportsColorFormat(6));
    EXPECT_FALSE(shader->supportsColorFormat(7));
}

TEST_F(KdShaderSourceTest, PermutationsSeeTheirKeysDefines) {
    KdShader* bones = getShaderPermutationByName("fx_lit", keyWithWord1Bit(kBonesEnabled));
    ASSERT_NE(bones, nullptr);
    bones->prepareSource();
    EXPECT_EQ(memberNames(bones->parsed, "VertexIn"),
              (std::vector<std::string>{"position", "normal", "textureCoordDiffuse", "boneWeights", "boneIndices",
                                        "instanceTransform"}));
    EXPECT_EQ(bones->preprocessor.macroTable.at("BONES_ENABLED"), "1");
}

TEST_F(KdShaderSourceTest, PreparingAgainGivesTheSameResults) {
    KdShader* shader = getShaderByName("fx_lit");
    shader->prepareSource();
    const std::string body = shader->parsed.parsedFunctions.at("vertexFunction").body;
    const size_t parameters = shader->parsed.parsedFunctions.at("vertexFunction").parameters.size();
    shader->prepareSource();
    EXPECT_EQ(shader->parsed.parsedFunctions.at("vertexFunction").body, body);
    EXPECT_EQ(shader->parsed.parsedFunctions.at("vertexFunction").parameters.size(), parameters);
    EXPECT_EQ(shader->parsed.findStruct("VertexIn")->members.size(), 4u);
}

TEST_F(KdShaderSourceTest, ASecondPermutationBuildsAfterItsFileIsDeleted) {
    bundle->write("perm_once.vsh", "struct VertexIn { float3 position; float4 color; };\n"
                                   "float4 vertexFunction(VertexIn vin) { return float4(vin.position, 1.0); }\n");
    KdShader* first = getShaderPermutationByName("perm_once", keyWithWord1Bit(kBonesEnabled));
    ASSERT_NE(first, nullptr);
    first->build(1);
    bundle->remove("perm_once.vsh");
    KdShader* second = getShaderPermutationByName("perm_once", keyWithWord1Bit(14));
    ASSERT_NE(second, first);
    second->build(1);
    EXPECT_TRUE(second->isLinked);
    EXPECT_EQ(memberNames(second->parsed, "VertexIn"), (std::vector<std::string>{"position", "color"}));
    EXPECT_EQ(second->attributeCount, 2);
}

TEST_F(KdShaderSourceTest, RecordingShadersTakeTheInterfaceTheirSourceDeclares) {
    KdShader* shader = getShaderByName("fx_lit");
    shader->build(1);
    ASSERT_TRUE(shader->isLinked);
    // VertexIn: position, normal, textureCoordDiffuse, instanceTransform.
    ASSERT_EQ(shader->attributeCount, 4);
    EXPECT_EQ(shader->activeAttributes[3].slot, kAttribInstanceTransform);
    EXPECT_EQ(shader->vertexStride, 12 + 4 + 8 + 64);
    // Blocks Global and Transform, once each although both stages read Global.
    EXPECT_EQ(shader->uniformBlockIndices[0][kBlockGlobal].size(), 1u);
    EXPECT_EQ(shader->uniformBlockIndices[0][kBlockTransform].size(), 1u);
    EXPECT_TRUE(shader->uniformBlockIndices[0][kBlockLight].empty());
    // Loose uniforms globalColor, lightParams and time; textures by slot.
    EXPECT_TRUE(shader->hasUniform[size_t(uniformIndex("globalColor"))]);
    EXPECT_TRUE(shader->hasUniform[size_t(uniformIndex("lightParams"))]);
    EXPECT_TRUE(shader->hasUniform[size_t(uniformIndex("time"))]);
    EXPECT_EQ(shader->uniformLinkers.size(), 3u);
    EXPECT_EQ(shader->textureUnitOfSlot[0], 0);  // textureDiffuse
    EXPECT_EQ(shader->textureUnitOfSlot[2], 1);  // textureNormalMap
    EXPECT_EQ(shader->samplerCount, 2);

    // A registered description still wins; a shader without a file builds
    // with the default.
    RecordingShaderDescription one;
    one.attributes = {kAttribPosition};
    registerRecordingShader("fx_deferred", one);
    KdShader* described = getShaderByName("fx_deferred");
    described->build(1);
    EXPECT_EQ(described->attributeCount, 1);
    EXPECT_TRUE(described->parsed.parsedStructs.empty());
    KdShader* noFile = getShaderByName("no_file_anywhere");
    noFile->build(1);
    EXPECT_TRUE(noFile->isLinked);
    EXPECT_EQ(noFile->attributeCount, 3);
}

class KdShaderSourceMetalTest : public KdShaderSourceTest {
protected:
    void SetUp() override {
        profile = RecordingProfile::Metal;
        KdShaderSourceTest::SetUp();
    }
};

TEST_F(KdShaderSourceMetalTest, TheMetalHeaderReachesTheSource) {
    KdShader* shader = getShaderByName("fx_lit");
    shader->prepareSource();
    EXPECT_NE(shader->parsed.parsedFunctions.at("vertexFunction").body.find("half3(vin.normal.xyz)"),
              std::string::npos);
    EXPECT_TRUE(isMacroDefined(shader->preprocessor.macroTable, "SUPPORTS_CCSM_WITH_MULTIPLE_VIEWPORTS"));
    EXPECT_EQ(shader->preprocessor.macroTable.at("ALPHA_TEXTURE_COMPONENT"), "a");
}

}  // namespace
}  // namespace keld
