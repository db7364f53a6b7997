// A display object's render records: the primary record, giving back the GPU
// side, the draw step's layer notification, sort depths, and revisits in the
// render walk.

#include <gtest/gtest.h>

#include <cstring>

#include "RecordTestSupport.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/queues/VertexAppend.h"

namespace keld::testing {
namespace {

using RenderRecords = DisplayTest;

TEST_F(RenderRecords, TheFirstRecordStaysPrimary) {
    DisplayObject* o = make();
    RenderRecord* first = o->addRenderRecord();
    RenderRecord* second = o->addRenderRecord();
    EXPECT_EQ(o->primaryRecord, first);
    EXPECT_NE(first, second);
    ASSERT_EQ(o->renderRecords.size(), 2u);
    EXPECT_EQ(o->renderRecords[1], second);
    EXPECT_EQ(second->owner, static_cast<RenderRecordOwner*>(o));
    // Material defaults: unlit queue, default render state, brightness 100 %,
    // specular intensity 1.0.
    EXPECT_EQ(first->material.queueWord, kQueueUnlit);
    EXPECT_EQ(first->material.renderState, kRenderStateDefault);
    EXPECT_EQ(first->material.brightnessPercent, 100);
    EXPECT_EQ(first->material.specularIntensity, 10);
}

using RenderRecordBlocks = DisplayGraphicsTest;

TEST_F(RenderRecordBlocks, DestroyingRecordsGivesBackTheBlocksButKeepsTheRecords) {
    DisplayObject* o = make();
    RenderRecord* record = o->addRenderRecord();
    o->matrixBuffer = graphicsFactory()->createUniformBuffer(0);
    o->skinningBuffer = graphicsFactory()->createUniformBuffer(0);
    record->keyframeBuffer = graphicsFactory()->createUniformBuffer(0);
    const size_t pending = graphics().pendingReleases();
    o->destroyRenderRecords();
    EXPECT_EQ(graphics().pendingReleases(), pending + 3);
    EXPECT_EQ(o->matrixBuffer, nullptr);
    EXPECT_EQ(o->skinningBuffer, nullptr);
    EXPECT_EQ(record->keyframeBuffer, nullptr);
    EXPECT_EQ(o->primaryRecord, record);
    EXPECT_EQ(o->renderRecords.size(), 1u);
}

struct NotingLayer : Layer {
    int marks = 0;
    void markOrderedQueueChanged() override { ++marks; }
};

TEST_F(RenderRecords, ADrawnTwoDObjectThatAsksMarksItsLayersOrderedQueue) {
    auto* layer = own(new NotingLayer());
    DisplayObject* o = make(layer);
    o->render();
    EXPECT_EQ(layer->marks, 0);
    layer->setNotifiesLayerQueueRecursive(true);
    EXPECT_EQ(o->notifiesLayerQueue, 1);
    o->render();
    EXPECT_EQ(layer->marks, 1);
    o->flags |= kFlagIn3DLayer;
    o->render();
    EXPECT_EQ(layer->marks, 1);
}

TEST_F(RenderRecords, SortDepthFromTheFixedValueTheParentsStepOrThePoint) {
    setRenderFrameNumber(7);
    DisplayObject* parent = make();
    DisplayObject* child = make(parent);
    parent->sortDepthFixed = 40.0f;
    parent->setDepthSortPoint(0, 0, 0, 1);
    EXPECT_EQ(parent->sortDepth, 40.0f);
    EXPECT_EQ(parent->sortDepthFrame, 7);
    child->sortStep = 0.5f;
    child->setDepthSortPoint(0, 0, 0, 1);
    EXPECT_EQ(child->sortDepth, 40.5f);
    // The parent's depth of an earlier frame counts as 0.
    setRenderFrameNumber(8);
    child->setDepthSortPoint(0, 0, 0, 1);
    EXPECT_EQ(child->sortDepth, 0.5f);
    // Without a camera: the distance of the point through the world matrix.
    DisplayObject* lone = make();
    lone->setDepthSortPoint(3, 4, 0, 1);
    EXPECT_FLOAT_EQ(lone->sortDepth, 5.0f);
    setRenderFrameNumber(0);
}

// Asks for one revisit at its first visit.
struct RevisitingObject : DisplayObject {
    int visits = 0;
    bool renderVisit() override {
        ++visits;
        if (visits == 1) requestRevisit();
        // A request that is never taken back would go on for ever.
        return visits < 10;
    }
};

TEST_F(RenderRecords, ARevisitRequestGivesOneMoreVisit) {
    auto* o = own(new RevisitingObject());
    EXPECT_TRUE(DisplayObject::visitWithRevisits(o));
    EXPECT_EQ(o->visits, 2);
    EXPECT_FALSE(o->isRevisitRequested());
    EXPECT_TRUE(DisplayObject::visitWithRevisits(o));
    EXPECT_EQ(o->visits, 3);
}

}  // namespace
}  // namespace keld::testing

