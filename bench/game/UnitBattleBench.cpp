// Units in a battle: 200 units (the kinds 1000 to 1120 round-robin, every
// recipe kind among them, two teams, level 3) armed by their recipes,
// spawned and stepped, per step; its peer is BM_Fight_Keld/200, the plain
// fighters' battle of the same size in the same run.
//
// BM_UnitKindStep_Keld: the units' own steps of their update (the decided
// battle, the wall post, the kinds' work, the chase limit, walls first)
// without the combatant's update between them, for those 200 after 30 warm
// frames, taken out of the scene and settled there; its peer,
// BM_UnitKindStep_FlatLoop, runs the same tests over packed arrays. BM_UnitKindStep_Base is that
// combatant's update alone on the same units, for scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "game/services/IGameState.h"
#include "tests/support/UnitHarness.h"

namespace {

using namespace keld;

constexpr int kUnitBattleUnits = 200;
constexpr int32_t kUnitBattleFirstType = 1000;
constexpr int32_t kUnitBattleTypes = 121;
constexpr int32_t kUnitBattleLevel = 3;
constexpr int kUnitBattleWarmUp = 30;
constexpr int kUnitStepsSettle = 3000;

// The battle's 200 units, spawned and kept alive.
std::vector<Unit*> spawnUnitBattle(test::UnitHarness& h) {
    std::vector<Unit*> units;
    for (int i = 0; i < kUnitBattleUnits; ++i) {
        const int32_t type = kUnitBattleFirstType + i % kUnitBattleTypes;
        const int32_t team = i % 2 == 0 ? 1 : 3;
        const float px = team == 1 ? -150.0f : 150.0f;
        const float pz = float(i / 2 % 20) * 15.0f - 150.0f;
        Unit* u = h.build(type, team, kUnitBattleLevel, true);
        // Armed by their recipes; a kind without a weapon of its own gets a
        // plain blade, so that every unit fights.
        if (u->weapons.empty()) {
            auto* blade = new SVWeapon;
            blade->range = 40.0f;
            blade->setConeStrike(90.0f, 1.0f);
            u->addWeapon(blade, true);
        }
        h.place(u, team, px + float(i % 7), pz);
        u->setStat("hpStat", 1.0e6f);
        u->maxHp = 1.0e6f;
        u->hp = u->maxHp;
        units.push_back(u);
    }
    return units;
}

void BM_UnitBattle(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::UnitHarness h{214};
    h.turns().logging = false;
    spawnUnitBattle(h);
    h.step(kUnitBattleWarmUp);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        h.step(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["live"] = double(test::UnitHarness::liveFighters().size());
    state.counters["delayed_calls"] = double(globalDelayObject().pendingCount());
    state.counters["ms_per_step"] = seconds * 1000.0 / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_UnitBattle)->Unit(benchmark::kMillisecond);


// The battle's units out of the scene after the warm frames, each step
// running `stepOf` on every one.
template <class Step>
void runUnitsOutOfScene(benchmark::State& state, Step stepOf) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    test::UnitHarness h{214};
    h.turns().logging = false;
    std::vector<Unit*> units = spawnUnitBattle(h);
    h.step(kUnitBattleWarmUp);
    for (Unit* u : units) h.world().removeChild(u);
    // The kinds' own work costs about three times as much over their first
    // thousand or so steps out of the scene: measured once it has settled.
    for (int i = 0; i < kUnitStepsSettle; ++i) {
        for (Unit* u : units) stepOf(u);
    }
    for (auto _ : state) {
        for (Unit* u : units) stepOf(u);
    }
    for (Unit* u : units) h.world().addChild(u);
    state.counters["ns_per_unit"] = benchmark::Counter(double(state.iterations()) * double(units.size()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_UnitKindStep_Keld(benchmark::State& state) {
    runUnitsOutOfScene(state, [](Unit* u) {
        // The frame counter is the combatant's: counted here as it would.
        if (u->updateBeforeCombatant()) {
            ++u->updateCount;
            u->updateAfterCombatant();
        }
    });
}
BENCHMARK(BM_UnitKindStep_Keld);

void BM_UnitKindStep_Base(benchmark::State& state) {
    runUnitsOutOfScene(state, [](Unit* u) { u->SVModel::update(); });
}
BENCHMARK(BM_UnitKindStep_Base);

// The same tests over packed arrays: what a unit's own steps read, one
// array per field, and its frame counter.
struct PackedUnitSteps {
    std::vector<int32_t> team, typeId, targetType, mode, updateCount;
    std::vector<uint8_t> dead, postTaken, postGone, retaliate, animating, attacking, keepsChase, prefersWalls,
        targetIsWall, hasTarget;
    std::vector<int16_t> tag;
    std::vector<float> x, y, z, tx, ty, tz, reach, fuse, scale, growTo;
    std::vector<int32_t> moving;
};

PackedUnitSteps packUnitSteps(const std::vector<Unit*>& units) {
    PackedUnitSteps p;
    for (Unit* u : units) {
        p.team.push_back(u->team);
        p.typeId.push_back(u->typeId);
        p.targetType.push_back(u->targetTypeId);
        p.mode.push_back(u->targetingMode);
        p.updateCount.push_back(u->updateCount);
        p.dead.push_back(u->dead ? 1 : 0);
        p.postTaken.push_back(u->wallPostTaken);
        p.postGone.push_back(u->wallPost.get() ? 0 : 1);
        p.retaliate.push_back(u->retaliate);
        p.animating.push_back(u->stateAnimationActive);
        p.attacking.push_back(u->isAttacking() ? 1 : 0);
        p.keepsChase.push_back(u->hasAI(14) ? 1 : 0);
        p.prefersWalls.push_back(u->prefersWalls);
        const auto* aim = dynamic_cast<const SVModel*>(u->target);
        p.targetIsWall.push_back(aim && aim->targetTypeId == 3 ? 1 : 0);
        p.hasTarget.push_back(u->target ? 1 : 0);
        p.tag.push_back(u->getTag());
        p.x.push_back(u->x);
        p.y.push_back(u->y);
        p.z.push_back(u->z);
        p.tx.push_back(u->target ? u->target->x : 0.0f);
        p.ty.push_back(u->target ? u->target->y : 0.0f);
        p.tz.push_back(u->target ? u->target->z : 0.0f);
        p.reach.push_back(u->currentWeapon ? u->currentWeapon->range : 0.0f);
        p.fuse.push_back(u->abilityValue);
        p.scale.push_back(u->unitScale);
        p.growTo.push_back(1.0f);
        p.moving.push_back(u->moving);
    }
    return p;
}

void BM_UnitKindStep_FlatLoop(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    PackedUnitSteps p;
    int32_t second = 30, chasePeriod = 150, wallPeriod = 120;
    {
        test::UnitHarness h{214};
        h.turns().logging = false;
        std::vector<Unit*> units = spawnUnitBattle(h);
        h.step(kUnitBattleWarmUp);
        p = packUnitSteps(units);
        second = units.front()->framePeriod(1.0);
        chasePeriod = units.front()->framePeriod(5.0);
        wallPeriod = units.front()->framePeriod(4.0);
    }
    const bool inBattle = true;
    const int32_t localTeam = 1;
    const float step = 1.0f / 30.0f;
    int64_t acted = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < p.team.size(); ++i) {
            if (!inBattle && !p.dead[i] && p.team[i] != localTeam) p.dead[i] = 1;
            if (p.targetType[i] == 3 && !p.dead[i] && p.postTaken[i] && p.postGone[i]) p.dead[i] = 1;
            const int32_t count = p.updateCount[i]++;
            switch (p.typeId[i]) {
                case Unit::kRocketeerType:
                    if (p.tag[i] == 1 && !p.dead[i]) {
                        p.fuse[i] -= step;
                        acted += p.fuse[i] <= 0.0f;
                    }
                    break;
                case Unit::kSaplingType:
                    if (!p.dead[i] && count % second == 0 && p.scale[i] < p.growTo[i]) {
                        p.scale[i] = std::min(p.growTo[i], p.scale[i] + 0.01f);
                    }
                    break;
                default:
                    break;
            }
            if (p.mode[i] == 9 && p.retaliate[i] && p.hasTarget[i] && p.animating[i] && !p.attacking[i] &&
                p.moving[i] != 0 && !p.keepsChase[i] && count % chasePeriod == 0) {
                const float reach = std::max(1500.0f, p.reach[i]);
                const float dx = p.tx[i] - p.x[i], dy = p.ty[i] - p.y[i], dz = p.tz[i] - p.z[i];
                if (dx * dx + dy * dy + dz * dz > reach * reach) p.hasTarget[i] = 0;
            }
            if (p.prefersWalls[i] && p.hasTarget[i] && count % wallPeriod == 0 && !p.targetIsWall[i]) {
                p.hasTarget[i] = 0;
            }
        }
        benchmark::DoNotOptimize(acted);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_unit"] = benchmark::Counter(double(state.iterations()) * double(p.team.size()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnitKindStep_FlatLoop);

}  // namespace
