// canUse + use on 2,000 weapons without cooldown or groups, against a flat
// loop over the same counters in plain structs; and turnTowards on 2,000
// movers against the same arithmetic on bare objects.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/math/Angles.h"
#include "engine/display/DisplayObject.h"
#include "framework/movement/Movable.h"
#include "framework/weapons/Usable.h"

namespace {

using namespace keld;

constexpr int kWeaponBenchCount = 2000;

struct Weapon : Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>> {};
struct WeaponBenchMover : Movable<GameBehavior<EventDispatcher>> {};

void BM_CanUseAndUse2000(benchmark::State& state) {
    std::vector<std::unique_ptr<Weapon>> weapons;
    for (int i = 0; i < kWeaponBenchCount; ++i) {
        weapons.push_back(std::make_unique<Weapon>());
        weapons.back()->setUses(1 << 30, true);
    }
    int used = 0;
    for (auto _ : state) {
        for (auto& w : weapons) used += w->canUse() && w->use();
    }
    benchmark::DoNotOptimize(used);
    state.SetItemsProcessed(state.iterations() * kWeaponBenchCount);
}
BENCHMARK(BM_CanUseAndUse2000);

struct PlainCounters {
    int32_t coolingDown = 0, reloading = 0;
    float uses = float(1 << 30), groupUses = 0.0f, maxUses = float(1 << 30), groupSize = 0.0f;
};

void BM_FlatCounters2000(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainCounters>> counters;
    for (int i = 0; i < kWeaponBenchCount; ++i) counters.push_back(std::make_unique<PlainCounters>());
    int used = 0;
    for (auto _ : state) {
        for (auto& c : counters) {
            const bool can = !c->coolingDown && !c->reloading && !(c->maxUses > 0.0f && c->uses <= 0.0f) &&
                             (c->groupSize <= 0.0f || c->groupUses > 0.0f);
            if (!can) continue;
            c->uses = std::max(c->uses - 1.0f, 0.0f);
            c->groupUses = 0.0f;
            ++used;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(used);
    state.SetItemsProcessed(state.iterations() * kWeaponBenchCount);
}
BENCHMARK(BM_FlatCounters2000);

void BM_TurnTowards2000(benchmark::State& state) {
    std::vector<std::unique_ptr<DisplayObject>> bodies;
    std::vector<std::unique_ptr<WeaponBenchMover>> movers;
    for (int i = 0; i < kWeaponBenchCount; ++i) {
        bodies.push_back(std::make_unique<DisplayObject>());
        movers.push_back(std::make_unique<WeaponBenchMover>());
        movers.back()->setTarget(bodies.back().get());
    }
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 7.0f;
        for (auto& m : movers) m->turnTowards(angle, 1.0f);
    }
    state.SetItemsProcessed(state.iterations() * kWeaponBenchCount);
}
BENCHMARK(BM_TurnTowards2000);

void BM_FlatTurn2000(benchmark::State& state) {
    std::vector<std::unique_ptr<DisplayObject>> bodies;
    for (int i = 0; i < kWeaponBenchCount; ++i) bodies.push_back(std::make_unique<DisplayObject>());
    const float speed = 12.0f;
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 7.0f;
        for (auto& b : bodies) {
            const float heading = b->rotationZ;
            const float goal = wrapAngleRange(angle, heading - 180.0f, heading + 180.0f);
            const float difference = goal - heading;
            if (std::fabs(difference) > speed) {
                b->rotateBy(0.0f, 0.0f, difference >= 0.0f ? speed : -speed);
            } else {
                b->setRotation(0.0f, 0.0f, goal);
            }
            benchmark::DoNotOptimize(std::fabs(b->rotationZ - goal) <= 1.0f);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWeaponBenchCount);
}
BENCHMARK(BM_FlatTurn2000);

}  // namespace
