// Opening and closing a window with the default transitions, frames run
// until each transition has ended, must not touch the heap once warm: the
// animations and the delayed finishes come from their pools, and the
// window's input-action layer list keeps its room.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/windows/Window.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

// Global navigation off, as the program starts it.
class WindowCycleAllocation : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        savedNavigation_ = FocusManager::globalNavigation();
        FocusManager::setGlobalNavigation(false);
    }
    void TearDown() override {
        UiTest::TearDown();
        FocusManager::setGlobalNavigation(savedNavigation_);
    }
    bool savedNavigation_ = true;
};

TEST_F(WindowCycleAllocation, AnOpenAndCloseCycleOnceWarmDoesNotAllocate) {
    auto* window = addToLayer<Window>();
    window->setChildColor(UIComponent::kBackgroundId, 0x333333, 200, 120);
    window->layout();
    int cycles = 0;
    // As a layer runs them: show and the transition in, hide and the
    // transition out.
    const auto cycle = [&] {
        window->show();
        window->animateIn();
        frames().step(8);
        window->hide();
        window->animateOut();
        frames().step(8);
        cycles += window->isClosing() || window->isOpen() ? 0 : 1;
    };
    cycle();
    EXPECT_EQ(countAllocations(cycle), 0);
    // Every cycle ran to the end of its close.
    EXPECT_EQ(cycles, 102);
}

}  // namespace
}  // namespace keld::testing
