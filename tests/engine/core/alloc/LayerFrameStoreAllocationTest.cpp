// A layer's packed thread touches the heap only while it grows: steady
// frames with moving objects allocate nothing, and packing the thread again
// after objects left it, or came back, reuses the memory it has.
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"

#include "engine/core/object/Object.h"
#include "engine/display/Layer.h"

namespace keld {
namespace {

TEST(LayerFrameStoreAllocation, SteadyFramesAndRepackingDoNotAllocate) {
    {
        Layer layer;
        std::vector<DisplayObject*> groups;
        for (int g = 0; g < 20; ++g) {
            auto* group = new DisplayObject();
            layer.addChild(group);
            groups.push_back(group);
            for (int i = 0; i < 50; ++i) {
                auto* leaf = new DisplayObject();
                leaf->setPosition(float(i), float(g), 0);
                group->addChild(leaf);
            }
        }
        DisplayObject::flushInvalidations();
        float t = 0.0f;
        auto frame = [&] {
            t += 1.0f;
            for (size_t g = 0; g < groups.size(); g += 3) groups[g]->setPosition(t, 0, 0);
            layer.updateWorldMatrices();
            layer.renderVisibleRange();
        };
        for (int i = 0; i < 3; ++i) frame();
        const uint64_t packed = layer.frameStore().rebuildCount();
        EXPECT_EQ(countAllocations(frame), 0);
        EXPECT_EQ(layer.frameStore().rebuildCount(), packed);

        // Smaller, then as large as before: packed again in the same memory.
        groups[4]->setVisible(0);
        EXPECT_EQ(countAllocations(frame), 0);
        groups[4]->setVisible(1);
        EXPECT_EQ(countAllocations(frame), 0);
        EXPECT_EQ(layer.frameStore().rebuildCount(), packed + 2);
        EXPECT_EQ(layer.frameStore().size(), 20 * 51);
    }
    deleteDeferredObjects();
}

}  // namespace
}  // namespace keld
