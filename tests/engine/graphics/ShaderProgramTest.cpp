// Shader programs and their caches: built-in names, permutations, the
// attribute table of a pipeline, the program's tables and its pipelines.
#include <gtest/gtest.h>

#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/recording/RecordingShaders.h"
#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

TEST(ShaderLibraryNames, BuiltInNamesAndTheirIndices) {
    const char* names[] = {"FL_PBR", "DL_FirstPass", "DL_NoLight", "ShadowMap", "Ssao", "PerPixelMultipleLights",
                           "Blur", "DL_Lighting"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(builtinShaderName(i), names[i]);
    EXPECT_STREQ(builtinShaderName(8), "");
    EXPECT_STREQ(builtinShaderName(-1), "");
    const struct {
        const char* name;
        int index;
    } rows[] = {{"FL_PBR", 0}, {"DL_FirstPass", 1}, {"DL_NoLight", 2}, {"ShadowMap", 3}, {"Ssao", 4},
                {"Blur", 6}, {"PerPixelMultipleLights", -1}, {"DL_Lighting", -1}, {"fl_pbr", -1}, {"", -1}};
    for (const auto& row : rows) EXPECT_EQ(shaderIndexForName(row.name), row.index) << row.name;
}

class ShaderPrograms : public RecordingGraphicsTest {};

TEST_F(ShaderPrograms, EveryBuiltInShaderIsMadeOnce) {
    for (int i = 0; i < 8; ++i) {
        KdShader* shader = getBuiltinShader(i);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(getBuiltinShader(i), shader) << i;  // 5 and 7 too
        EXPECT_EQ(shader->stateKey.family(), i);
        EXPECT_EQ(shader->name, builtinShaderName(i));
    }
    EXPECT_EQ(getBuiltinShader(8), nullptr);
    // A named shader of a built-in name is its own family-0 shader and never
    // takes the place of built-in 0.
    KdShader* namedBlur = getShaderByName("Blur");
    EXPECT_EQ(getShaderByName("Blur"), namedBlur);
    EXPECT_NE(namedBlur, getBuiltinShader(6));
    EXPECT_EQ(getBuiltinShader(0)->name, "FL_PBR");
}

TEST_F(ShaderPrograms, PermutationsAreCachedAndLinkedByReferences) {
    KdShader* base = getShaderByName("Custom");
    ShaderStateKey familyOnly;
    familyOnly.setFamily(3);
    EXPECT_EQ(getShaderPermutation(base, familyOnly), base);
    ShaderStateKey key;
    key.word0 = 0x60;
    key.word1 = 1;
    KdShader* permutation = getShaderPermutation(base, key);
    ASSERT_NE(permutation, base);
    EXPECT_EQ(getShaderPermutation(base, key), permutation);
    EXPECT_EQ(permutation->parentShader.get(), base);
    EXPECT_EQ(permutation->name, "Custom");
    EXPECT_EQ(getShaderPermutation(permutation, ShaderStateKey{1, 0}), permutation);  // of a permutation: itself

    // A permutation that dies leaves no dangling entry: it is made again.
    delete permutation;
    KdShader* again = getShaderPermutation(base, key);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->stateKey, key);
    // A base that dies leaves its permutations without a parent, never with a
    // dangling one; the name then makes a new base.
    delete base;
    EXPECT_EQ(again->parentShader.get(), nullptr);
    KdShader* fresh = getShaderByName("Custom");
    EXPECT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->stateKey.isFamilyOnly());
}