namespace keld::testing {
namespace {

// A queue whose batch context the test sets up itself.
struct BatchQueue : RenderQueueUnorderedBatch {
    BatchQueue() : RenderQueueUnorderedBatch("batch", 0) {}
    void use(BatchContext* context) { batchContext_ = context; }
};

class AppendToBatch : public DisplayGraphicsTest {
protected:
    void SetUp() override {
        DisplayGraphicsTest::SetUp();
        positions.init(0, kComponentFloat, 3, 0, false);
        for (int i = 0; i < 4; ++i) positions.appendFloat3(float(i & 1), float(i >> 1), 0.0f);
        geometry.addAttributeArray(&positions);
        indexBuffer = graphicsFactory()->createIndexBuffer(0);
        auto* indices = static_cast<uint16_t*>(indexBuffer->allocateData(8 * sizeof(uint16_t), false));
        // Two padding indices, then two triangles.
        const uint16_t values[8] = {9, 9, 0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 8; ++i) indices[i] = values[i];
        context.streams[0] = {0, 12, vertexBytes};
        context.streamCount = 1;
        context.batch.indexCursor = reinterpret_cast<uint8_t*>(indexOut);
        context.batch.vertexBase = 10;
        queue.use(&context);
    }
    void TearDown() override {
        queue.use(nullptr);
        graphics().releaseIndexBuffer(indexBuffer);
        DisplayGraphicsTest::TearDown();
    }
    RenderRecord* recordOf(DisplayObject* o) {
        RenderRecord* record = o->addRenderRecord();
        record->geometry.reset(&geometry, false);
        record->ownDrawRange().initTriangles(indexBuffer, 2 * sizeof(uint16_t), 2);
        return record;
    }

    Geometry geometry;
    VertexAttributeArray positions;
    KdIndexBuffer* indexBuffer = nullptr;
    BatchContext context;
    BatchQueue queue;
    uint8_t vertexBytes[4 * 12] = {};
    uint16_t indexOut[6] = {};
};

TEST_F(AppendToBatch, WritesTheIndicesThenTheVertices) {
    struct Row {
        const char* name;
        float scaleX;
        bool cullOverride;
        uint16_t first[3];
    } rows[] = {
        {"plain", 1.0f, false, {10, 11, 12}},
        {"mirrored, no cull override", -1.0f, false, {10, 11, 12}},
        {"cull override, not mirrored", 1.0f, true, {10, 11, 12}},
        {"mirrored with a cull override", -1.0f, true, {12, 11, 10}},
    };
    for (const Row& row : rows) {
        DisplayObject* o = make();
        RenderRecord* record = recordOf(o);
        if (row.cullOverride) record->material.setCullFaceOverride(true);
        float* m = o->worldMatrix();
        for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        m[0] = row.scaleX;
        m[12] = 5.0f;
        context.batch.indexCursor = reinterpret_cast<uint8_t*>(indexOut);
        context.streams[0].cursor = vertexBytes;
        const BatchWriteResult written = o->writeBatch(nullptr, queue, *record, false);
        EXPECT_EQ(written.triangles, 2u) << row.name;
        EXPECT_EQ(written.vertices, 4u) << row.name;
        EXPECT_EQ(indexOut[0], row.first[0]) << row.name;
        EXPECT_EQ(indexOut[1], row.first[1]) << row.name;
        EXPECT_EQ(indexOut[2], row.first[2]) << row.name;
        // Vertex 1 (1, 0, 0) through the world matrix.
        float x;
        std::memcpy(&x, vertexBytes + 12, sizeof x);
        EXPECT_EQ(x, 5.0f + row.scaleX) << row.name;
        record->geometry.reset();
    }
}

// Writes its own indices: the record has no index copy.
struct OwnIndices : DisplayObject {
    int calls = 0;
    bool flipped = false;
    void writeBatchIndices(RenderRecord&, VertexBatch&, bool flip) override {
        ++calls;
        flipped = flip;
    }
};

TEST_F(AppendToBatch, ARecordWithoutIndicesAsksItsOwner) {
    auto* o = own(new OwnIndices());
    RenderRecord* record = recordOf(o);
    record->ownDrawRange().initTriangles(nullptr, 0, 2);
    const BatchWriteResult written = o->writeBatch(nullptr, queue, *record, true);
    EXPECT_EQ(o->calls, 1);
    EXPECT_EQ(written.triangles, 2u);
    EXPECT_EQ(written.vertices, 4u);
    record->geometry.reset();
}

}  // namespace
}  // namespace keld::testing
