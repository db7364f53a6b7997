// A layout manager's warm passes must not touch the heap: layoutAll without
// move times over anchor chains, and the per-frame change watch, changed or not.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"

#include "engine/display/sprite/Fill.h"
#include "engine/ui/layout/LayoutManager.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class LayoutManagerAllocation : public UiTest {
protected:
    void TearDown() override {
        manager.reset();
        UiTest::TearDown();
    }
    // 30 fills in chains of up to 5, of mixed anchor kinds.
    void registerChains() {
        manager = std::make_unique<LayoutManager>();
        for (int i = 0; i < 30; ++i) {
            auto* fill = addToLayer<Fill>(0x808080, 10.0f + float(i % 7), 12.0f, 1.0f);
            fills.push_back(fill);
            DisplayObject* parent = i % 5 == 0 ? static_cast<DisplayObject*>(layer) : fills[size_t(i) - 1];
            manager->addComponentTo(fill, "entry" + std::to_string(100 + i), parent, i % 27, i % 2 == 0, 1.0f, 2.0f,
                                    0.0f);
        }
    }

    std::unique_ptr<LayoutManager> manager;
    std::vector<Fill*> fills;
};

TEST_F(LayoutManagerAllocation, LayoutAllAndTheWatchDoNotAllocate) {
    registerChains();
    EXPECT_EQ(countAllocations([&] { manager->layoutAll(); }), 0);
    EXPECT_EQ(countAllocations([&] { manager->onPostUpdate(); }), 0);
    // A change found by the watch places everything again, still without
    // the heap.
    float width = 10.0f;
    EXPECT_EQ(countAllocations([&] {
                  width = width > 30.0f ? 10.0f : width + 1.0f;
                  fills[3]->width = width;
                  manager->onPostUpdate();
              }),
              0);
}

}  // namespace
}  // namespace keld::testing
