// A warm attack of a fighter's cone weapon (the weapon's phases, the
// fighter's stages, the strike of the fighters in the cone and the events)
// must not touch the heap; nor may a warm area hit.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/LockstepTurns.h"
#include "framework/weapons/Game3DWeapon.h"
#include "support/FighterHarness.h"

namespace {

using namespace keld;

// The stages' trace lines are formatted only for a lockstep that logs:
// a match keeps none unless its log is on.
class QuietLockstep : public ILockstep {};

TEST(AttackAllocation, AWarmConeAttackAndAreaHitDoNotAllocate) {
    test::FighterHarness h(8);
    Game3DModel* attacker = h.spawn(1, 0.0f, 0.0f, "");
    attacker->radius = 10.0f;
    attacker->endStun();
    const Vector3 ahead = attacker->getForwardVector();
    for (int i = 0; i < 4; ++i) {
        Game3DModel* e = h.spawn(2, ahead.x * 30.0f + float(i) * 3.0f, ahead.z * 30.0f, "");
        e->radius = 10.0f;
    }
    auto* weapon = new Game3DWeapon();
    weapon->setConeStrike(120.0f, 1.0f);
    weapon->range = 100.0f;
    weapon->aoe = 50.0f;
    attacker->addWeapon(weapon, false);
    QuietLockstep quiet;
    setLockstep(&quiet);
    auto attack = [&] {
        weapon->use();
        weapon->refill();
    };
    for (int i = 0; i < 3; ++i) attack();
    EXPECT_EQ(attacker->hitModels.size(), 4u);
    EXPECT_EQ(countAllocations(attack), 0);
    auto area = [&] { weapon->hitArea(attacker->getEnemies(), ahead.x * 30.0f, 0.0f, ahead.z * 30.0f); };
    area();
    EXPECT_EQ(countAllocations(area), 0);
    setLockstep(&h.turns());
}

}  // namespace
