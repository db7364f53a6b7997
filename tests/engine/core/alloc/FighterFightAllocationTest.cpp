// A steady step of a 50-fighter fight (attack-move orders, cone weapons,
// crowd push, aggro and approach), after 300 warm-up steps, must not touch
// the heap (trace lines off, as outside a match).
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"

#include "engine/app/LockstepTurns.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/weapons/Game3DWeapon.h"
#include "support/FighterHarness.h"

namespace {

using namespace keld;

class QuietFightLockstep : public ILockstep {};

TEST(FighterFightAllocation, ASteadyStepOfAFiftyFighterFightDoesNotAllocate) {
    test::FighterHarness h(50);
    std::vector<Game3DModel*> fighters;
    for (int i = 0; i < 50; ++i) {
        const int32_t team = 1 + i % 2;
        const float x = -60.0f + 5.0f * float(i / 2);
        Game3DModel* f = h.spawn(team, x, team == 1 ? -20.0f : 20.0f, "");
        f->radius = 4.0f;
        f->setOccupySpace(1);
        f->pushesCrowd = 1;
        f->pushableByAllies = 1;
        f->maxHp = f->hp = 1.0e7f;
        // A floating number makes its text field (counted on its own).
        f->showDamageNumbers = 0;
        auto* weapon = new Game3DWeapon();
        weapon->setConeStrike(90.0f, 1.0f);
        weapon->range = 12.0f;
        weapon->minDamage = weapon->maxDamage = 1.0f;
        // An attack lasting a second keeps the sanitized run short.
        weapon->finishDelay = 1.0f;
        f->addWeapon(weapon, false);
        f->selectWeapon(weapon, false);
        f->attackMove(200.0f, 300.0f, 10.0f);
        fighters.push_back(f);
    }
    QuietFightLockstep quiet;
    setLockstep(&quiet);
    h.step(300);
    float health = 0.0f;
    for (Game3DModel* f : fighters) health += f->hp;

    EXPECT_EQ(countAllocations([&] { h.step(1); }, 20), 0);
    // Still fighting while counted.
    float after = 0.0f;
    for (Game3DModel* f : fighters) after += f->hp;
    EXPECT_LT(after, health);
    setLockstep(&h.turns());
}

}  // namespace
