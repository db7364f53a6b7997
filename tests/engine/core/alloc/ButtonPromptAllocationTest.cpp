// The prompt glyphs of a screen of bound buttons, refreshed after a change
// of the action layer stack that changes nothing, and a frame of a held
// button with its hold ring filling: neither touches the heap once warm.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/input/KeyState.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/glyphs/ButtonList.h"
#include "engine/ui/button/Button.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class ButtonPromptAllocation : public UiTest {
protected:
    void TearDown() override {
        resetInputActions();
        setKeyboardPresent(false);
        UiTest::TearDown();
    }
};

TEST_F(ButtonPromptAllocation, AnUnchangedRefreshAndAHeldFrameDoNotAllocate) {
    registerDefaultInputActions();
    setKeyboardPresent(true);
    usePointerInput();
    int bound = 0;
    for (InputAction* action : allInputActions()) {
        if (!action->hasKeyBinding()) continue;
        auto* button = addToLayer<Button>();
        button->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 20, 20);
        button->setPosition(float(bound % 20) * 24.0f, float(bound / 20) * 24.0f, 0.0f);
        button->setInputAction(action->name);
        ++bound;
    }
    ASSERT_GT(bound, 5);
    frames().step();
    EXPECT_EQ(countAllocations([] { refreshAllPrompts(); }), 0);

    application->setTopLayer(new Layer2D());
    auto* held = addToLayer<Button>();
    held->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 40, 40);
    held->setPosition(200, 200, 0);
    held->setHold(false, 1000.0f);
    frames().step();
    route(makePress(210, 210, 0, kInputDeviceTouch));
    ASSERT_TRUE(held->isPressed());
    frames().step(2);
    ASSERT_TRUE(held->holdRingShown);
    EXPECT_EQ(countAllocations([&] { frames().step(); }), 0);
}

}  // namespace
}  // namespace keld::testing
