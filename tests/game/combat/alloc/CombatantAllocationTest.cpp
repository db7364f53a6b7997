// A combatant's status tests and its knockback distance stay off the heap:
// the battle asks them on every hit and every frame.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

TEST(CombatantAllocation, StatusTestsAndKnockbackDistanceAllocateNothing) {
    test::CombatHarness h{3};
    auto* c = h.spawn(test::StandIn::Melee, 1, 0.0f, 0.0f);
    c->weight = 50.0f;
    c->heavyHitThreshold = 100.0f;
    c->modelSubTypeId = 2;
    c->armorStat = 50.0f;
    c->disarmedTime = 1.0f;
    volatile float sink = 0.0f;
    EXPECT_EQ(countAllocations([&] {
                  sink = sink + (c->isDisarmed() ? 1.0f : 0.0f) + (c->needsQuiver() ? 1.0f : 0.0f) +
                         (c->hasMountedWeapon() ? 1.0f : 0.0f) + (c->isSilenced() ? 1.0f : 0.0f);
              }),
              0);
    EXPECT_EQ(countAllocations([&] { sink = sink + c->knockbackForce(300.0f) + c->knockbackForce(80.0f); }), 0);
    EXPECT_EQ(countAllocations([&] { sink = sink + c->knockbackLaunchSpeed(300.0f, true); }), 0);
}

}  // namespace
}  // namespace keld
