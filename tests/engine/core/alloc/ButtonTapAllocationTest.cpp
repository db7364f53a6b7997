// A tap on a button (press, then the tap that clicks it, with the pressed
// colour, the click feedback and the button events on the stack) must not
// touch the heap once warm.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/ui/button/Button.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class ButtonTapAllocation : public UiTest {};

TEST_F(ButtonTapAllocation, ATapOnceWarmDoesNotAllocate) {
    auto* button = addToLayer<Button>();
    button->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 100, 40);
    button->layout();
    button->setPosition(100, 100, 0);
    button->darkenOnPress();
    int clicks = 0;
    struct Ear : ReferenceObject {
        int* count = nullptr;
        void heard(Event*) { ++*count; }
    } ear;
    ear.count = &clicks;
    button->addEventListener(Button::CLICKED, SpecificFunctor<Ear, Event*>(&ear, &Ear::heard));
    frames().step();
    InputEvent press = makePress(120, 120, 0, kInputDeviceTouch);
    InputEvent tap = makeTap(121, 120, 1, 0, kInputDeviceTouch);
    const auto tapOnce = [&] {
        InputEvent down = press;
        InputEvent up = tap;
        button->dispatchInput(down);
        button->dispatchInput(up);
    };
    tapOnce();
    EXPECT_EQ(countAllocations(tapOnce), 0);
    // Each run clicked.
    EXPECT_GT(clicks, 1);

    button->removeEventListenersOf(&ear);
}

}  // namespace
}  // namespace keld::testing
