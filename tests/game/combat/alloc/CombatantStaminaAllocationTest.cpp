// The block and run steps stay off the heap in a steady frame: the battle's
// update runs both for every combatant every frame.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

TEST(CombatantStaminaAllocation, SteadyBlockAndRunStepsAllocateNothing) {
    test::CombatHarness h{7};
    auto* runner = h.spawn(test::StandIn::Melee, 1, 0.0f, 0.0f);
    auto* blocker = h.spawn(test::StandIn::Melee, 1, 60.0f, 0.0f);
    auto* resting = h.spawn(test::StandIn::Melee, 1, -60.0f, 0.0f);
    for (SVModel* c : {static_cast<SVModel*>(runner), static_cast<SVModel*>(blocker),
                       static_cast<SVModel*>(resting)}) {
        c->endStun();
        c->maxStamina = 100.0f;
        c->staminaPoints = 100.0f;
        c->maxBlockTime = 100.0f;
        c->blockTime = 100.0f;
    }
    runner->moving = 1;
    runner->startRun(true);
    blocker->raiseShield(true);
    resting->staminaPoints = 10.0f;
    ASSERT_TRUE(runner->running);
    ASSERT_TRUE(blocker->blocking);
    constexpr float dt = 1.0f / 60.0f;
    auto frame = [&] {
        for (SVModel* c : {static_cast<SVModel*>(runner), static_cast<SVModel*>(blocker),
                           static_cast<SVModel*>(resting)}) {
            c->updateBlock(dt);
            c->updateRun(dt);
        }
    };
    // Past the minimum hold, so that the frames counted change nothing but
    // the pools and timers.
    for (int i = 0; i < 30; ++i) frame();
    // One frame a run: 101 frames, 1.7 s, within both pools.
    EXPECT_EQ(countAllocations(frame), 0);
    EXPECT_TRUE(runner->running);
    EXPECT_TRUE(blocker->blocking);
    EXPECT_LT(runner->staminaPoints, 100.0f);
    EXPECT_GT(resting->staminaPoints, 10.0f);
}

}  // namespace
}  // namespace keld
