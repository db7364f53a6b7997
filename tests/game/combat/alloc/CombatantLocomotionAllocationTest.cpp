// A combatant's locomotion state machine in steady state stays off the heap:
// every combatant runs it every turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/alloc/AllocationCounter.h"
#include "framework/movement/Game3DMovement.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

TEST(CombatantLocomotionAllocation, ASteadyStateMachineAllocatesNothing) {
    test::CombatHarness h{3};
    struct Row {
        const char* name;
        float degrees;  // NaN: still
        bool running;
        bool blocking;
        bool turning;
    };
    const Row rows[] = {
        {"walking", 0.0f, false, false, false},     {"walking backward", 150.0f, false, false, false},
        {"strafing", 90.0f, false, false, false},   {"running right", -90.0f, true, false, false},
        {"blocking", 30.0f, false, true, false},    {"idle", NAN, false, false, false},
        {"turning", NAN, false, false, true},       {"in a run transition", 90.0f, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* c = h.readyToMove(h.spawn(test::StandIn::Melee, 1, 0.0f, 0.0f));
        c->setRotation(0.0f, 0.0f, 0.0f);
        if (row.running) {
            c->running = 1;
            c->walkAnimationName = "run";
            c->strafeAnimationName = "run_left";
            c->strafeOtherAnimationName = "run_right";
        }
        if (row.blocking) {
            c->blocking = 1;
            c->idleAnimationName = "block_idle";
            c->walkAnimationName = "block_walk";
            c->strafeAnimationName = "block_strafe";
        }
        const auto place = [&](float degrees) {
            if (std::isnan(degrees)) {
                c->moving = 0;
                return;
            }
            c->moving = 1;
            const Vector3 f = c->getForwardVector();
            const float a = degrees * 3.14159265f / 180.0f;
            c->previousPosition[0] = c->x - (std::cos(a) * f.x - std::sin(a) * f.z);
            c->previousPosition[1] = c->y;
            c->previousPosition[2] = c->z - (std::cos(a) * f.z + std::sin(a) * f.x);
        };
        // A run's strafe from the other side: the long-named transition
        // plays with the strafe queued behind it.
        place(std::string(row.name) == "in a run transition" ? -90.0f : row.degrees);
        if (row.turning) c->movement->lastTurnDelta = c->movement->getTurnSpeed();
        c->updateAnimationState(true);
        c->updateAnimationState(false);
        place(row.degrees);
        c->updateAnimationState(false);
        c->updateAnimationState(false);
        const std::string before = c->currentAnimationName();
        EXPECT_EQ(countAllocations([&] {
                      for (int i = 0; i < 4; ++i) c->updateAnimationState(false);
                  }),
                  0)
            << before;
        if (std::string(row.name) == "in a run transition") EXPECT_EQ(before, "run_right_to_run_left");
        c->destroy();
    }
}

}  // namespace
}  // namespace keld
