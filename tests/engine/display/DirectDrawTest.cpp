// Drawing a display object at once into a stencil mask bit: the render-state
// word, the transform and bone blocks, the positions' own vertex buffer and
// the draw outside the queues, and a mask drawn with its visible descendants.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "engine/display/Layer.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/recording/RecordingBuffers.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace keld::testing {
namespace {

constexpr uint64_t kDepthTestedWord = 0x07FF00FF01008144ull;
constexpr uint64_t kPlainWord = 0x07FF00FF01209144ull;

// Counts what drawDirect asks of a subclass; optionally skinned.
struct DirectObject : DisplayObject {
    int geometryUpdates = 0;
    int skinningUpdates = 0;
    bool skinned = false;
    float bones[RenderRecordOwner::kBoneMatrices * 16] = {};
    void updateGeometry() override { ++geometryUpdates; }
    bool hasSkeletalAnimation() const override { return skinned; }
    void updateSkinning() override { ++skinningUpdates; }
    float* boneMatrices() override { return skinned ? bones : nullptr; }
};

class DirectDraw : public DisplayGraphicsTest {
protected:
    void SetUp() override {
        DisplayGraphicsTest::SetUp();
        positions.init(VertexAttributeArray::kPositions, kComponentFloat, 3, 0, false);
        for (int i = 0; i < 4; ++i) positions.appendFloat3(float(i & 1), float(i >> 1), float(i));
        geometry.addAttributeArray(&positions);
        indexBuffer = graphicsFactory()->createIndexBuffer(0);
        auto* indices = static_cast<uint16_t*>(indexBuffer->allocateData(6 * sizeof(uint16_t), false));
        const uint16_t values[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(indices, values, sizeof values);
        framebuffer = graphicsDriver()->currentScreenFramebuffer();
        framebuffer->bindForDrawing();
        target.setFamily(0);
    }
    void TearDown() override {
        graphics().releaseIndexBuffer(indexBuffer);
        DisplayGraphicsTest::TearDown();
    }
    // A drawable object whose primary record draws the two triangles.
    DirectObject* drawable(DisplayObject* parent = nullptr) {
        auto* o = own(new DirectObject());
        if (parent) parent->addChild(o);
        RenderRecord* record = o->addRenderRecord();
        record->geometry.reset(&geometry, false);
        record->ownDrawRange().initTriangles(indexBuffer, 0, 2);
        o->flags |= kFlagDrawable;
        setIdentity(o->worldMatrix());
        return o;
    }
    static void setIdentity(float* m) {
        for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    // The recorded entries of one operation since the log was cleared.
    static std::vector<RecEntry> entries(RecOp op) {
        std::vector<RecEntry> out;
        const RecordingLog& log = recordingLog();
        for (size_t i = 0; i < log.size(); ++i) {
            if (log.entry(i).op == op) out.push_back(log.entry(i));
        }
        return out;
    }

    Geometry geometry;
    VertexAttributeArray positions;
    KdIndexBuffer* indexBuffer = nullptr;
    KdFramebuffer* framebuffer = nullptr;
    ShaderStateKey target;
};

TEST_F(DirectDraw, TheStateWordWritesTheFramebuffersNextMaskBit) {
    struct Row {
        const char* name;
        int masksDrawn;  // ended before the draw
        bool maskFlag;
        uint64_t expected;
    } rows[] = {
        {"first bit", 0, false, kPlainWord | uint64_t(1) << 40},
        {"fourth bit", 3, false, kPlainWord | uint64_t(1) << 43},
        {"seventh bit", 6, false, kPlainWord | uint64_t(1) << 46},
        {"depth-tested mask", 2, true, kDepthTestedWord | uint64_t(1) << 42},
    };
    DirectObject* o = drawable();
    for (const Row& row : rows) {
        framebuffer->resetMasks();
        for (int i = 0; i < row.masksDrawn; ++i) {
            framebuffer->beginMask(nullptr, false);
            framebuffer->endMask();
        }
        framebuffer->beginMask(nullptr, row.maskFlag);
        recordingLog().clear();
        o->drawDirect(target);
        framebuffer->endMask();
        const std::vector<RecEntry> states = entries(RecOp::RenderableApplyState);
        ASSERT_EQ(states.size(), 1u) << row.name;
        EXPECT_EQ(uint64_t(states[0].args[1]), row.expected) << row.name;
        // Only the stencil is written.
        EXPECT_NE(states[0].args[2] & kVariantColorWritesOff, 0) << row.name;
        EXPECT_NE(states[0].args[2] & kVariantFloatPositions, 0) << row.name;
    }
}

// A queue of objects batched in world space (the 2D layer's) skips the
// transform; a direct draw's positions are the object's own, so it draws with
// the same shader as from a queue that applies it.
TEST_F(DirectDraw, TheObjectsOwnTransformAppliesWhateverTheQueuesKey) {
    DirectObject* o = drawable();
    ShaderStateKey worldSpace = target;
    worldSpace.word0 |= kKeySkipTransform;
    worldSpace.word1 &= ~kExtLocalToWorld;
    ShaderStateKey local = target;
    local.word0 &= ~kKeySkipTransform;
    local.word1 |= kExtLocalToWorld;
    recordingLog().clear();
    o->drawDirect(worldSpace);
    const std::vector<RecEntry> fromWorldSpace = entries(RecOp::RenderableApplyState);
    recordingLog().clear();
    o->drawDirect(local);
    const std::vector<RecEntry> fromLocal = entries(RecOp::RenderableApplyState);
    ASSERT_EQ(fromWorldSpace.size(), 1u);
    ASSERT_EQ(fromLocal.size(), 1u);
    EXPECT_NE(fromLocal[0].args[3], -1);
    EXPECT_EQ(fromWorldSpace[0].args[3], fromLocal[0].args[3]);
}

TEST_F(DirectDraw, WithoutAFramebufferNoMaskBitIsWritten) {
    DirectObject* o = drawable();
    KdFramebuffer::setCurrent(nullptr);
    recordingLog().clear();
    o->drawDirect(target);
    const std::vector<RecEntry> states = entries(RecOp::RenderableApplyState);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(uint64_t(states[0].args[1]), kPlainWord);
}

TEST_F(DirectDraw, TheMatrixIsUploadedOnlyForANonIdentityWorldMatrix) {
    DirectObject* still = drawable();
    recordingLog().clear();
    still->drawDirect(target);
    EXPECT_EQ(still->matrixBuffer, nullptr);
    EXPECT_EQ(entries(RecOp::UniformSetData).size(), 0u);
    EXPECT_EQ(graphics().blockBinding(kBlockTransform).buffer, graphics().identityTransformBlock());

    DirectObject* moved = drawable();
    moved->worldMatrix()[12] = 4.0f;
    recordingLog().clear();
    moved->drawDirect(target);
    ASSERT_NE(moved->matrixBuffer, nullptr);
    EXPECT_EQ(graphics().blockBinding(kBlockTransform).buffer, moved->matrixBuffer);
    const std::vector<RecEntry> uploads = entries(RecOp::UniformSetData);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[0], moved->matrixBuffer->registryId);
    EXPECT_EQ(uploads[0].args[1], 112);
    // The matrix and the inverse rows: the inverse moves back by 4.
    const auto* block = static_cast<KdUniformBuffer_Rec*>(moved->matrixBuffer);
    float uploaded[28];
    ASSERT_EQ(block->entryBytes().size(), sizeof uploaded);
    std::memcpy(uploaded, block->entryBytes().data(), sizeof uploaded);
    EXPECT_EQ(uploaded[12], 4.0f);
    EXPECT_EQ(uploaded[16], 1.0f);
    EXPECT_EQ(uploaded[19], -4.0f);
}

// The block moves into its layer's store as the layer packs the object, and
// back as it leaves: the transform block's data reference (which the ES 2.0
// back end draws from) follows it rather than reading where it was.
TEST_F(DirectDraw, TheTransformBlockFollowsTheMatrixInAndOutOfItsLayersStore) {
    Layer* layer = own(new Layer());
    DirectObject* moved = drawable(layer);
    moved->setPosition(4.0f, 0.0f, 0.0f);
    moved->updateWorldMatrix();
    moved->drawDirect(target);
    ASSERT_NE(moved->matrixBuffer, nullptr);
    const float* ownBlock = moved->worldMatrix();
    EXPECT_EQ(moved->matrixBuffer->data(), ownBlock);
    // Packed into the store's slot, then given back as it is hidden.
    const std::function<void()> steps[] = {[&] { layer->updateWorldMatrices(); }, [&] { moved->setVisible(0); }};
    for (int step = 0; step < 2; ++step) {
        steps[step]();
        EXPECT_EQ(moved->worldMatrix() == ownBlock, step == 1) << step;
        setRenderFrameNumber(renderFrameNumber() + 1);
        moved->drawDirect(target);
        EXPECT_EQ(moved->matrixBuffer->data(), moved->worldMatrix()) << step;
        EXPECT_EQ(static_cast<const float*>(moved->matrixBuffer->data())[12], 4.0f) << step;
    }
}

TEST_F(DirectDraw, PositionsGoIntoANewBufferAndDrawAtOnceOutsideTheQueues) {
    const int slot = 7;
    auto* queue = new RenderQueueUnorderedBatch("direct", 0);
    registerRenderQueue(slot, queue);
    DirectObject* o = drawable();
    o->primaryRecord->material.setLayerSlot(slot);
    ASSERT_EQ(o->primaryRecord->material.queue(), queue);
    const size_t pending = graphics().pendingReleases();
    recordingLog().clear();
    o->drawDirect(target);

    EXPECT_EQ(o->geometryUpdates, 1);
    const std::vector<RecEntry> made = entries(RecOp::FactoryBuffer);
    ASSERT_EQ(made.size(), 1u);
    const std::vector<RecEntry> binds = entries(RecOp::RenderableBindVertexBuffer);
    ASSERT_EQ(binds.size(), 1u);
    auto* buffer = static_cast<KdBuffer_Rec*>(KdBuffer::find(uint32_t(binds[0].args[2])));
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->bytes.size(), 4u * positions.alignedStride);
    for (int v = 0; v < 4; ++v) {
        float z;
        std::memcpy(&z, buffer->bytes.data() + v * positions.alignedStride + 8, sizeof z);
        EXPECT_EQ(z, float(v));
    }
    const std::vector<RecEntry> draws = entries(RecOp::RenderableDrawIndexed);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1], kPrimitiveTriangles);
    EXPECT_EQ(draws[0].args[2], 6);
    EXPECT_EQ(draws[0].args[3], indexBuffer->registryId);
    EXPECT_EQ(draws[0].args[0], graphicsDriver()->getSharedRenderable()->registryId);
    // The buffer is the draw's alone: handed back at once, freed later.
    EXPECT_EQ(graphics().pendingReleases(), pending + 1);
    EXPECT_TRUE(queue->isEmpty());
    EXPECT_EQ(o->primaryRecord->queueLink, nullptr);
    clearRenderQueueSlot(slot);
    delete queue;
}

