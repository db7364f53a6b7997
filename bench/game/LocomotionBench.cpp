// The combatants' locomotion step in steady state: 500 stand-in combatants
// in the race bodies (half running at assorted angles to their facing with
// the run's clip names, a quarter walking behind a raised shield with the
// shield's names, a quarter idle) through the block step, the run step and
// the combatant's state machine,
// against the generic fighters' animation step on its crowd of 500
// (BM_AnimationStates_Keld), in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/core/BenchCrowd.h"
#include "engine/core/object/Object.h"
#include "framework/movement/Game3DMovement.h"
#include "tests/support/CombatHarness.h"

namespace {

using namespace keld;

constexpr int kLocomotionBenchCount = bench::crowd(500);
constexpr float kLocomotionBenchAngles[] = {0.0f, 30.0f, 90.0f, -90.0f, 150.0f};
// One frame at 60 a second, the step the block and run steps take.
constexpr float kLocomotionBenchStep = 1.0f / 60.0f;

void locomotionBenchMovedAt(SVModel& c, float degrees) {
    c.moving = 1;
    const Vector3 f = c.getForwardVector();
    const float a = degrees * 3.14159265f / 180.0f;
    c.previousPosition[0] = c.x - (std::cos(a) * f.x - std::sin(a) * f.z);
    c.previousPosition[1] = c.y;
    c.previousPosition[2] = c.z - (std::cos(a) * f.z + std::sin(a) * f.x);
}

void BM_Locomotion_Keld(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::CombatHarness harness{7};
    std::vector<test::StandInCombatant*> crowd;
    crowd.reserve(kLocomotionBenchCount);
    for (int i = 0; i < kLocomotionBenchCount; ++i) {
        auto* c = new test::StandInCombatant(test::StandIn::Melee, i % 3 == 0 ? "elf.rkm2" : "human.rkm2");
        c->raceTypeId = i % 3 == 0 ? 2 : 0;
        c->rotationY = float(i % 360);
        const int kind = i % 4;
        if (kind < 2) {
            // Running, as startRun names the clips; tireless, so the run
            // step keeps the run going.
            c->running = 1;
            c->runRequested = 1;
            c->unlimitedStamina = 1;
            c->walkAnimationName = c->runAnimationName;
            c->strafeAnimationName = "run_left";
            c->strafeOtherAnimationName = "run_right";
            c->turnAnimationName = "run_left";
            c->idleExitAnimationName = "idle_to_run";
            c->idleEnterAnimationName = "run_to_idle";
            locomotionBenchMovedAt(*c, kLocomotionBenchAngles[i % 5]);
        } else if (kind == 2) {
            // Behind the shield, as raiseShield names the clips.
            // A free block, so the block step keeps the shield up.
            c->blocking = 1;
            c->blockRequested = 1;
            c->freeBlock = 1;
            c->idleAnimationName = "block_idle";
            c->walkAnimationName = "block_walk";
            c->strafeAnimationName = "block_strafe";
            c->turnAnimationName = "block_strafe";
            locomotionBenchMovedAt(*c, kLocomotionBenchAngles[(i / 4) % 5]);
        }
        c->updateAnimationState(true);
        crowd.push_back(c);
    }
    for (auto _ : state) {
        for (test::StandInCombatant* c : crowd) {
            c->updateBlock(kLocomotionBenchStep);
            c->updateRun(kLocomotionBenchStep);
            c->updateAnimationState(false);
        }
    }
    benchmark::DoNotOptimize(crowd.front()->animationState);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLocomotionBenchCount);
    for (test::StandInCombatant* c : crowd) c->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_Locomotion_Keld);

}  // namespace
