// A steady frame of the combatant's update stays off the heap: every
// combatant of a battle runs it every frame (regeneration, wall repair,
// behind-wall tracking, the hooks, block, mana, run and the fighter's own).
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "framework/teams/GameTeam.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

TEST(CombatantUpdateAllocation, ASteadyUpdateAllocatesNothing) {
    test::CombatHarness h{11, 30.0f};
    GameTeam a(1, false), b(2, false);
    h.state.teams[1] = &a;
    h.state.teams[2] = &b;
    h.battle.castles[1] = {-500.0f, 0.0f, 1.0f, 0.0f};
    h.battle.castles[2] = {500.0f, 0.0f, -1.0f, 0.0f};
    auto* builder = h.spawn(test::StandIn::Melee, 1, 0.0f, 0.0f);
    auto* intruder = h.spawn(test::StandIn::Melee, 1, 700.0f, 0.0f);
    auto* wall = new test::StandInCombatant();
    wall->modelTypeId = 2;
    wall->typeId = 2001;
    h.place(wall, 1, 100.0f, 0.0f);
    for (SVModel* c : {static_cast<SVModel*>(builder), static_cast<SVModel*>(intruder)}) {
        c->endStun();
        // Regeneration heals once a second; a steady frame is one between.
        c->hpRegen = 0.0f;
        c->wallHealTime = 0.01f;
        c->manaRecoveryStat = 1.0f;
        c->movement->navMesh = nullptr;
    }
    intruder->stepsPerCycle = 4;
    intruder->armoredFootsteps = 1;
    h.step(5);
    ASSERT_EQ(intruder->behindWallTeam, 2);
    wall->setStat("hpStat", 100.0f);
    h.step(1);
    wall->hp = 50.0f;
    // The battle double keeps its calls as lines: cleared every frame, their
    // room stays.
    auto frame = [&] {
        h.battle.calls.clear();
        builder->update();
        intruder->update();
    };
    for (int i = 0; i < 5; ++i) frame();
    // The wall repaired to full first: the counted frames search and find
    // nothing to heal (a heal is the intake's, with its own presentation).
    for (int i = 0; i < 60; ++i) frame();
    ASSERT_EQ(wall->hp, wall->maxHp);
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 10; ++i) frame();
              }),
              0);
    EXPECT_EQ(b.enemiesBehindWall, 1);
}

}  // namespace
}  // namespace keld
