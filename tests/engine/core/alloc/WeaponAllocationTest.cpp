// Checking and spending a use without timers, and a turning step, must not
// touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/display/DisplayObject.h"
#include "framework/movement/Movable.h"
#include "framework/weapons/Usable.h"

namespace {

using namespace keld;

struct Weapon : Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>> {};
struct WeaponAllocationMover : Movable<GameBehavior<EventDispatcher>> {};

TEST(WeaponAllocation, UsingAndTurningDoNotAllocate) {
    Weapon w;
    w.setUses(1000000, true);
    bool used = true;
    EXPECT_EQ(countAllocations([&] { used = w.canUse() && w.use() && used; }), 0);
    EXPECT_TRUE(used);
    EXPECT_EQ(w.getUses(), 1000000 - 101);

    DisplayObject body;
    WeaponAllocationMover m;
    m.setTarget(&body);
    float angle = 0.0f;
    EXPECT_EQ(countAllocations([&] { m.turnTowards(angle += 7.0f, 1.0f); }), 0);
    EXPECT_NE(body.rotationZ, 0.0f);
}

}  // namespace
