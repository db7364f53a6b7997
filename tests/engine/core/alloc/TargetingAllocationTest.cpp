// A guarding movement's target scan (list and collection, nearest and
// weighted random rules) and a fighter's cone search, once warmed up, must not
// touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "framework/weapons/GameWeapon.h"
#include "support/FighterHarness.h"

namespace {

using namespace keld;

TEST(TargetingAllocation, ScansAndConeSearchesDoNotAllocate) {
    test::FighterHarness h(6);
    Game3DModel* guard = h.spawn(1, 0.0f, 0.0f, "");
    guard->radius = 10.0f;
    std::vector<Game3DModel*> listed;
    for (int i = 0; i < 12; ++i) {
        Game3DModel* e = h.spawn(2, -110.0f + 20.0f * float(i), 150.0f, "");
        e->radius = 10.0f;
        if (i % 3 == 0) listed.push_back(e);
    }
    Game3DMovement* m = guard->movement;
    // Every candidate beyond the aggro range: the scan walks them all.
    m->guardAgainstList(listed, 60.0f, 60.0f, 10.0f, 0.0f);
    m->candidateCollection = guard->getEnemies();
    auto scan = [&] { m->update(); };
    for (int rule : {Game3DMovement::CHOICE_NEAREST, Game3DMovement::CHOICE_RANDOM}) {
        m->targetChoice = rule;
        for (int i = 0; i < 3; ++i) scan();
        EXPECT_EQ(countAllocations(scan), 0) << "rule " << rule;
    }

    auto* weapon = new GameWeapon();
    weapon->range = 200.0f;
    weapon->effectArc = 120.0f;
    weapon->shootThrough = 1.0f;
    guard->addWeapon(weapon, false);
    guard->setRotation(0.0f, 180.0f, 0.0f);
    auto cone = [&] { guard->findTargetsInCone(weapon, nullptr); };
    cone();
    EXPECT_FALSE(guard->hitModels.empty());
    EXPECT_EQ(countAllocations(cone), 0);
    weapon->shootThrough = 0.0f;
    cone();
    EXPECT_EQ(countAllocations(cone), 0);
}

}  // namespace
