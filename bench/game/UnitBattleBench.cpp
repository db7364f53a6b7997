// Units in a battle: 200 units (the kinds round-robin, two teams, level 3)
// armed with a blade, spawned and stepped, per step; its peer is BM_Fight_Keld/200, the plain
// fighters' battle of the same size in the same run. The allocation counter
// covers the measured steps after 30 warm frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "tests/support/UnitHarness.h"

namespace {

using namespace keld;

constexpr int kUnitBattleUnits = 200;
constexpr int32_t kUnitBattleFirstType = 1000;
constexpr int32_t kUnitBattleTypes = 121;
constexpr int32_t kUnitBattleLevel = 3;
constexpr int kUnitBattleWarmUp = 30;

void BM_UnitBattle(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::UnitHarness h{214};
    h.turns().logging = false;
    for (int i = 0; i < kUnitBattleUnits; ++i) {
        const int32_t type = kUnitBattleFirstType + i % kUnitBattleTypes;
        const int32_t team = i % 2 == 0 ? 1 : 3;
        const float px = team == 1 ? -150.0f : 150.0f;
        const float pz = float(i / 2 % 20) * 15.0f - 150.0f;
        Unit* u = h.build(type, team, kUnitBattleLevel, true);
        // Until the kinds' recipes arm them, each fights with a plain blade.
        auto* blade = new SVWeapon;
        blade->range = 40.0f;
        blade->setConeStrike(90.0f, 1.0f);
        u->addWeapon(blade, true);
        h.place(u, team, px + float(i % 7), pz);
        u->setStat("hpStat", 1.0e6f);
        u->maxHp = 1.0e6f;
        u->hp = u->maxHp;
    }
    h.step(kUnitBattleWarmUp);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        h.step(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["live"] = double(test::UnitHarness::liveFighters().size());
    state.counters["ms_per_step"] = seconds * 1000.0 / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_UnitBattle)->Unit(benchmark::kMillisecond);

}  // namespace
