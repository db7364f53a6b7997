// The combatant's per-frame stat copy and overhead bars in steady state:
// 200 stand-ins in a battle around the controlled hero (a third damaged, a
// tenth buildings, the markers settled), each frame syncStatProperties and
// updateHealthBar on every one, against the same comparisons and guarded
// writes over packed structs in the same run. The sanitized tree leaves the
// pair out: building 200 combatants for each run takes most of the guard's
// minute there.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/CombatHarness.h"

namespace {

using namespace keld;

constexpr int kStatCombatants = 200;
constexpr float kStatField = 600.0f;

bool statsDamagedAt(int i) { return i % 3 == 0; }
bool statsBuildingAt(int i) { return i % 10 == 9; }
float statsFieldX(int i) { return float(i % 20) * (kStatField / 20.0f) - kStatField * 0.5f; }
float statsFieldZ(int i) { return float(i / 20) * (kStatField / 10.0f) - kStatField * 0.5f; }

void BM_ApplyStats_Keld(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::CombatHarness harness{7};
    harness.turns().logging = false;
    auto* hero = harness.place(new test::StandInCombatant(test::StandIn::Melee, ""), 1, 0.0f, 0.0f);
    hero->modelSubTypeId = 2;
    harness.asDevice(1, hero);
    std::vector<SVModel*> all;
    for (int i = 0; i < kStatCombatants; ++i) {
        // No body to load: the copy and the bars read none of it.
        auto* c = harness.place(new test::StandInCombatant(i % 2 ? test::StandIn::Bow : test::StandIn::Melee, ""), 2,
                                statsFieldX(i), statsFieldZ(i));
        c->endStun();
        c->modelTypeId = statsBuildingAt(i) ? 2 : 1;
        c->hpStat = 100.0f;
        c->meleeDamageReductionAmount = 2.0f;
        c->rangedDamageReductionPercent = 0.1f;
        c->showsTeamColours = 1;
        all.push_back(c);
    }
    const auto frame = [&] {
        for (SVModel* c : all) {
            c->syncStatProperties();
            c->updateHealthBar();
        }
    };
    frame();
    for (int i = 0; i < kStatCombatants; ++i) {
        if (statsDamagedAt(i)) all[size_t(i)]->changeFloat("hp", 70.0f);
    }
    frame();
    // The markers' fades run out.
    globalAnimator().endAll(true);
    harness.battle.tick = 9;
    for (auto _ : state) frame();
    benchmark::DoNotOptimize(all.back()->maxHp);
    state.SetItemsProcessed(state.iterations() * kStatCombatants);
}
BENCHMARK(BM_ApplyStats_Keld);

// The stat block's side, the fighter's and the bar's side of one combatant.
struct StatsFlatBlock {
    float weightStat, rotationStat, speedStat, runSpeedStat, mobilityStat;
    float hpStat, manaStat, staminaStat, blockTimeStat;
    float reductions[6];
    float unitScale;
};
struct StatsFlatFighter {
    float weight, rotationSpeed, moveSpeed, chargeFactor;
    float maxHp, hp, maxMp, mp, maxStamina, stamina, maxBlockTime, blockTime;
    float reductions[6];
    float appliedScale;
    float x, y, z, centreHeight, range;
    int32_t modelType, subType, type, team, dead;
    uint8_t running, charging, inScene;
};
struct StatsFlatBar {
    float hp, maxHp, x, y, z;
    int8_t friendly;
    uint8_t shown;
};

bool statsBitsDiffer(float a, float b) { return std::bit_cast<uint32_t>(a) != std::bit_cast<uint32_t>(b); }

void BM_ApplyStats_FlatLoop(benchmark::State& state) {
    std::vector<StatsFlatBlock> stats(kStatCombatants);
    std::vector<StatsFlatFighter> fighters(kStatCombatants);
    std::vector<StatsFlatBar> bars(kStatCombatants);
    for (int i = 0; i < kStatCombatants; ++i) {
        stats[i] = {0.0f, 12.0f, 2.0f, 6.0f, 1.0f, 100.0f, 100.0f, 100.0f, 2.0f, {2.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f},
                    1.0f};
        StatsFlatFighter& f = fighters[i];
        f = {0.0f, 12.0f, 2.0f, 1.0f, 100.0f, statsDamagedAt(i) ? 70.0f : 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 2.0f,
             2.0f, {2.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f}, 1.0f, statsFieldX(i), 0.0f, statsFieldZ(i), 20.0f, 400.0f,
             statsBuildingAt(i) ? 2 : 1, 0, 0, 2, 0, 0, 1, 1};
        bars[i] = {f.hp, f.maxHp, f.x, f.y + 40.0f, f.z, 0, 0};
    }
    int32_t tick = 9, localTeam = 1;
    float heroX = 0.0f, heroZ = 0.0f;
    bool inBattle = true;
    uint32_t writes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tick);
        benchmark::DoNotOptimize(heroX);
        for (int i = 0; i < kStatCombatants; ++i) {
            const StatsFlatBlock& s = stats[i];
            StatsFlatFighter& f = fighters[i];
            if (statsBitsDiffer(f.weight, s.weightStat)) f.weight = s.weightStat, ++writes;
            if (statsBitsDiffer(f.rotationSpeed, s.rotationStat)) f.rotationSpeed = s.rotationStat, ++writes;
            float v = (f.running ? s.runSpeedStat : s.speedStat) * s.mobilityStat;
            if (f.charging) v *= f.chargeFactor;
            if (f.modelType == 2) v = 0.0f;
            if (statsBitsDiffer(f.moveSpeed, v)) f.moveSpeed = v, ++writes;
            const bool alive = f.dead == 0;
            const auto pool = [&](float stat, bool round, float& max, float& value) {
                if (!(stat > 0.0f)) return;
                const float wanted = round ? std::round(stat) : stat;
                if (max == wanted) return;
                const float dif = wanted - max;
                max = wanted;
                ++writes;
                if (!alive) return;
                if (value > max) {
                    value = max;
                } else if (dif > 0.0f) {
                    value += dif;
                }
            };
            pool(s.hpStat, true, f.maxHp, f.hp);
            pool(s.manaStat, true, f.maxMp, f.mp);
            pool(s.staminaStat, true, f.maxStamina, f.stamina);
            pool(s.blockTimeStat, false, f.maxBlockTime, f.blockTime);
            if (tick == 0 && f.inScene) ++writes;
            if (f.appliedScale != -1.0f && statsBitsDiffer(f.appliedScale, s.unitScale)) f.appliedScale = s.unitScale;
            for (int r = 0; r < 6; ++r) {
                if (statsBitsDiffer(f.reductions[r], s.reductions[r])) f.reductions[r] = s.reductions[r], ++writes;
            }

            StatsFlatBar& b = bars[i];
            const int8_t friendly = f.team == localTeam ? 1 : 0;
            if (statsBitsDiffer(b.hp, f.hp) || statsBitsDiffer(b.maxHp, f.maxHp) || b.friendly != friendly) {
                b.hp = f.hp, b.maxHp = f.maxHp, b.friendly = friendly;
                ++writes;
            }
            float lift = 2.0f * f.centreHeight;
            if (f.type == 1096) {
                lift = f.centreHeight + 20.0f;
            } else if (f.subType == 2) {
                lift += 20.0f;
            }
            const float my = f.y + lift;
            if (statsBitsDiffer(b.x, f.x) || statsBitsDiffer(b.y, my) || statsBitsDiffer(b.z, f.z)) b.x = f.x, b.y = my, b.z = f.z, ++writes;
            bool near = false;
            if (alive) {
                const float dx = heroX - f.x, dz = heroZ - f.z;
                near = dx * dx + dz * dz <= f.range * f.range && inBattle;
            }
            const bool damaged = f.hp != f.maxHp;
            if (b.shown) {
                if (!near || (f.modelType == 1 && !damaged)) b.shown = 0, ++writes;
            } else if (near && (f.modelType == 2 || damaged)) {
                b.shown = 1, ++writes;
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(writes);
    state.SetItemsProcessed(state.iterations() * kStatCombatants);
}
BENCHMARK(BM_ApplyStats_FlatLoop);

}  // namespace
