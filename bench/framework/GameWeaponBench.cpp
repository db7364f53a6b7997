// One whole use of each of 2,000 weapons without delays or cooldown (the
// variant draw, the critical draw, the effect, the finish, three event
// callbacks, the stop one frame later), against a flat loop doing the same
// counting, draws and three callbacks on plain structs. The weapon hears its
// phases through its hooks, as the game's weapons tell their fighters: no
// weapon of a battle has listeners on its phase events, and three listener
// lists walked out of cache would measure the dispatcher, not the use.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "framework/weapons/GameWeapon.h"

namespace {

using namespace keld;

constexpr int kGameWeaponBenchCount = 2000;

struct BenchGameWeapon : GameWeapon {
    BenchGameWeapon() { criticalChance = 0.5f; }
    void onStart() override {
        GameWeapon::onStart();
        ++events;
    }
    void onEffect() override { ++events; }
    void onFinish() override { ++events; }
    int events = 0;
};

void BM_WeaponUse_Keld(benchmark::State& state) {
    seedRandom(7);
    std::vector<std::unique_ptr<BenchGameWeapon>> weapons;
    const int count = state.range(0);
    for (int i = 0; i < count; ++i) weapons.push_back(std::make_unique<BenchGameWeapon>());
    int used = 0;
    for (auto _ : state) {
        for (auto& w : weapons) used += w->use();
        globalDelayObject().advance(frameStep());
    }
    benchmark::DoNotOptimize(used);
    int heard = 0;
    for (auto& w : weapons) heard += w->events;
    if (heard != 3 * used) state.SkipWithError("a use did not run its three phases");
    state.SetItemsProcessed(state.iterations() * count);
    globalDelayObject().cancelAll();
}
BENCHMARK(BM_WeaponUse_Keld)->Arg(200)->Arg(kGameWeaponBenchCount);

struct FlatWeapon {
    int32_t coolingDown = 0, reloading = 0;
    float uses = 0.0f, groupUses = 0.0f, maxUses = 0.0f, groupSize = 0.0f, criticalChance = 0.5f;
    float variantWeight = 1.0f;
    bool busy = false, critical = false;
    int events = 0;
    void (*onEvent)(FlatWeapon&, int) = nullptr;
};

void flatHeard(FlatWeapon& w, int) { ++w.events; }

void BM_WeaponUse_FlatLoop(benchmark::State& state) {
    seedRandom(7);
    std::vector<std::unique_ptr<FlatWeapon>> weapons;
    for (int i = 0; i < kGameWeaponBenchCount; ++i) {
        weapons.push_back(std::make_unique<FlatWeapon>());
        weapons.back()->onEvent = flatHeard;
    }
    int used = 0;
    for (auto _ : state) {
        for (auto& p : weapons) {
            FlatWeapon& w = *p;
            if (w.coolingDown || w.reloading || (w.maxUses > 0.0f && w.uses <= 0.0f) ||
                (w.groupSize > 0.0f && w.groupUses <= 0.0f)) {
                continue;
            }
            const float r = randomFloat(0.0f, 0.99f);
            benchmark::DoNotOptimize(r < w.variantWeight);
            w.uses = std::max(w.uses - 1.0f, 0.0f);
            w.busy = true;
            w.critical = randomChance(w.criticalChance);
            w.onEvent(w, 9127);
            w.onEvent(w, 9128);
            w.onEvent(w, 9129);
            ++used;
        }
        for (auto& p : weapons) p->busy = false;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(used);
    state.SetItemsProcessed(state.iterations() * kGameWeaponBenchCount);
}
BENCHMARK(BM_WeaponUse_FlatLoop);

}  // namespace
