// A screen of buttons asks every action's prompt and runs the binding tests
// each frame: once the caller's strings are warm, neither touches the heap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"

#include "engine/app/Device.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/glyphs/InputGlyphs.h"

namespace {

using namespace keld;

TEST(InputPromptAllocation, PromptsAndBindingTestsDoNotAllocate) {
    registerDefaultInputActions();
    Device::setDeviceClass(2);
    const std::vector<InputAction*>& actions = allInputActions();
    ASSERT_FALSE(actions.empty());
    std::vector<std::string> prompts(actions.size());
    int bound = 0;
    auto frame = [&] {
        for (size_t i = 0; i < actions.size(); ++i) {
            getPromptText(*actions[i], 0, prompts[i]);
            bound += actions[i]->isKeyBound(int(i)) + actions[i]->isPadButtonBound(int(i) % 18);
            bound += getCurrentGlyph(*actions[i]).present;
        }
    };
    for (int mode : {0, 2}) {
        if (mode == 0) Device::switchToPointerInput();
        else Device::switchToGamePadInput();
        setKeyboardPresent(true);
        EXPECT_EQ(countAllocations(frame), 0) << "input mode " << mode;
    }
    EXPECT_GT(bound, 0);
    // The mouse glyph goes before the key glyph in the pointer's prompts.
    Device::switchToPointerInput();
    std::string scroll;
    getPromptText(*findInputAction("GenericUIScroll"), 0, scroll);
    EXPECT_EQ(scroll.find("[{key_mouse_wheel:"), 0u);
    EXPECT_NE(scroll.find(" / [{key_long_dark:"), std::string::npos);

    setKeyboardPresent(false);
    Device::setDeviceClass(0);
    Device::switchToTouchInput();
    resetInputActions();
}

}  // namespace
