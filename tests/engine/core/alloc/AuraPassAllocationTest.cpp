// A steady aura pass (the models inside stay inside; a friendly aura with
// stat changes and a hostile one hitting every update) must not touch the
// heap (trace lines off, as outside a match).
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"

#include "engine/app/LockstepTurns.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FighterHarness.h"

namespace {

using namespace keld;

TEST(AuraPassAllocation, ASteadyPassDoesNotAllocate) {
    test::FighterHarness h(5);
    Game3DModel* emitter = h.spawn(1, 0.0f, 0.0f);
    std::vector<Game3DModel*> fighters;
    for (int i = 0; i < 8; ++i) {
        Game3DModel* f = h.spawn(1 + i % 2, -8.0f + 2.0f * float(i), 3.0f);
        f->endStun();
        f->retaliate = false;
        f->maxHp = f->hp = 1.0e6f;
        // A floating number makes its text field (counted on its own).
        f->showDamageNumbers = 0;
        fighters.push_back(f);
    }
    setLockstep(nullptr);
    auto* weapon = new GameWeapon();
    weapon->setName("thorns");
    weapon->minDamage = weapon->maxDamage = 1.0f;
    emitter->addAura("blessingOfTheOldKeep", true, Game3DModel::models, true, 20.0f, 0.0f);
    emitter->addAuraModification("blessingOfTheOldKeep", 0, "weaponDamage", 2.0f);
    emitter->addAura("thornsOfTheOldKeep", false, Game3DModel::models, false, 20.0f, 1.0e6f);
    emitter->setAuraWeapon("thornsOfTheOldKeep", weapon, 0.0f);
    emitter->updateAuras();
    ASSERT_EQ(fighters[0]->getAuraCount("blessingOfTheOldKeep"), 1);
    ASSERT_EQ(fighters[1]->getAuraCount("thornsOfTheOldKeep"), 1);
    const float hpBefore = fighters[1]->hp;

    EXPECT_EQ(countAllocations([&] {
                  ++emitter->updateCount;
                  emitter->updateAuras();
              }),
              0);
    EXPECT_LT(fighters[1]->hp, hpBefore);
    setLockstep(&h.turns());
}

}  // namespace
