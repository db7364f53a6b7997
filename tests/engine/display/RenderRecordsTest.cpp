// A display object's render records: the primary record, giving back the GPU
// side, the draw step's layer notification, sort depths, and revisits in the
// render walk.

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdUniformBuffer.h"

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
