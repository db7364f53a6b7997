// The open options window: once its slide has ended, a steady frame (the
// held-slider check, the list's scroll frame, the tab bar) allocates nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "framework/screens/options/GameOptionsWindow.h"
#include "framework/screens/options/OptionsTestSupport.h"

namespace keld::testing {
namespace {

class AllocationTwoSectionWindow : public GameOptionsWindow {
public:
    GameOptionsList* createList(float w, float h) override { return new TwoSectionList(List::kVertical, w, h); }
};

class OptionsWindowAllocation : public OptionsTest {};

TEST_F(OptionsWindowAllocation, ASteadyFrameOfTheOpenWindowDoesNotAllocate) {
    auto* window = make<AllocationTwoSectionWindow>();
    uiLayer->addWindow(window);
    window->open(false, -1);
    // Past the section's slide and the window's own settling.
    frames().step(60);
    EXPECT_EQ(countAllocations([&] { frames().step(10); }), 0);
    window->close(false);
    frames().step();
}

}  // namespace
}  // namespace keld::testing
