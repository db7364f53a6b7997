// A grid list's scroll steps: once every view exists, moving the content,
// finding the visible range and rebinding and placing the views allocates
// nothing. The steps are whole rows, so the same views stay in use: a view
// set aside and shown again re-joins the focus manager, whose new entry is
// the manager's allocation, not the list's.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <memory>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/DynamicList.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class DynamicListAllocation : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        savedNavigation_ = FocusManager::globalNavigation();
        FocusManager::setGlobalNavigation(false);
    }
    void TearDown() override {
        UiTest::TearDown();
        FocusManager::deleteFreeItems();
        FocusManager::setGlobalNavigation(savedNavigation_);
    }
    bool savedNavigation_ = true;
};

TEST_F(DynamicListAllocation, AWarmScrollStepDoesNotAllocate) {
    std::vector<Object*> items;
    for (int i = 0; i < 2000; ++i) items.push_back(make<Object>());
    auto* prototype = new ListItem(nullptr, "", "", "");
    prototype->setSize(40.0f, 40.0f);
    auto* list = addToLayer<DynamicList>(prototype, 0, 308.0f, 300.0f);
    list->setPosition(20.0f, 10.0f, 0.0f);
    list->cols = 7;
    list->margin = 2.0f;
    list->spacing = 4.0f;
    list->setItems(items);
    const float bottom = list->getMaxScrollY();
    float y = 0.0f;
    const auto steps = [&](int count) {
        for (int i = 0; i < count; ++i) {
            y += 44.0f;
            if (y > bottom) y = 0.0f;
            list->scrollToPosition(0.0f, y, 0.0f, 0.0f);
            list->update();
            DisplayObject::flushInvalidations();
        }
    };
    steps(20);
    const int32_t views = list->getViewCount();
    EXPECT_EQ(countAllocations([&] { steps(1); }), 0);
    EXPECT_EQ(list->getViewCount(), views);
    EXPECT_GT(views, 7 * 6);
}

}  // namespace
}  // namespace keld::testing
