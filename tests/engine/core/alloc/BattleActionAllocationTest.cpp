// The battle's action controller executes a turn's character actions
// without touching the heap once warmed up: moves, looks, quick turns,
// selections, ability points, aimed replays, and the actions it refuses
// (another player's character, an unknown unit, unusable values).
#include <gtest/gtest.h>

#include <limits>

#include "AllocationCounter.h"

#include "framework/battle/Game3DActionController.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FighterHarness.h"
#include "support/LockstepProbe.h"

namespace {

using namespace keld;

TEST(BattleActionAllocation, CharacterActionsDoNotAllocate) {
    test::FighterHarness h(8);
    auto* world = new Game3DEnvironment();
    Game3DModel* mine = h.spawn(1, 0.0f, 0.0f, "");
    Game3DModel* theirs = h.spawn(2, 50.0f, 0.0f, "");
    world->setControlledCharacter(mine);
    world->addPlayerCharacter(theirs, 2);
    for (int32_t id : {801, 802}) {
        auto* w = new GameWeapon();
        w->typeId = id;
        mine->addWeapon(w, false);
    }
    Game3DActionController controller;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const LockstepAction actions[] = {
        test::characterAction(100, 1, 100, 0.5f, -0.5f),  test::characterAction(101, 1, 100, 1.0f, 1.0f),
        test::characterAction(110, 1, 100),               test::characterAction(108, 1, 100, 801.0f),
        test::characterAction(114, 1, 100, 3.0f, 4.0f),   test::characterAction(115, 1, 100, 1.0f, 2.0f),
        test::characterAction(100, 1, 101, 1.0f),         test::characterAction(105, 1, 150, 801.0f),
        test::characterAction(111, 1, 100, nan, 0.0f),    test::characterAction(115, 1, 100, 1e30f),
        test::characterAction(108, 1, 100, 1e30f),
    };
    for (const LockstepAction& a : actions) {
        EXPECT_EQ(countAllocations([&] { EXPECT_TRUE(controller.doAction(a)); }), 0) << a.actionId;
    }
    world->destroy();
}

}  // namespace
