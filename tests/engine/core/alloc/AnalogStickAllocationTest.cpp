// A tracked on-screen stick's frame (its update, a drag that moves the
// knob, the value getters) must not touch the heap once warm.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/ui/input/AnalogStick.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class AnalogStickAllocation : public UiTest {};

TEST_F(AnalogStickAllocation, ATrackedFrameDoesNotAllocate) {
    auto* stick = addToLayer<AnalogStick>();
    stick->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 100, 100);
    stick->setChildColor(AnalogStick::KNOB_ID, 0x808080, 20, 20);
    stick->layout();
    stick->setPosition(100, 100, 0);
    frames().step();
    InputEvent press = makePress(150, 150, 0, kInputDeviceTouch);
    stick->dispatchInput(press);
    float sum = 0.0f;
    float x = 150.0f;
    const auto frame = [&] {
        x = x > 190.0f ? 120.0f : x + 3.0f;
        InputEvent drag = makeDrag(x, 160.0f, 3.0f, 0.0f, 0, kInputDeviceTouch);
        stick->dispatchInput(drag);
        frames().step();
        sum += stick->getValueX() + stick->getValueY() + stick->getMagnitude() + stick->getRatioXY() +
               float(stick->getPackedDirection(7));
    };
    EXPECT_EQ(countAllocations(frame), 0);
    EXPECT_TRUE(stick->isActive());
    EXPECT_NE(sum, 0.0f);
}

}  // namespace
}  // namespace keld::testing