TEST_F(ShaderPrograms, ProgramTablesFollowTheInterface) {
    RecordingShaderDescription d;
    // position, textureCoordDiffuse (source 5), color (source 4)
    d.attributes = {kAttribPosition, kAttribTextureCoordDiffuse, kAttribColor};
    d.uniforms = {{8, 4}, {10, 4}, {60, 8}, {83, 8}, {2, 4}, {4, 5}};
    d.blocks = {kBlockGlobal, kBlockTransform};
    d.samplers = {{0, 2}, {14, 0}};
    registerRecordingShader("Tables", d);
    ShaderStateKey key;
    key.word0 = 3;  // three lights
    KdShaderPipeline* pipeline = getShaderPipelineByName("Tables", key, 1);
    ASSERT_NE(pipeline, nullptr);
    KdShader* shader = pipeline->shader;

    // 12 + 8 + 4 bytes a vertex: 451 vertices fit a batch.
    EXPECT_EQ(shader->vertexStride, 24);
    EXPECT_EQ(shader->maxBatchVertices, 451);
    ASSERT_EQ(pipeline->attributeCount, 3);
    const PipelineAttribute& position = pipeline->attributes[0];
    const PipelineAttribute& uv = pipeline->attributes[1];
    const PipelineAttribute& color = pipeline->attributes[2];
    EXPECT_EQ(position.componentType, kComponentFloat);
    EXPECT_EQ(position.components, 3);
    EXPECT_EQ(uv.componentType, kComponentFloat);
    EXPECT_EQ(uv.components, 2);
    EXPECT_EQ(color.componentType, kComponentUnsignedByte);
    EXPECT_EQ(color.components, 4);
    EXPECT_EQ(color.normalized, 1);
    EXPECT_EQ(pipeline->alignedSizes, (std::vector<uint8_t>{12, 8, 4}));
    EXPECT_EQ(position.descriptor, 0x0C230026u);
    EXPECT_EQ(color.descriptor, 0x04240031u);
    EXPECT_EQ(uv.bufferIndex, 21);
    // Without float positions the position is three shorts.
    EXPECT_EQ(shader->pipeline(0)->attributes[0].componentType, kComponentShort);

    // 896 pipelines: none for format classes 14 and 15.
    int made = 0;
    for (uint32_t i = 0; i < 1024; ++i) {
        made += shader->pipeline(i) ? 1 : 0;
        if ((i & 0x380) == 0x380) {
            EXPECT_EQ(shader->pipeline(i), nullptr);
        }
    }
    EXPECT_EQ(made, 896);

    // Element counts: lights from the key, four cascades, 68 bones; samplers
    // get units, not linkers.
    ASSERT_EQ(shader->uniformLinkers.size(), 5u);
    const int32_t counts[] = {3, 3, 4, 68, 1};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(shader->uniformLinkers[i]->elementCount, counts[i]) << i;
    EXPECT_EQ(shader->uniformLinkers[3]->valueCacheSize(), 68u * 64u);
    EXPECT_TRUE(shader->hasUniform[83]);
    EXPECT_FALSE(shader->hasUniform[4]);
    EXPECT_EQ(shader->textureUnitOfSlot[14], 0);
    EXPECT_EQ(shader->textureSlotOfUnit[2], 0);
    EXPECT_EQ(shader->uniformBlockIndices[0][kBlockTransform], std::vector<int32_t>{1});

    // Releasing the GPU objects returns it to unbuilt, keeping wasBuilt.
    shader->releaseGpuObjects();
    EXPECT_FALSE(shader->isLinked);
    EXPECT_TRUE(shader->wasBuilt);
    EXPECT_EQ(shader->pipeline(1), nullptr);
    shader->rebuildIfBuilt();
    EXPECT_TRUE(shader->isLinked);
}

TEST_F(ShaderPrograms, AShaderThatFailsGivesNoPipeline) {
    setRecordingShaderFails("Broken", true);
    EXPECT_EQ(getShaderPipelineByName("Broken", ShaderStateKey(), 1), nullptr);
    KdShader* broken = getShaderByName("Broken");
    EXPECT_FALSE(broken->isLinked);
    setRecordingShaderFails("Broken", false);
    EXPECT_NE(getShaderPipelineByName("Broken", ShaderStateKey(), 1), nullptr);
}

TEST_F(ShaderPrograms, AddAttributeIgnoresSlotsOutsideTheTable) {
    KdShader* shader = getShaderByName("Bounds");
    shader->beginAttributes();
    EXPECT_EQ(shader->addAttribute(21, 0), nullptr);
    EXPECT_EQ(shader->addAttribute(-1, 0), nullptr);
    ASSERT_NE(shader->addAttribute(kAttribInstanceTransform, 3, 19), nullptr);
    EXPECT_EQ(shader->attributeForSlot(kAttribInstanceTransform)->locationsUsed, 4);
    EXPECT_EQ(shader->attributeForSlot(kAttribInstanceTransform)->integer, 1);
    shader->endAttributes();
    EXPECT_EQ(shader->vertexStride, 64);
}

}  // namespace
}  // namespace keld::testing
