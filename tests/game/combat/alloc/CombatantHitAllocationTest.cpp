// A warm hit allocates nothing, its one-hit modifications included: every
// blow of a battle goes through the resolution.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "support/CombatHitKit.h"

namespace keld {
namespace {

TEST(CombatantHitAllocation, AWarmHitWithItsOneHitModificationsAllocatesNothing) {
    test::CombatHarness h{13, 60.0f};
    h.turns().logging = false;
    test::HitSide side(h.state, 2);
    side.unlock(3009, 0.0f, 5.0f, 10.0f);
    // A hero striking a wall: Siege Hero, the hero-on-building factor, a bonus.
    auto* wall = h.place(new test::StandInCombatant(), 1, 0.0f, 0.0f);
    test::makeSturdyWall(*wall);
    auto* hero = h.place(new test::OwnBlowsCombatant(), 2, 0.0f, -30.0f);
    hero->endStun();
    hero->modelSubTypeId = 2;
    hero->extraMeleeDamage = 3.0f;
    hero->weapon->coneStrike = true;
    hero->weapon->setDamage(40.0f, 50.0f);
    const auto blow = [&] { wall->onHitByWeapon(hero->weapon, hero, 999.0f, 999.0f, 999.0f); };
    blow();
    blow();
    deleteDeferredObjects();
    blow();
    EXPECT_EQ(countAllocations(blow), 0);
    EXPECT_FALSE(hero->weapon->hasStatModificationFrom("tempHit"));
}

}  // namespace
}  // namespace keld
