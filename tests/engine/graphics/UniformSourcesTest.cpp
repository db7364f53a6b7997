// The uniform sources IGraphics gives the linkers it makes: block positions
// (the offset + 1) for block values, addresses of renderer values for the
// others, none for computed and pass-bound uniforms; a declaration larger
// than its value keeps no address.

#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {
namespace {

class UniformSourcesTest : public ::testing::Test {
protected:
    void SetUp() override { startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480); }
    void TearDown() override { stopRecordingGraphics(); }

    std::unique_ptr<KdShaderUniformLinker> linker(const char* name, int typeCode = 4) {
        return std::unique_ptr<KdShaderUniformLinker>(graphicsInstance()->createUniformLinker(uniformIndex(name), typeCode));
    }
};

TEST_F(UniformSourcesTest, BlockValuesArePositionsInTheirBlock) {
    struct Case {
        const char* name;
        int block;
        int offset;
    };
    const Case cases[] = {
        {"transformMatrix", kBlockTransform, 0},      {"localToWorldNormalMatrix", kBlockTransform, 64},
        {"cameraProjectionAndTransformMatrix", kBlockGlobal, 0}, {"globalAmbient", kBlockGlobal, 96},
        {"depthNormalizedLinearToActualParams", kBlockGlobal, 120}, {"time", kBlockGlobal, 136},
        {"glossMultiply", kBlockGlobal, 144},         {"bones", kBlockBones, 0},
        {"ssaoBias", kBlockSsaoParams, 92},           {"shadowMapProjection2Vectors", kBlockLight, 128},
        {"lightFalloffExponent", kBlockLight, 268},   {"pixelDims", kBlockBlurParams, 120},
        {"bloomStrength", kBlockBlurParams, 128},
    };
    for (const Case& c : cases) {
        auto l = linker(c.name);
        EXPECT_EQ(l->valueSourceCode, c.block) << c.name;
        EXPECT_EQ(l->blockPosition, c.offset + 1) << c.name;
        EXPECT_EQ(l->sourceValue, nullptr) << c.name;
    }
}

TEST_F(UniformSourcesTest, RendererValuesAreAddresses) {
    IGraphics& g = *graphicsInstance();
    UniformValues& v = g.uniformValues;
    struct Case {
        const char* name;
        const void* value;
    };
    const Case cases[] = {
        {"globalColor", g.globalColor},        {"fogColor", v.fogColor},
        {"glossinessUniform", v.glossiness},   {"mix3Tiling", v.mixTilings[2]},
        {"pixelLightParams", v.pixelLightParams}, {"uniformWorldNormal", v.uniformWorldNormal},
        {"custom_uni_1_1f", &v.custom1[0]},    {"custom_uni_2_3f", v.custom3[1]},
        {"custom_uni_5_4f", v.custom4[4]},     {"custom_uni_4_2f", v.custom2[3]},
    };
    for (const Case& c : cases) {
        auto l = linker(c.name);
        EXPECT_EQ(l->sourceValue, c.value) << c.name;
        EXPECT_EQ(l->valueSourceCode, KdShaderUniformLinker::kNoBlockSource) << c.name;
        EXPECT_EQ(l->blockPosition, 0) << c.name;
    }
    for (const char* computed : {"cameraLocalPosition", "localToWorldReflectionNormalMatrix", "lightColors",
                                 "shadowMapCascadedMatrices", "pointSize", "textureDiffuse"}) {
        auto l = linker(computed);
        EXPECT_EQ(l->sourceValue, nullptr) << computed;
        EXPECT_EQ(l->blockPosition, 0) << computed;
    }
}

TEST_F(UniformSourcesTest, ADeclarationLargerThanItsValueKeepsNoAddress) {
    std::unique_ptr<KdShader> shader(graphicsFactory()->createShader("Sized", ShaderStateKey{}));
    shader->beginUniforms(3);
    shader->addUniform("fogColor", uniformIndex("fogColor"), 8, 0, 1);  // a mat4 over a vec4
    shader->addUniform("custom_uni_1_1f", uniformIndex("custom_uni_1_1f"), 4, 1, 1);  // a vec4 over a float
    shader->addUniform("fogParams", uniformIndex("fogParams"), 4, 2, 1);
    ASSERT_EQ(shader->uniformLinkers.size(), 3u);
    EXPECT_EQ(shader->uniformLinkers[0]->sourceValue, nullptr);
    EXPECT_EQ(shader->uniformLinkers[1]->sourceValue, nullptr);
    EXPECT_EQ(shader->uniformLinkers[2]->sourceValue, graphicsInstance()->uniformValues.fogParams);
}

}  // namespace
}  // namespace keld
