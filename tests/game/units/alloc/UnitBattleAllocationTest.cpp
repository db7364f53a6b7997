// A step of a unit battle stays off the heap once the units entered it and
// 30 frames ran: units of mixed kinds on one side, in two files, among
// them a sapling at its full size (their update, the combatant's and the
// fighter's, the targeting pass and the presentation), trace lines off as
// outside a match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/alloc/AllocationCounter.h"

#include "engine/app/LockstepTurns.h"
#include "engine/sound/SoundManager.h"
#include "game/units/kinds/KindRecipes.h"
#include "support/UnitHarness.h"

namespace {

using namespace keld;

class QuietUnitLockstep : public ILockstep {};

SVWeapon* specialWeapon(float p1, float p2, float p3) {
    auto* w = new SVWeapon;
    w->param1 = p1;
    w->param2 = p2;
    w->param3 = p3;
    w->range = 200.0f;
    return w;
}

TEST(UnitBattleAllocation, AStepOfAMixedBattleAllocatesNothing) {
    test::UnitHarness h(214);
    QuietUnitLockstep quiet;
    setLockstep(&quiet);
    std::vector<int32_t> types = {Unit::kSaplingType};
    for (int32_t type = kFirstKindType; int(types.size()) < 40; ++type) {
        if (kindRecipe(type)) types.push_back(type);
    }
    for (size_t i = 0; i < types.size(); ++i) {
        // One side: armed by their recipes the kinds would fight, and a
        // fight still allocates (in the combatants' landed hit code).
        const int32_t team = 3;
        Unit* u = h.build(types[i], team, 3, true);
        if (i == 0) {
            u->addSpecialWeapon(specialWeapon(2.0f, 0.01f, 1.0f), true);
            u->unitScale = 1.0f;
        }
        h.place(u, team, i % 2 == 0 ? -30.0f : 30.0f, float(i / 2) * 12.0f - 120.0f);
    }
    h.step(30);
    // 31 frames: the sapling's once-a-second check among them. The battle
    // double keeps its calls as lines: cleared every frame, their room stays.
    EXPECT_EQ(countAllocations(
                  [&] {
                      h.battle.calls.clear();
                      h.app().runFrame();
                  },
                  31),
              0);
    setLockstep(&h.turns());
}

// Every kind with a recipe, each armed, dressed and driven by it, on one
// side on a grid: after the warm-up a frame allocates nothing. The grid is
// wide because the repairman walks it, and each new unit in a walker's way
// is watched anew, which allocates (see the test below for one that stays).
TEST(UnitBattleAllocation, AStepWithEveryRecipeKindAllocatesNothing) {
    test::UnitHarness h(221);
    QuietUnitLockstep quiet;
    setLockstep(&quiet);
    std::vector<int32_t> types;
    for (int32_t type = kFirstKindType; type < kFirstKindType + kKindCount; ++type) {
        if (kindRecipe(type)) types.push_back(type);
    }
    ASSERT_EQ(types.size(), 111u);
    for (size_t i = 0; i < types.size(); ++i) {
        const int32_t team = 3;
        Unit* u = h.build(types[i], team, 3, true);
        // The sapling at its full size: while it grows its aura is made
        // anew once a second, and every ally in it leaves and enters again.
        if (types[i] == Unit::kSaplingType) u->unitScale = u->extraWeapons.front()->param3;
        h.place(u, team, float(i % 11) * 60.0f - 300.0f, float(i / 11) * 60.0f - 300.0f);
    }
    h.step(30);
    // Sounds off for the count: the repairmen's hammering plays a sound
    // now and then, and every sound played is an instance of its own.
    SoundManager::soundEnabled = false;
    EXPECT_EQ(countAllocations(
                  [&] {
                      h.battle.calls.clear();
                      h.app().runFrame();
                  },
                  31),
              0);
    SoundManager::soundEnabled = true;
    setLockstep(&h.turns());
}

// A unit walking into the same unit step after step keeps watching it: no
// watch made anew each step.
TEST(UnitBattleAllocation, AUnitBlockedByTheSameUnitStepAfterStepAllocatesNothing) {
    test::UnitHarness h(221);
    Unit* walker = h.place(h.build(1000, 3, 3, true), 3, 150.0f, 0.0f);
    Unit* blocker = h.place(h.build(1000, 3, 3, true), 3, 180.0f, 0.0f);
    walker->radius = 5.0f;
    blocker->radius = 10.0f;
    blocker->setOccupySpace(3);
    h.step(1);
    float into[3] = {190.0f, 0.0f, 0.0f};
    walker->resolveMoveTarget(into, false, true);
    ASSERT_EQ(walker->pushedModel, blocker);
    EXPECT_EQ(countAllocations(
                  [&] {
                      float again[3] = {190.0f, 0.0f, 0.0f};
                      walker->resolveMoveTarget(again, false, true);
                  },
                  30),
              0);
    EXPECT_EQ(walker->pushedModel, blocker);
}

}  // namespace
