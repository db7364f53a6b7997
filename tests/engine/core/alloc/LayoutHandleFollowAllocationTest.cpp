// While arranging, components follow their drag handles every frame; with
// thirty handles that per-frame step must not touch the heap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"

#include "engine/display/sprite/Fill.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/LayoutManager.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class LayoutHandleFollowAllocation : public UiTest {};

TEST_F(LayoutHandleFollowAllocation, FollowingThirtyHandlesDoesNotAllocate) {
    LayoutManager manager("");
    std::vector<Fill*> fills;
    for (int i = 0; i < 30; ++i) {
        auto* fill = addToLayer<Fill>(0xFFFFFF, 10.0f, 10.0f, 1.0f);
        const std::string name = "moving" + std::to_string(i);
        manager.addComponent(fill, name, 6, false, float(i * 12), 20.0f, 0.0f);
        manager.setDragBoundsByName(name, 0.0f, 0.0f, 480.0f, 320.0f);
        fills.push_back(fill);
    }
    ASSERT_TRUE(manager.setEditMode(1));
    Button* handle = manager.getEditHandleByName("moving7");
    ASSERT_NE(handle, nullptr);
    float step = 0.0f;
    const auto follow = [&] {
        step += 1.0f;
        handle->setPosition(100.0f + step, 50.0f, 0.0f);
        manager.onPostUpdate();
    };
    follow();
    EXPECT_EQ(countAllocations(follow), 0);
    EXPECT_FLOAT_EQ(fills[7]->x, 100.0f + step);
    manager.setEditMode(0);
}

}  // namespace
}  // namespace keld::testing
