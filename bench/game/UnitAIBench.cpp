// The unit AI behaviours of a crowd: N stand-in combatants of two teams, one
// behaviour each from a mix of types (runners, block checks, ambushes, calls
// for help, holds, wall posts, limited chases, fades, ability users) in a
// battle with one castle, stepped through the combatants' AI walk; reported
// in ms per step. The peer runs the same tests on flat arrays: the same
// distance checks, countdowns, quarter-second enemy counts and synchronised
// draws, without the owners' operations behind them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/core/BenchCrowd.h"
#include "engine/core/math/Random.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "game/combat/UnitAI.h"
#include "tests/support/CombatHarness.h"

namespace {

using namespace keld;

struct UnitAIBenchKind {
    int32_t type;
    float p[5];
};

// Steady in a battle without targets: every step runs its tests again.
const UnitAIBenchKind kUnitAIBenchKinds[] = {
    {0, {300, 0, 0, 0, 0}},       {2, {150, 1, 2, 1, 2}},      {5, {1000, 1000, 0.2f, 0, 0}},
    {11, {300, 300, 0, 0, 0}},    {12, {200, 0, 0, 0, 0}},     {15, {0, 0, 0, 0, 0}},
    {16, {400, 3, 0, 0, 0}},      {19, {300, 1000, 0, 0, 0}},  {20, {1000, 1000, 1000, 1000, 0}},
    {21, {0.5f, 4, 0, 0, 0}},
};
constexpr int32_t kUnitAIBenchKindCount = int32_t(sizeof kUnitAIBenchKinds / sizeof kUnitAIBenchKinds[0]);
constexpr int kUnitAIBenchWarmUp = 30;

float unitAICrowdX(int i) { return -700.0f + 1400.0f * float(i % 10) / 9.0f; }
float unitAICrowdZ(int i) { return float(i / 10) * 12.0f; }

void BM_UnitAI_Keld(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    const int count = bench::crowd(int(state.range(0)));
    test::CombatHarness harness{19, 30.0f};
    GameTeam a(1, false), b(3, true);
    harness.state.teams[1] = &a;
    harness.state.teams[3] = &b;
    harness.battle.castles[1] = {-800.0f, 0.0f, 1.0f, 0.0f};
    std::vector<test::StandInCombatant*> crowd;
    std::vector<Game3DMovement*> turning;
    crowd.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        auto* c = harness.spawn(test::StandIn::Melee, i % 2 == 0 ? 1 : 3, unitAICrowdX(i), unitAICrowdZ(i));
        c->endStun();
        c->movement->navMesh = nullptr;
        const UnitAIBenchKind& kind = kUnitAIBenchKinds[i % kUnitAIBenchKindCount];
        c->addAI(kind.type, kind.p[0], kind.p[1], kind.p[2], kind.p[3], kind.p[4]);
        if (kind.type == 15) turning.push_back(c->movement);
        crowd.push_back(c);
    }
    const int32_t saved = GameBehaviorRegistry::updateCount();
    int32_t frame = 0;
    auto stepAll = [&] {
        GameBehaviorRegistry::setUpdateCount(++frame);
        // A turn a frame for those that turn, as the movement's own update allows.
        for (Game3DMovement* m : turning) m->turnedThisUpdate = 0;
        for (test::StandInCombatant* c : crowd) c->updateAIs();
    };
    for (int i = 0; i < kUnitAIBenchWarmUp; ++i) stepAll();
    for (auto _ : state) stepAll();
    benchmark::DoNotOptimize(crowd.front()->rotationY);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    GameBehaviorRegistry::setUpdateCount(saved);
    for (test::StandInCombatant* c : crowd) c->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_UnitAI_Keld)->Arg(200)->Unit(benchmark::kMillisecond);

// The same crowd as plain arrays.
struct FlatUnitAI {
    int32_t type;
    int32_t team;
    int32_t state;
    int32_t order;
    int32_t running;
    int32_t blocking;
    float x, z;
    float yaw;
    float timer = -1.0f;
    float timer2 = -1.0f;
    float p[5];
    float range;
    float guardRange = -1.0f;
    float stamina = 0.0f;
};

void BM_UnitAI_FlatLoop(benchmark::State& state) {
    const int count = bench::crowd(int(state.range(0)));
    std::vector<FlatUnitAI> units(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const UnitAIBenchKind& kind = kUnitAIBenchKinds[i % kUnitAIBenchKindCount];
        FlatUnitAI& u = units[size_t(i)];
        u.type = kind.type;
        u.team = i % 2 == 0 ? 1 : 3;
        u.state = 0;
        u.order = 100;
        u.running = 0;
        u.blocking = 0;
        u.x = unitAICrowdX(i);
        u.z = unitAICrowdZ(i);
        u.yaw = 0.0f;
        for (int k = 0; k < 5; ++k) u.p[k] = kind.p[k];
        u.range = 40.0f;
    }
    const bool castles[5] = {false, true, false, false, false};
    const float dt = 1.0f / 30.0f;
    const int32_t quarter = UnitAI::quarterSecondFrames();
    int32_t frame = 0;
    auto stepAll = [&] {
        ++frame;
        for (FlatUnitAI& u : units) {
            switch (u.type) {
                case 0:
                case 19:
                    // The run is refused without stamina, as the owners' are.
                    if (!u.running && u.state == 0 && u.stamina > 0.0f) u.running = 1;
                    break;
                case 2: {
                    if (frame % quarter != 0) break;
                    if (u.timer == -1.0f) u.timer = randomFloat(u.p[1], u.p[2]);
                    if (u.blocking) break;
                    int enemies = 0;
                    for (const FlatUnitAI& e : units) {
                        const float dx = e.x - u.x, dz = e.z - u.z;
                        if (e.team != u.team && dx * dx + dz * dz < u.p[0] * u.p[0]) ++enemies;
                    }
                    if (enemies > 0) {
                        u.timer -= dt * float(quarter);
                        if (u.timer <= 0.0f) u.timer2 = randomFloat(u.p[3], u.p[4]);
                    }
                    break;
                }
                case 5:
                    randomFloat(0.25f, 0.5f);
                    if (u.timer == -1.0f) u.timer = randomFloat(u.p[0], u.p[1]);
                    if (u.state == 0) {
                        u.timer -= dt;
                        if (u.timer <= 0.0f) u.state = 1;
                    }
                    break;
                case 12:
                    if (u.order != 106) u.order = 106;
                    break;
                case 15: {
                    // Toward the enemy side, one turning step.
                    const float goal = u.team == 1 ? 90.0f : -90.0f;
                    const float turn = goal - u.yaw;
                    u.yaw += turn > 12.0f ? 12.0f : turn < -12.0f ? -12.0f : turn;
                    if (!(u.order == 102 && u.guardRange == u.range)) {
                        u.order = 102;
                        u.guardRange = u.range;
                    }
                    break;
                }
                case 16: {
                    bool other = false;
                    for (int t = 1; t <= 4; ++t) other = other || (t != u.team && castles[t]);
                    if (other) u.timer = u.p[1];
                    break;
                }
                case 20:
                    if (u.timer == -1.0f) u.timer = randomFloat(u.p[0], u.p[1]);
                    u.timer -= dt;
                    break;
                default: break;
            }
        }
    };
    for (int i = 0; i < kUnitAIBenchWarmUp; ++i) stepAll();
    for (auto _ : state) {
        stepAll();
        benchmark::DoNotOptimize(units.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_UnitAI_FlatLoop)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
