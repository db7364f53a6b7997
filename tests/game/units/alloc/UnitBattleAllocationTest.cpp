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

}  // namespace
