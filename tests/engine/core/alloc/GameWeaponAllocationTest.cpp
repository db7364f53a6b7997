// A warm whole use of a weapon without delays (variant draw, critical draw,
// effect, finish, the three events, the stop a frame later) must not touch
// the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/core/animation/DelayObject.h"
#include "engine/core/os/FrameClock.h"
#include "framework/weapons/Game3DWeapon.h"
#include "framework/weapons/GameWeapon.h"

namespace {

using namespace keld;

struct GameWeaponAllocationListener : GameWeapon {
    GameWeaponAllocationListener() {
        addEventListener(STARTED, SpecificFunctor(this, &GameWeaponAllocationListener::heard));
        addEventListener(EFFECT, SpecificFunctor(this, &GameWeaponAllocationListener::heard));
        addEventListener(FINISHED, SpecificFunctor(this, &GameWeaponAllocationListener::heard));
    }
    void heard() { ++events; }
    int events = 0;
};

TEST(GameWeaponAllocation, AWarmUseDoesNotAllocate) {
    GameWeaponAllocationListener w;
    w.criticalChance = 0.5f;
    auto useAndStep = [&] {
        EXPECT_TRUE(w.use());
        globalDelayObject().advance(frameStep());
    };
    useAndStep();  // warms the delayed-call pool
    EXPECT_EQ(countAllocations(useAndStep), 0);
    EXPECT_EQ(w.events % 3, 0);
    EXPECT_GT(w.events, 3);
    EXPECT_FALSE(w.busy);
}

// A battle weapon nobody listens to, spending counted uses from a group:
// no event is built and no counter goes through its property.
TEST(GameWeaponAllocation, AnUnwatchedCountedUseDoesNotAllocate) {
    GameWeapon w;
    w.setGroup(1000, 1.0f, 0.0f);
    w.maxUses = 100000.0f;
    w.setUseCount(100000);
    w.reload(true);
    w.criticalChance = 0.5f;
    auto useAndStep = [&] {
        EXPECT_TRUE(w.use());
        globalDelayObject().advance(frameStep());
    };
    useAndStep();
    EXPECT_EQ(countAllocations(useAndStep), 0);
    EXPECT_EQ(w.getGroupUses(), 1000 - 102);  // the warm use, the warm-up run, 100 counted
    EXPECT_FALSE(w.busy);
}

// Uses that start a cooldown after each use and a reload when the group
// runs dry: the timers' calls carry no event of their own to allocate.
TEST(GameWeaponAllocation, UsesThatStartACooldownOrAReloadDoNotAllocate) {
    GameWeapon w;
    w.coolDownDuration = 2.0f * frameStep();
    w.setGroup(3, 4.0f * frameStep(), 0.0f);
    w.maxUses = 100000.0f;
    w.setUseCount(100000);
    w.reload(true);
    int uses = 0, cooling = 0, reloading = 0;
    auto frames = [&] {
        for (int i = 0; i < 30; ++i) {
            if (w.canUse() && w.use()) ++uses;
            cooling += w.isCoolingDown() ? 1 : 0;
            reloading += w.isReloading() ? 1 : 0;
            globalDelayObject().advance(frameStep());
        }
    };
    frames();  // warms the delayed-call pool
    uses = cooling = reloading = 0;
    EXPECT_EQ(countAllocations(frames), 0);
    EXPECT_GE(uses, 5);
    EXPECT_GT(cooling, 0) << "cooldowns ran";
    EXPECT_GT(reloading, 0) << "reloads ran";
}

// An interrupt walks the linked chain (here one that loops back) and
// cancels what each weapon has pending.
TEST(GameWeaponAllocation, AnInterruptAlongALinkedChainDoesNotAllocate) {
    GameWeapon a, b, c;
    a.linkedWeapon = &b;
    b.linkedWeapon = &c;
    c.linkedWeapon = &b;
    a.setEffectDelay(1.0f);
    c.setEffectDelay(1.0f);
    int pending = 0, cancelled = 0;
    auto interrupt = [&] {
        a.use();
        c.use();
        pending += a.timeUntilEffect() > 0.0f && c.timeUntilEffect() > 0.0f ? 1 : 0;
        a.cancel();
        cancelled += a.timeUntilEffect() == 0.0f && c.timeUntilEffect() == 0.0f ? 1 : 0;
        globalDelayObject().advance(frameStep());
    };
    interrupt();
    EXPECT_EQ(countAllocations(interrupt), 0);
    EXPECT_EQ(pending, 102);
    EXPECT_EQ(cancelled, 102);
    b.linkedWeapon.reset();
    c.linkedWeapon.reset();
}

// Shots of an unchanged weapon take and give back the copy it keeps.
TEST(GameWeaponAllocation, ShotsOfAnUnchangedWeaponShareTheCopyWithoutAllocating) {
    Game3DWeapon w;
    w.projectileRef = 3;
    GameWeapon::releaseShotCopy(w.takeShotCopy());
    GameWeapon* first = nullptr;
    EXPECT_EQ(countAllocations([&] {
                  GameWeapon* one = w.takeShotCopy();
                  GameWeapon* two = w.takeShotCopy();
                  if (!first) first = one;
                  EXPECT_EQ(one, first);
                  EXPECT_EQ(two, first);
                  GameWeapon::releaseShotCopy(one);
                  GameWeapon::releaseShotCopy(two);
              }),
              0);
}

}  // namespace
