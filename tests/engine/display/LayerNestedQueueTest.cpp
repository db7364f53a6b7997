// A layer's nested queues: one per draw order and frame, batched, picking
// nothing by themselves, depth-tested in 3D layers.
#include <gtest/gtest.h>

#include "engine/display/Layer.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/queues/RenderQueue.h"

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

}  // namespace
}  // namespace keld
