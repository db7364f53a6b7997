// The options list's per-frame input check: idle (nothing pending), with
// keys and pad buttons going down, it allocates nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"
#include "framework/screens/options/OptionsTestSupport.h"

namespace keld::testing {
namespace {

class OptionsInputAllocation : public OptionsTest {
protected:
    void TearDown() override {
        resetKeyState();
        OptionsTest::TearDown();
    }
};

TEST_F(OptionsInputAllocation, AnIdleListsFrameCheckDoesNotAllocate) {
    setKeyboardPresent(true);
    IGamePad* pad = connectGamePad();
    auto* list = addList(300.0f, 200.0f);
    // Keys and a pad button that went down in the frame being read.
    setKeyState(20, true);
    setKeyState(21, true);
    swapKeyStateBuffers();
    pad->addPadEvent(kPadA, kInputPadButtonDown, 0.0f, 0.0f);
    pad->flush();
    ASSERT_FALSE(readKeys().pressedKeys.empty());
    ASSERT_GT(pad->pressedButtonCount(), 0);
    list->inputCooldown = 0.2f;
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 20; ++i) list->update(nullptr);
              }),
              0);
    EXPECT_TRUE(list->pendingAction.empty());
    EXPECT_FLOAT_EQ(list->inputCooldown, 0.0f);
}

}  // namespace
}  // namespace keld::testing
