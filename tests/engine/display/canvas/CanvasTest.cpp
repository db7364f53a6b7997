// The canvas: its colour word, the bounding sphere kept by the positions'
// change count, culling against the layer camera, submission, and clear.
#include "engine/display/canvas/Canvas.h"

#include <gtest/gtest.h>

#include "engine/display/Layer3D.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/scene/Camera.h"
#include "tests/engine/display/RecordTestSupport.h"

namespace keld {
namespace {

using testing::DisplayGraphicsTest;
using testing::DisplayTest;

class CanvasTest : public DisplayTest {};

TEST_F(CanvasTest, ColourWord) {
    const struct {
        const char* name;
        int32_t rgb;
        uint8_t alpha;
        uint32_t tint;
        bool ignoreTint;
        uint32_t word;
    } rows[] = {
        {"white opaque, default tint", 0xFFFFFF, 255, 0xFFFFFFFF, false, 0xFFFFFFFE},
        {"other colour loses one per channel", 0x64C801, 255, 0xFFFFFFFF, false, 0x63C700FE},
        {"black stays black", 0x000000, 255, 0xFFFFFFFF, false, 0x000000FE},
        {"white takes the tint exactly", 0xFFFFFF, 255, 0x10204080, false, 0x1020407F},
        {"colour times tint", 0x808080, 128, 0x80FF4000, false, 0x407F2000},
        {"ignored tint: colour and alpha", 0x123456, 200, 0x10203040, true, 0x123456C8},
        {"ignored tint on white", 0xFFFFFF, 255, 0x00000000, true, 0xFFFFFFFF},
    };
    for (const auto& row : rows) {
        Canvas canvas;
        canvas.setColorHex(row.rgb);
        canvas.alphaByte = row.alpha;
        canvas.setTint(row.tint);
        canvas.setIgnoreTint(row.ignoreTint);
        EXPECT_EQ(canvas.colorWord(), row.word) << row.name << std::hex << " got " << canvas.colorWord();
        canvas.prepareRenderRecord(canvas.primaryRecord);
        EXPECT_EQ(canvas.primaryRecord->material.color, row.word) << row.name;
    }
}

TEST_F(CanvasTest, BoundingSphere) {
    const struct {
        const char* name;
        std::vector<Vector3> points;
        Vector3 centre;
        float radius;
    } rows[] = {
        {"empty", {}, {0, 0, 0}, 0.0f},
        {"single vertex", {{5, -3, 2}}, {5, -3, 2}, 0.0f},
        {"box half-diagonal", {{0, 0, 0}, {6, 0, 0}, {0, 8, 0}}, {3, 4, 0}, 5.0f},
        {"negative coordinates", {{-4, -4, -4}, {-2, -2, -2}}, {-3, -3, -3}, 1.7320508f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Canvas canvas;
        for (const Vector3& p : row.points) canvas.appendVertex(p.x, p.y, p.z, 0xFFFFFFFF);
        canvas.isCulled();
        EXPECT_FLOAT_EQ(canvas.boundsCenter[0], row.centre.x);
        EXPECT_FLOAT_EQ(canvas.boundsCenter[1], row.centre.y);
        EXPECT_FLOAT_EQ(canvas.boundsCenter[2], row.centre.z);
        EXPECT_FLOAT_EQ(canvas.boundsRadius, row.radius);
    }
}

TEST_F(CanvasTest, SphereFollowsOnlyPositionChanges) {
    Canvas canvas;
    canvas.appendVertex(1, 1, 1, 0xFFFFFFFF);
    canvas.isCulled();
    // A stand-in value shows whether the next test computes again.
    canvas.boundsRadius = 42.0f;
    canvas.isCulled();
    EXPECT_EQ(canvas.boundsRadius, 42.0f) << "computed twice without a change";
    canvas.colors.appendBytes4(1, 2, 3, 4);
    canvas.isCulled();
    EXPECT_EQ(canvas.boundsRadius, 42.0f) << "a colour change moved the sphere";
    canvas.appendVertex(3, 1, 1, 0xFFFFFFFF);
    canvas.isCulled();
    EXPECT_FLOAT_EQ(canvas.boundsRadius, 1.0f) << "an appended vertex left the sphere";
    EXPECT_FLOAT_EQ(canvas.boundsCenter[0], 2.0f);
    canvas.clear();
    canvas.isCulled();
    EXPECT_FLOAT_EQ(canvas.boundsRadius, 0.0f) << "a clear left the sphere";
}

TEST_F(CanvasTest, NewAndClearedCanvas) {
    Canvas canvas;
    EXPECT_EQ(canvas.getClassName(), "Canvas");
    EXPECT_FALSE(canvas.isDrawable());
    canvas.setDrawable(true);
    EXPECT_FALSE(canvas.isDrawable()) << "drawable without a vertex";
    EXPECT_NE(canvas.primaryRecord->material.drawableFlags & 1, 0) << "a canvas is never batched";

    canvas.appendVertex(0, 0, 0, 0xFF000080);
    canvas.appendVertex(10, 0, 0, 0x00FF00FF);
    canvas.appendVertex(0, 10, 0, 0x0000FFFF);
    canvas.setTriangleRange(nullptr, 0, 3);
    canvas.setTint(0x80808080);
    canvas.setIgnoreTint(true);
    canvas.setDrawable(true);
    const MaterialState& material = canvas.primaryRecord->material;
    EXPECT_TRUE(canvas.isDrawable());
    EXPECT_TRUE(material.has(kMatVertexAlpha));
    EXPECT_TRUE(material.has(kMatVertexColors));
    EXPECT_EQ(canvas.primaryRecord->drawRange->count, 3u);
    EXPECT_EQ(canvas.primaryRecord->drawRange->elementCount, 1u);
    EXPECT_EQ(canvas.colors.data[0], 0xFF);
    EXPECT_EQ(canvas.colors.data[3], 0x80);

    canvas.clear();
    EXPECT_EQ(canvas.positions.count, 0);
    EXPECT_EQ(canvas.colors.count, 0);
    EXPECT_EQ(canvas.primaryRecord->drawRange->count, 0u);
    EXPECT_EQ(canvas.primaryRecord->drawRange->elementCount, 0u);
    EXPECT_FALSE(material.has(kMatVertexAlpha));
    EXPECT_FALSE(material.has(kMatVertexColors));
    EXPECT_FALSE(canvas.isDrawable());
    EXPECT_EQ(canvas.tint, Canvas::kNoTint);
    EXPECT_EQ(canvas.ignoreTint, 0);
}

TEST_F(CanvasTest, TriangleRangeKeepsWholeTriangles) {
    Canvas canvas;
    canvas.setTriangleRange(nullptr, 0, 7);
    EXPECT_EQ(canvas.primaryRecord->drawRange->count, 6u);
    EXPECT_EQ(canvas.primaryRecord->drawRange->elementCount, 2u);
}

class CanvasLayerTest : public DisplayGraphicsTest {};

TEST_F(CanvasLayerTest, CulledByTheLayerCameraAndSubmittedToItsQueue) {
    Layer3D layer;
    layer.camera->setPortraitFieldOfView(false);
    layer.camera->setViewSize(480, 320, 0, 0);
    auto* canvas = own(new Canvas());
    layer.addChild(canvas);
    canvas->appendVertex(20, 20, 0, 0xFFFFFFFF);
    canvas->appendVertex(40, 20, 0, 0xFFFFFFFF);
    canvas->appendVertex(20, 40, 0, 0xFFFFFFFF);
    canvas->setTriangleRange(nullptr, 0, 3);
    canvas->setDrawable(true);
    DisplayObject::flushInvalidations();
    canvas->updateWorldMatrix();
    EXPECT_FALSE(canvas->isCulled());
    canvas->setPosition(5000, 0, 0);
    canvas->updateWorldMatrix();
    EXPECT_TRUE(canvas->isCulled());
    // Outside at its own size, the scaled sphere reaches into the view.
    canvas->setPosition(0, 0, 0);
    canvas->setScale(20, 20, 20);
    DisplayObject::flushInvalidations();
    canvas->updateWorldMatrix();
    EXPECT_FALSE(canvas->isCulled()) << "the radius ignored the scale";
    canvas->setScale(1, 1, 1);
    DisplayObject::flushInvalidations();
    canvas->updateWorldMatrix();

    layer.render();
    RenderQueue* opaque = layer.queue(Layer3D::kDlAfter);
    RenderQueueIterator& it = opaque->createIterator();
    int found = 0;
    while (opaque->next(it)) found += it.current == canvas->primaryRecord ? 1 : 0;
    EXPECT_EQ(found, 1);
    EXPECT_EQ(canvas->primaryRecord->vertexCount, 3);
    for (const auto& queue : layer.getRenderQueues()) queue->clear();
    layer.removeAllChildren();
}

}  // namespace
}  // namespace keld
