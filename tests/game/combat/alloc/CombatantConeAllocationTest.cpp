// A combatant's warm cone search stays off the heap with the wall rules in
// play: every melee blow of a battle runs one.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "framework/teams/GameTeam.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

TEST(CombatantConeAllocation, AWarmSearchWithTheWallRulesAllocatesNothing) {
    test::CombatHarness h{3};
    auto* side = new GameTeam(2, false);
    side->wallCount = side->wallLimit;
    h.state.teams[2] = side;
    auto* a = h.spawn(test::StandIn::Melee, 1, 0.0f, 0.0f, "");
    a->weapon->setConeStrike(120.0f, 1.0f);
    a->weapon->range = 60.0f;
    Vector3 forward = a->getForwardVector();
    for (int i = 0; i < 12; ++i) {
        auto* c = h.spawn(test::StandIn::Melee, 2, forward.x * float(10 + 8 * i), forward.z * float(10 + 8 * i), "");
        // Behind their own full wall, on it, and in the open.
        c->behindWall = i % 3 == 0 ? 2 : 0;
        c->targetTypeId = i % 3 == 1 ? 3 : 0;
    }
    DataCollection* enemies = a->getAttackableEnemies();
    // Warm: the hit list has held every candidate a search can take.
    a->findTargetsInCone(a->weapon, enemies);
    a->weapon->coneHitChance = 0.5f;
    EXPECT_EQ(countAllocations([&] { a->findTargetsInCone(a->weapon, enemies); }), 0);
    EXPECT_FALSE(a->hitModels.empty());
    h.state.teams.erase(2);
    side->destroy();
}

}  // namespace
}  // namespace keld
