// A fighter's warm hit with its HIT event, a heal and a death must not touch
// the heap (trace lines off, as outside a match).
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/DelayObject.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FighterHarness.h"

namespace {

using namespace keld;

struct HitCounter : ReferenceObject {
    void onHit(Event* e) { damage += static_cast<DataEvent*>(e)->getFloat("damage"); }
    float damage = 0.0f;
};

TEST(FighterHitAllocation, AWarmHitAHealAndADeathDoNotAllocate) {
    test::FighterHarness h(9);
    std::vector<Game3DModel*> fighters;
    for (int i = 0; i < 3; ++i) {
        Game3DModel* f = h.spawn(1, -40.0f + 40.0f * float(i), 0.0f);
        f->endStun();
        f->maxHp = f->hp = 1.0e6f;
        // A floating number makes its text field (counted on its own).
        f->showDamageNumbers = 0;
        fighters.push_back(f);
    }
    Game3DModel* attacker = h.spawn(2, 0.0f, 60.0f);
    // The default lockstep: no trace lines outside a match.
    setLockstep(nullptr);
    auto* sword = new GameWeapon();
    sword->setName("sword");
    sword->minDamage = 2.0f;
    sword->maxDamage = 4.0f;
    HitCounter counter;
    fighters[0]->addEventListener(Game3DModel::HIT, SpecificFunctor(&counter, &HitCounter::onHit));

    EXPECT_EQ(countAllocations([&] {
                  fighters[0]->onHitByWeapon(sword, attacker, 999.0f, 999.0f, 999.0f);
                  fighters[0]->heal(1.0f);
              }),
              0);
    EXPECT_GT(counter.damage, 0.0f);

    // Each run kills the next fighter: the first warms the path up.
    size_t next = 1;
    for (Game3DModel* f : fighters) f->setLastAttacker(attacker);
    // The shared delay list grows now and then (amortised): room for a
    // death's calls first.
    for (int i = 0; i < 64; ++i) delayCall(SpecificFunctor(attacker, &Game3DModel::onLanded), nullptr, 100.0f);
    globalDelayObject().cancelDelayedCall(SpecificFunctor(attacker, &Game3DModel::onLanded));
    EXPECT_EQ(countAllocations(
                  [&] {
                      fighters[next++]->takeDamage(0, 2.0e6f, 1.0f);
                  },
                  1),
              0);
    EXPECT_EQ(fighters[2]->dead, 1);
    setLockstep(&h.turns());
    sword->destroy(false);
}

}  // namespace
