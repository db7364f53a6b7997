// A held battle stick's frame (its publishing of the properties the world
// reads) must not touch the heap once warm.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "framework/hud/GameAttackStick.h"
#include "framework/hud/GameMoveStick.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class GameSticksAllocation : public UiTest {};

TEST_F(GameSticksAllocation, ASteadyHeldFrameDoesNotAllocate) {
    auto* move = addToLayer<GameMoveStick>();
    move->layout();
    move->setPosition(0, 0, 0);
    auto* attack = addToLayer<GameAttackStick>();
    attack->layout();
    attack->setPosition(200, 0, 0);
    frames().step();
    InputEvent pressMove = makePress(50, 50, 0, kInputDeviceTouch);
    move->dispatchInput(pressMove);
    InputEvent pressAttack = makePress(250, 50, 1, kInputDeviceTouch);
    attack->dispatchInput(pressAttack);
    InputEvent drag = makeDrag(60, 40, 10, -10, 0, kInputDeviceTouch);
    move->dispatchInput(drag);
    float boosted = 0.6f;
    Object world;
    const auto frame = [&] {
        frames().step();
        attack->updateLookBoost(&world, &boosted);
    };
    frame();
    frame();
    EXPECT_EQ(countAllocations(frame), 0);
    EXPECT_TRUE(move->isActive());
    EXPECT_TRUE(attack->isLookBoostApplied());
}

}  // namespace
}  // namespace keld::testing