TEST_F(DirectDraw, ASkinnedObjectUploadsItsBonePalette) {
    DirectObject* o = drawable();
    o->skinned = true;
    o->bones[5] = 2.5f;
    recordingLog().clear();
    o->drawDirect(target);
    EXPECT_EQ(o->skinningUpdates, 1);
    ASSERT_NE(o->skinningBuffer, nullptr);
    EXPECT_EQ(graphics().blockBinding(kBlockBones).buffer, o->skinningBuffer);
    const std::vector<RecEntry> uploads = entries(RecOp::UniformSetData);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[1], 4352);

    DirectObject* plain = drawable();
    plain->drawDirect(target);
    EXPECT_EQ(plain->skinningUpdates, 0);
    EXPECT_EQ(plain->skinningBuffer, nullptr);
}

TEST_F(DirectDraw, NothingIsDrawnWithoutADrawablePrimaryRecordWithGeometry) {
    struct Row {
        const char* name;
        bool record;
        bool geometry;
        bool drawable;
        bool positions;
    } rows[] = {
        {"no record", false, true, true, true},
        {"record without geometry", true, false, true, true},
        {"not drawable", true, true, false, true},
        {"geometry without positions", true, true, true, false},
    };
    Geometry empty;
    for (const Row& row : rows) {
        auto* o = own(new DirectObject());
        if (row.drawable) o->flags |= kFlagDrawable;
        if (row.record) {
            RenderRecord* record = o->addRenderRecord();
            record->ownDrawRange().initTriangles(indexBuffer, 0, 2);
            if (row.geometry) record->geometry.reset(row.positions ? &geometry : &empty, false);
        }
        recordingLog().clear();
        o->drawDirect(target);
        EXPECT_EQ(entries(RecOp::RenderableApplyState).size(), 0u) << row.name;
        EXPECT_EQ(entries(RecOp::FactoryBuffer).size(), 0u) << row.name;
        EXPECT_EQ(o->geometryUpdates, row.positions ? 0 : 1) << row.name;
    }
}

