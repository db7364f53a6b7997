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

namespace {

using namespace keld;

LockstepAction battleAllocAction(int id, int player, int unit, float p0 = 0.0f, float p1 = 0.0f) {
    LockstepAction a;
    a.actionId = uint16_t(id);
    a.playerNumber = uint16_t(player);
    a.intParam = unit;
    a.params[0] = p0;
    a.params[1] = p1;
    return a;
}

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
        battleAllocAction(100, 1, 100, 0.5f, -0.5f),  battleAllocAction(101, 1, 100, 1.0f, 1.0f),
        battleAllocAction(110, 1, 100),               battleAllocAction(108, 1, 100, 801.0f),
        battleAllocAction(114, 1, 100, 3.0f, 4.0f),   battleAllocAction(115, 1, 100, 1.0f, 2.0f),
        battleAllocAction(100, 1, 101, 1.0f),         battleAllocAction(105, 1, 150, 801.0f),
        battleAllocAction(111, 1, 100, nan, 0.0f),    battleAllocAction(115, 1, 100, 1e30f),
        battleAllocAction(108, 1, 100, 1e30f),
    };
    for (const LockstepAction& a : actions) {
        EXPECT_EQ(countAllocations([&] { EXPECT_TRUE(controller.doAction(a)); }), 0) << a.actionId;
    }
    world->destroy();
}

}  // namespace
