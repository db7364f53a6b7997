// A steady projectile step (straight flight and the hit test walking its
// enemies) must not touch the heap: the candidate copy reuses its storage
// (trace lines off, as outside a match).
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"

#include "engine/app/LockstepTurns.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/weapons/Game3DWeapon.h"
#include "support/FighterHarness.h"

namespace {

using namespace keld;

TEST(ProjectileStepAllocation, AFlyingShotsStepDoesNotAllocate) {
    test::FighterHarness h(5, 60.0f);
    Game3DModel* archer = h.spawn(1, -300.0f, 0.0f, "");
    for (int i = 0; i < 20; ++i) {
        Game3DModel* f = h.spawn(2, 50.0f * float(i % 5), 100.0f + 40.0f * float(i / 5), "");
        f->radius = 10.0f;
        f->endStun();
    }
    auto* bow = new Game3DWeapon();
    bow->setOwner(archer);
    bow->range = 100000.0f;
    std::vector<Game3DProjectile*> shots;
    for (int i = 0; i < 4; ++i) {
        auto* p = new Game3DProjectile(bow);
        p->hasShadow = false;
        p->radius = 5.0f;
        p->setPosition(0.0f, 10.0f, float(i) * 10.0f);
        h.world().addChild(p);
        p->fireInDirection(1.0f, 0.0f, -0.5f, 3.0f);
        shots.push_back(p);
    }
    setLockstep(nullptr);
    for (Game3DProjectile* p : shots) p->update();  // warm: the copy's storage
    EXPECT_EQ(countAllocations([&] {
                  for (Game3DProjectile* p : shots) p->update();
              }),
              0);
    for (Game3DProjectile* p : shots) EXPECT_FALSE(p->finished);
    setLockstep(&h.turns());
    bow->destroy(false);
}

}  // namespace