TEST_F(DirectDraw, TheRendererDrawsAMaskThroughItIntoTheNextBit) {
    DirectObject* mask = drawable();
    mask->setMaskMode(true, false, false, false);
    ASSERT_NE(mask->maskId, 0);
    DisplayObject* clipped = make();
    RenderRecord* record = clipped->addRenderRecord();
    clipped->setMask(mask, 0, 1);  // inverted: through the stencil
    framebuffer->beginMask(nullptr, false);
    framebuffer->endMask();
    recordingLog().clear();
    RenderStateRecord state;
    KdShaderPipeline* pipeline = nullptr;
    record->material.buildRenderState(clipped, true, state, pipeline);
    EXPECT_EQ(framebuffer->findMaskBit(mask), 1);
    const std::vector<RecEntry> states = entries(RecOp::RenderableApplyState);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(uint64_t(states[0].args[1]), kPlainWord | uint64_t(1) << 41);
    EXPECT_EQ(framebuffer->openMasks, 0);
}

// Notes which objects were drawn directly.
struct NotedObject : DisplayObject {
    std::vector<std::string>* journal = nullptr;
    std::string name;
    void drawDirect(const ShaderStateKey&) override { journal->push_back(name); }
};

TEST_F(DirectDraw, AMaskDrawsItselfThenItsVisibleDescendantsNotCulled) {
    std::vector<std::string> journal;
    auto note = [&](const char* name, DisplayObject* parent) {
        auto* o = own(new NotedObject());
        o->journal = &journal;
        o->name = name;
        if (parent) parent->addChild(o);
        return o;
    };
    DisplayObject* root = make();
    NotedObject* mask = note("mask", root);
    note("child", mask);
    NotedObject* culled = note("culled", mask);
    note("grandchild", culled);
    NotedObject* hidden = note("hidden", mask);
    NotedObject* later = note("earlier culled", mask);
    note("sibling", root);
    const int frame = renderFrameNumber();
    setRenderFrameNumber(10);
    culled->cullFrame = 10;
    culled->culledThisFrame = 1;
    later->cullFrame = 9;
    later->culledThisFrame = 1;
    hidden->hide();

    mask->drawAsMask(target);
    setRenderFrameNumber(frame);
    const std::vector<std::string> expected = {"mask", "child", "grandchild", "earlier culled"};
    EXPECT_EQ(journal, expected);
}

}  // namespace
}  // namespace keld::testing
