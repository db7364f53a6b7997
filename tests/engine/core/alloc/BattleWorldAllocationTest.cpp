// The battle world's turn: its update with the move send of the controlled
// character, and the action controller running the character actions, must
// not touch the heap once warm (trace lines off, as outside a match).
#include <gtest/gtest.h>

#include <cmath>

#include "AllocationCounter.h"

#include "engine/app/LockstepTurns.h"
#include "support/HeadlessBattle.h"

namespace {

using namespace keld;
using test::HeadlessBattle;

LockstepAction battleWorldAction(int id, int player, int32_t unit, float p0 = 0, float p1 = 0, float p2 = 0) {
    LockstepAction a;
    a.actionId = uint16_t(id);
    a.playerNumber = uint16_t(player);
    a.intParam = unit;
    a.params[0] = p0;
    a.params[1] = p1;
    a.params[2] = p2;
    return a;
}

TEST(BattleWorldAllocation, TheUpdateWithTheMoveSendAndItsActionDoNotAllocate) {
    HeadlessBattle b;
    b.turns().logging = false;
    HeadlessBattle::Setup setup;
    setup.perTeam = 1;
    setup.turns = 100000;
    setup.scripted = false;
    b.begin(setup);
    Game3DEnvironment& world = b.world();
    Game3DModel* mine = world.controlledCharacter();
    ASSERT_NE(mine, nullptr);
    const auto move = [&] {
        world.moveChanged = true;
        world.moveInput[0] = 0.5f;
        world.moveInput[1] = 0.25f;
        // The frame alone: the battle's step keeps its wall time.
        b.app().runFrame();
    };
    for (int i = 0; i < 60; ++i) move();
    const size_t turnsBefore = b.checksums().size();
    const float x = mine->x, z = mine->z;
    EXPECT_EQ(countAllocations(move, 20), 0);
    // Every counted frame ran a turn, and the character walked.
    EXPECT_EQ(b.checksums().size(), turnsBefore + 21);
    EXPECT_GT(std::fabs(mine->x - x) + std::fabs(mine->z - z), 1.0f);
}

TEST(BattleWorldAllocation, TheCharacterActionsDoNotAllocate) {
    HeadlessBattle b;
    b.turns().logging = false;
    HeadlessBattle::Setup setup;
    setup.perTeam = 1;
    setup.turns = 100000;
    setup.scripted = false;
    b.begin(setup);
    b.step(40);
    const int32_t unit = b.playerUnit(1);
    struct Case {
        const char* name;
        LockstepAction action;
    };
    const Case cases[] = {
        {"move", battleWorldAction(HeadlessBattle::kMove, 1, unit, 0.5f, -0.5f)},
        {"move and attack", battleWorldAction(HeadlessBattle::kMove, 1, unit, 0.5f, -0.5f, 1.0f)},
        {"select", battleWorldAction(HeadlessBattle::kSelectWeapon, 1, unit, float(HeadlessBattle::kChain))},
        {"deselect", battleWorldAction(HeadlessBattle::kDeselectWeapon, 1, unit)},
        {"quick turn", battleWorldAction(HeadlessBattle::kQuickTurn, 1, unit)},
        {"dash", battleWorldAction(HeadlessBattle::kDash, 1, unit, 0.3f, 0.4f)},
        {"another player's", battleWorldAction(HeadlessBattle::kMove, 2, unit, 0.5f, -0.5f)},
        {"unknown unit", battleWorldAction(HeadlessBattle::kDash, 1, 9999, 0.3f, 0.4f)},
    };
    // One action a frame, as the turns run them.
    for (const Case& c : cases) {
        EXPECT_EQ(countAllocations(
                      [&] {
                          b.controller().executeAction(c.action);
                          b.app().runFrame();
                      },
                      20),
                  0)
            << c.name;
    }
}

}  // namespace
