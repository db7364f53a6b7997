// The battle world's turn: its update with the move send of the controlled
// character, and the action controller running the character actions, must
// not touch the heap once warm (trace lines off, as outside a match).
#include <gtest/gtest.h>

#include <cmath>

#include "AllocationCounter.h"

#include "engine/app/LockstepTurns.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/progress/ProgressBar.h"
#include "support/HeadlessBattle.h"
#include "support/LockstepProbe.h"

namespace {

using namespace keld;
using test::HeadlessBattle;

// One fighter a side, no script and no trace lines: the turns' own work.
void beginUnscriptedDuel(HeadlessBattle& b) {
    b.turns().logging = false;
    HeadlessBattle::Setup setup;
    setup.perTeam = 1;
    setup.turns = 100000;
    setup.scripted = false;
    b.begin(setup);
}

TEST(BattleWorldAllocation, TheUpdateWithTheMoveSendAndItsActionDoNotAllocate) {
    HeadlessBattle b;
    beginUnscriptedDuel(b);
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

// The world's step ends with its table brought up to date and the pass that
// shows the fighters: a walking, hurt fighter's bar and blob follow it.
TEST(BattleWorldAllocation, ThePresentationPassOfWalkingHurtFightersDoesNotAllocate) {
    HeadlessBattle b;
    beginUnscriptedDuel(b);
    Game3DEnvironment& world = b.world();
    for (Game3DModel* f : test::FighterHarness::liveFighters()) {
        f->showHealthBar = 1;
        f->hp = 0.5f * f->maxHp;
    }
    Game3DModel* mine = world.controlledCharacter();
    const auto walk = [&] {
        world.moveChanged = true;
        world.moveInput[0] = 0.5f;
        world.moveInput[1] = 0.25f;
        b.app().runFrame();
    };
    for (int i = 0; i < 60; ++i) walk();
    ASSERT_NE(mine->healthBar, nullptr);
    const float x = mine->x;
    EXPECT_EQ(countAllocations(walk, 20), 0);
    EXPECT_NE(mine->x, x);
    ASSERT_NE(mine->healthBarHolder.as<Layout>(), nullptr);
    EXPECT_EQ(mine->healthBarHolder.as<Layout>()->x, mine->x) << "the bar followed";
}

TEST(BattleWorldAllocation, TheCharacterActionsDoNotAllocate) {
    HeadlessBattle b;
    beginUnscriptedDuel(b);
    b.step(40);
    const int32_t unit = b.playerUnit(1);
    struct Case {
        const char* name;
        LockstepAction action;
    };
    const Case cases[] = {
        {"move", test::characterAction(HeadlessBattle::kMove, 1, unit, 0.5f, -0.5f)},
        {"move and attack", test::characterAction(HeadlessBattle::kMove, 1, unit, 0.5f, -0.5f, 1.0f)},
        {"select", test::characterAction(HeadlessBattle::kSelectWeapon, 1, unit, float(HeadlessBattle::kChain))},
        {"deselect", test::characterAction(HeadlessBattle::kDeselectWeapon, 1, unit)},
        {"quick turn", test::characterAction(HeadlessBattle::kQuickTurn, 1, unit)},
        {"dash", test::characterAction(HeadlessBattle::kDash, 1, unit, 0.3f, 0.4f)},
        {"another player's", test::characterAction(HeadlessBattle::kMove, 2, unit, 0.5f, -0.5f)},
        {"unknown unit", test::characterAction(HeadlessBattle::kDash, 1, 9999, 0.3f, 0.4f)},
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
