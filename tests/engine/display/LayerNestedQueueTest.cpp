// A layer's nested queues: one per draw order and frame, batched, picking
// nothing by themselves, depth-tested in 3D layers.
#include <gtest/gtest.h>

#include "engine/display/Layer.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/scene/Camera.h"
#include "tests/engine/display/RecordTestSupport.h"

namespace keld {
namespace {

TEST(LayerNestedQueues, OnePerDrawOrderUntilDeleted) {
    struct Row {
        const char* name;
        bool in3D;
        uint64_t depthBits;
    } rows[] = {{"3D layer", true, 0x7}, {"2D layer", false, kRenderStateDefault & 0x1F}};
    for (const Row& row : rows) {
        Layer layer;
        if (row.in3D) layer.flags |= kFlagIn3DLayer;
        RenderLayer& asRenderLayer = layer;
        bool created = false;
        RenderQueue* five = asRenderLayer.getNestedQueue(5, created);
        ASSERT_NE(five, nullptr) << row.name;
        EXPECT_TRUE(created) << row.name;
        EXPECT_EQ(five->name(), "nested");
        EXPECT_EQ(five->requiredMask, 0u);
        EXPECT_EQ(five->renderStateTemplate & 0x1F, row.depthBits) << row.name;
        EXPECT_EQ(five->orderedContainer, 0);
        EXPECT_EQ(asRenderLayer.getNestedQueue(5, created), five);
        EXPECT_FALSE(created);
        RenderQueue* zero = asRenderLayer.getNestedQueue(0, created);
        EXPECT_TRUE(created);
        EXPECT_NE(zero, five);
        EXPECT_EQ(asRenderLayer.getNestedQueue(5, created), five);
        EXPECT_EQ(layer.nestedQueueCount(), 2);
        layer.deleteNestedQueues();
        EXPECT_EQ(layer.nestedQueueCount(), 0);
        asRenderLayer.getNestedQueue(5, created);
        EXPECT_TRUE(created) << row.name;
    }
}

// The queues of a frame come back in later frames (no allocation once
// warm): emptied, with the layer's current camera.
class LayerNestedQueueReuse : public testing::DisplayGraphicsTest {};

TEST_F(LayerNestedQueueReuse, ALaterFrameStartsWithEmptyQueuesOnTheCurrentCamera) {
    Layer layer;
    layer.flags |= kFlagIn3DLayer;
    bool created = false;
    RenderQueue* first = layer.getNestedQueue(3, created);
    RenderRecord record;
    first->add(record);
    EXPECT_FALSE(first->isEmpty());
    layer.clearRenderQueues();
    EXPECT_EQ(layer.nestedQueueCount(), 0);

    Camera camera(&layer);
    layer.camera = &camera;
    RenderQueue* again = layer.getNestedQueue(8, created);
    EXPECT_TRUE(created);
    EXPECT_EQ(again, first);  // reused, not made
    EXPECT_TRUE(again->isEmpty());
    EXPECT_EQ(again->camera, &camera);
    EXPECT_EQ(again->renderStateTemplate & 0x1F, 0x7u);
    RenderQueue* another = layer.getNestedQueue(9, created);
    EXPECT_NE(another, again);
    layer.camera = nullptr;
}

}  // namespace
}  // namespace keld
