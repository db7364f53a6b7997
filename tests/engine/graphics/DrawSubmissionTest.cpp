// Draw submission: the render-state record (scissor, masks by rectangle and
// by stencil, the stencil writer, mirrored owners, the pipeline variant),
// the per-draw uniforms (transform uploads, lights) and a record's own draw.
#include <gtest/gtest.h>

#include "QueueDoubles.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/shader/types/ShaderStateController.h"

namespace keld::testing {
namespace {

constexpr int kDrawSubmissionSlot = 4;

class DrawSubmission : public QueueTest {
protected:
    RenderQueue* queue = nullptr;
    void SetUp() override {
        QueueTest::SetUp();
        queue = &makeQueue<RenderQueueUnorderedBatch>("l3dOpaque", 0, kDrawSubmissionSlot);
        setLightLookup(&findTestLight);
        graphicsDriver()->currentScreenFramebuffer()->bindForDrawing();
    }
    void TearDown() override {
        testLightTable().clear();
        QueueTest::TearDown();
    }
    // A record of `owner` in the layer, its program ready.
    void place(RenderRecord& record, TestOwner& owner) {
        owner.adopt(record);
        record.material.setLayerSlot(kDrawSubmissionSlot);
        record.material.prepareProgram();
    }
    bool build(RenderRecord& record, RenderStateRecord& state, RenderRecordOwner* owner = nullptr) {
        KdShaderPipeline* pipeline = nullptr;
        return record.material.buildRenderState(owner, true, state, pipeline);
    }
};

TEST_F(DrawSubmission, ScissorsAndRectangularMasks) {
    TestOwner owner, mask;
    RenderRecord record;
    place(record, owner);
    RenderStateRecord state;
    ASSERT_TRUE(build(record, state));
    EXPECT_EQ(state.word & kStateScissor, 0u);

    record.material.setScissorRect(0, 0, 0xFFFF, 10);
    EXPECT_FALSE(build(record, state));

    mask.hasClip = true;
    mask.clip = {0, 0, 100, 100};
    addMask(9, &mask);
    record.material.setStencilMask(9, false, false);
    record.material.setScissorRect(150, 0, 50, 50);
    EXPECT_FALSE(build(record, state));
    EXPECT_TRUE(record.material.isClippedAway());

    record.material.setScissorRect(60, 20, 100, 100);
    ASSERT_TRUE(build(record, state));
    EXPECT_FALSE(record.material.isClippedAway());
    EXPECT_EQ(state.word & kStateScissor, kStateScissor);
    EXPECT_EQ(state.scissorX, 60);
    EXPECT_EQ(state.scissorY, 20);
    EXPECT_EQ(state.scissorWidth, 40);
    EXPECT_EQ(state.scissorHeight, 80);
    EXPECT_EQ(state.word & kStateStencilTest, 0u);
    EXPECT_EQ(mask.maskDraws, 0);

    // Only the mask's rectangle.
    record.material.setScissorRect(0, 0, 0, 0);
    ASSERT_TRUE(build(record, state));
    EXPECT_EQ(state.scissorWidth, 100);
}

TEST_F(DrawSubmission, InvertedAndDepthSortedMasksGoThroughTheStencil) {
    TestOwner owner, mask;
    mask.hasClip = true;
    mask.clip = {0, 0, 100, 100};
    addMask(9, &mask);
    RenderRecord record;
    place(record, owner);
    record.material.setStencilMask(9, true, false);
    RenderStateRecord state;
    ASSERT_TRUE(build(record, state));
    EXPECT_EQ(mask.maskDraws, 1);  // drawn on demand into the first free bit
    const int bit = KdFramebuffer::current()->findMaskBit(&mask);
    ASSERT_GE(bit, 0);
    EXPECT_EQ(state.word & kStateStencilTest, kStateStencilTest);
    EXPECT_EQ(state.word & kStateStencilOps, 0u);
    EXPECT_EQ(state.word >> kStateStencilFunctionShift, uint64_t(kCompareNotEqual));
    EXPECT_EQ((state.word >> kStateStencilCompareMaskShift) & 0xFF, uint64_t(1u << bit));
    EXPECT_EQ((state.word >> kStateStencilReferenceShift) & 0xFF, 0xFFu);
    EXPECT_EQ(state.word & kStateScissor, 0u);

    record.material.setStencilMask(9, false, true);  // depth-sorted: the stencil too
    ASSERT_TRUE(build(record, state));
    EXPECT_EQ(mask.maskDraws, 1);  // the bit is there already
    EXPECT_EQ(state.word >> kStateStencilFunctionShift, uint64_t(kCompareEqual));
}

TEST_F(DrawSubmission, DrawablesWriteTheOpenMasksBit) {
    TestOwner owner, maskObject;
    RenderRecord record;
    place(record, owner);
    KdFramebuffer* framebuffer = KdFramebuffer::current();
    framebuffer->beginMask(&maskObject, false);
    RenderStateRecord state;
    KdShaderPipeline* pipeline = nullptr;
    ASSERT_TRUE(record.material.buildRenderState(nullptr, true, state, pipeline));
    framebuffer->endMask();
    EXPECT_EQ(state.word & kStateStencilOps, stencilOperations(kStencilKeep, kStencilReplace, kStencilReplace));
    EXPECT_EQ(state.word >> 32, stencilBytes(kCompareAlways, 0xFF, 0x01, 0xFF) >> 32);
    EXPECT_NE(pipeline->variant & kVariantColorWritesOff, 0u);  // masks write no colour
}

TEST_F(DrawSubmission, PipelineVariantAndMirroredOwners) {
    TestOwner owner;
    RenderRecord record;
    place(record, owner);
    record.material.setColor(0xFFFFFF80u);  // blended
    record.material.setBlendMode(1);
    record.material.prepareProgram();  // as the queue does when the drawable is added
    RenderStateRecord state;
    KdShaderPipeline* pipeline = nullptr;
    ASSERT_TRUE(record.material.buildRenderState(nullptr, false, state, pipeline));
    const uint32_t formatClass = uint32_t(KdFramebuffer::current()->formatClass());
    EXPECT_EQ(pipeline->variant, kVariantBlending | 1u << kVariantBlendModeShift | formatClass << 6);

    MaterialState& m = record.material;
    m.setColor(0xFFFFFFFFu);
    m.setCullFaceOverride(true);
    m.prepareProgram();
    ASSERT_TRUE(m.buildRenderState(&owner, true, state, pipeline));
    EXPECT_EQ(state.word & kStateCullBack, kStateCullBack);
    owner.storage[0] = -1.0f;  // mirrored on x: the culled side turns round
    ASSERT_TRUE(m.buildRenderState(&owner, true, state, pipeline));
    EXPECT_EQ(state.word & (kStateCulling | kStateCullBack), kStateCulling);
    EXPECT_EQ(m.renderState & kStateCullBack, kStateCullBack);  // the state itself is unchanged
}

TEST_F(DrawSubmission, AnOwnersTransformIsUploadedOncePerFrame) {
    TestOwner owner;
    owner.storage[12] = 5.0f;  // translated: not the identity
    RenderRecord first, second;
    place(first, owner);
    place(second, owner);
    auto uploads = [&] {
        int n = 0;
        for (size_t i = 0; i < recordingLog().size(); ++i) {
            const RecEntry& e = recordingLog().entry(i);
            if (e.op == RecOp::UniformSetData && owner.transform && e.args[0] == owner.transform->registryId) ++n;
        }
        return n;
    };
    recordingLog().clear();
    MaterialState& m1 = first.material;
    m1.applyDrawUniforms(&owner, m1.resolvedProgram.get(), m1.passProgram.get(), &first);
    second.material.applyDrawUniforms(&owner, second.material.resolvedProgram.get(),
                                      second.material.passProgram.get(), &second);
    EXPECT_EQ(uploads(), 1);
    EXPECT_EQ(graphics().currentTransformBlock, owner.transform);
    // The inverse rows for the shaders: translation 5 on x undone.
    EXPECT_FLOAT_EQ(owner.storage[16 + 3], -5.0f);
    graphics().beginFrame(0.016f);
    m1.applyDrawUniforms(&owner, m1.resolvedProgram.get(), m1.passProgram.get(), &first);
    EXPECT_EQ(uploads(), 2);
    // Without an owner, or in world space, the shared identity block.
    m1.applyDrawUniforms(nullptr, m1.resolvedProgram.get(), nullptr, nullptr);
    EXPECT_EQ(graphics().currentTransformBlock, graphics().identityTransformBlock());
}

TEST_F(DrawSubmission, LightsOfTheDrawSkipIdsAboveTheLimit) {
    TestLight near, far, main;
    near.lightId = 5;
    far.lightId = 31999;
    main.lightId = 2;
    near.position[0] = 3.0f;
    testLightTable() = {{5, &near}, {31999, &far}, {2, &main}};
    TestOwner owner;
    owner.storage[12] = 1.0f;
    RenderRecord record;
    place(record, owner);
    MaterialState& m = record.material;
    m.setLightingEnabled(true);
    m.beginLights();
    m.setMainLight(&main);
    m.addLight(5);
    m.addLight(31999);
    m.endLights();
    m.prepareProgram();
    ASSERT_EQ(m.passProgram->stateKey.word0 & kKeyLightCount, 2u);
    m.applyDrawUniforms(&owner, m.resolvedProgram.get(), m.passProgram.get(), &record);
    const DrawValues& values = graphics().drawValues;
    ASSERT_EQ(values.lightCount, 1);
    EXPECT_EQ(values.lights[0].light, &near);
    EXPECT_FLOAT_EQ(values.lights[0].position[0], 2.0f);  // in the owner's space
    EXPECT_EQ(values.directionalLight, &main);
    EXPECT_EQ(values.pixelLight.light, &main) << "its values placed for the pixel light arrays";
    EXPECT_EQ(values.directionalCascade, -1);
}

TEST_F(DrawSubmission, ARecordDrawsItsRange) {
    TestOwner owner;
    RenderRecord record;
    place(record, owner);
    record.drawRange->initArrays(kPrimitiveTriangleStrip, 4);
    recordingLog().clear();
    record.draw();
    record.material.setLineWidthEnabled(true);
    record.draw();
    record.drawRange->count = 0;
    record.draw();
    const std::vector<std::string> calls = draws();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("mode=5 count=4"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find("mode=1 count=4"), std::string::npos) << calls[1];
}


TEST_F(DrawSubmission, ProgramsFillTheUnitTextureIds) {
    RecordingShaderDescription twoSamplers = recordingShaderDescription("FL_PBR");
    twoSamplers.samplers = {{0, 0}, {2, 3}};
    registerRecordingShader("FL_PBR", twoSamplers);
    KdTexture* diffuse = graphicsFactory()->createTexture();
    KdTexture* normal = graphicsFactory()->createTexture();
    TestOwner owner;
    RenderRecord record;
    owner.adopt(record);
    MaterialState& m = record.material;
    m.setLayerSlot(kDrawSubmissionSlot);
    m.setTexture(0, diffuse);
    m.setTexture(2, normal);
    m.prepareProgram();
    KdShader* program = m.resolvedProgram.get();
    ASSERT_TRUE(program && program->isLinked);
    EXPECT_EQ(m.programId, program->registryId);
    EXPECT_EQ(m.batchVertexLimit, program->maxBatchVertices);
    EXPECT_EQ(m.unitTextureIds[0], diffuse->registryId);
    EXPECT_EQ(m.unitTextureIds[3], normal->registryId);
    EXPECT_EQ(m.unitTextureIds[1], 0);
    EXPECT_TRUE(m.passProgram->isLinked);
    graphics().releaseTexture(diffuse);
    graphics().releaseTexture(normal);
}

struct Keyframes : KeyframeSource {
    uint32_t frameBits(float time) const override { return time < 0 ? 0x10000020u : 0x20u; }
    uint32_t interpolationStep(float) const override { return 3; }
};

TEST_F(DrawSubmission, BonesAndKeyframeBlocksOfTheDraw) {
    struct SkinnedOwner : TestOwner {
        float bones[68 * 16] = {};
        KdUniformBuffer* bonesBlock = nullptr;
        int paletteUpdates = 0;
        ~SkinnedOwner() override { graphicsInstance()->releaseUniformBuffer(bonesBlock); }
        void updateBonePalette() override { ++paletteUpdates; }
        float* boneMatrices() override { return bones; }
        KdUniformBuffer*& bonesBuffer() override { return bonesBlock; }
    } owner;
    owner.skinned = true;
    Keyframes keyframes;
    RenderRecord record;
    place(record, owner);
    record.keyframeSource = &keyframes;
    MaterialState& m = record.material;
    m.setBonesEnabled(true);
    m.setPackedVertexTexturesEnabled(true);
    m.prepareProgram();
    ASSERT_NE(m.passProgram->stateKey.word1 & kExtBones, 0u);
    m.applyDrawUniforms(&owner, m.resolvedProgram.get(), m.passProgram.get(), &record);
    EXPECT_EQ(owner.paletteUpdates, 1);
    ASSERT_NE(owner.bonesBlock, nullptr);
    EXPECT_EQ(graphics().blockBinding(kBlockBones).buffer, owner.bonesBlock);
    ASSERT_NE(record.keyframeBuffer, nullptr);
    const auto* values = static_cast<const uint32_t*>(record.keyframeBuffer->data());
    // A skinned owner samples the frame at time -1.
    EXPECT_EQ(values[0], 0x10000020u);
    EXPECT_EQ(values[1], 0x20u * 4);
    EXPECT_EQ(values[2], 3u * 4 * 16);
    EXPECT_EQ(graphics().blockBinding(kBlockKeyframeLerp).buffer, record.keyframeBuffer);
}

TEST_F(DrawSubmission, ARecordBoundToABoneDrawsWithTheBonesMatrix) {
    struct BoneOwner : TestOwner {
        float bone[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1};  // up 3 on y
        const float* instanceMatrix(int32_t index) const override { return index == 2 ? bone : nullptr; }
    };
    struct Row {
        const char* name;
        float ownerX;
    };
    // At the origin the owner's own matrix is the identity: the bone must
    // still be applied.
    for (const Row& row : {Row{"at the origin", 0.0f}, Row{"moved", 5.0f}}) {
        SCOPED_TRACE(row.name);
        BoneOwner owner;
        owner.skinned = true;
        owner.storage[12] = row.ownerX;
        RenderRecord record;
        place(record, owner);
        record.instanceIndex = 2;
        MaterialState& m = record.material;
        m.applyDrawUniforms(&owner, m.resolvedProgram.get(), m.passProgram.get(), &record);
        KdUniformBuffer* block = graphics().currentTransformBlock;
        ASSERT_NE(block, nullptr);
        ASSERT_NE(block, graphics().identityTransformBlock());
        const auto* world = static_cast<const float*>(block->data());
        EXPECT_FLOAT_EQ(world[12], row.ownerX);
        EXPECT_FLOAT_EQ(world[13], 3.0f);
    }
}

}  // namespace
}  // namespace keld::testing
