// A team's researched techs applied to the models that join it: every tech
// on each of 200 stand-ins of the kinds the techs pick (units of the three
// races, footmen, archers, pikemen, captains, mages, heroes and a few
// walls), each tech replacing its own modifications; against a flat loop
// doing the same selection and modification arithmetic (remove by source,
// add, recompute the touched stats) over packed structs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/core/BenchCrowd.h"
#include "framework/currency/GameCurrency.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/TeamTechRecord.h"
#include "tests/support/CombatHarness.h"

namespace {

using namespace keld;

const int kTechModels = bench::crowd(200);

// The kinds of the crowd, in turn: unit kind, race, sub-type, ranged.
struct TechBenchKind {
    int32_t kind, race, subType;
    bool ranged;
};
constexpr TechBenchKind kTechBenchKinds[] = {
    {1055, 0, 1, false}, {1057, 0, 1, true},  {1059, 0, 1, false}, {1060, 0, 1, false}, {1040, 1, 1, false},
    {1076, 1, 1, false}, {1090, 2, 1, true},  {1091, 2, 1, false}, {1068, 0, 1, true},  {1000, 0, 1, false},
    {200, 0, 2, false},  {1041, 1, 1, false}, {1092, 2, 1, true},  {1069, 0, 1, true},  {1001, 0, 1, false},
    {2001, 0, 3, false}, {1042, 1, 1, false}, {1093, 2, 1, false}, {1064, 0, 1, false}, {1002, 0, 1, true},
};
constexpr int kTechBenchKindCount = int(sizeof(kTechBenchKinds) / sizeof(kTechBenchKinds[0]));

void BM_ApplyTechs_Keld(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    GameCurrency::resetModule();
    GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
    GameTeam team(1, false);
    {
        test::CombatHarness harness{7};
        harness.turns().logging = false;
        harness.state.teams[1] = &team;
        for (int32_t id = BattleTech::kFirstId; id <= BattleTech::kLastId; ++id) {
            if (!BattleTech::row(id)) continue;
            auto* record = new TeamTechRecord(new BattleTech(id));
            record->tech()->upgrade();
            team.techs[id] = record;
        }
        std::vector<SVModel*> all;
        for (int i = 0; i < kTechModels; ++i) {
            const TechBenchKind& k = kTechBenchKinds[i % kTechBenchKindCount];
            // No body to load: the techs read none of it.
            auto* c = harness.place(
                new test::StandInCombatant(k.ranged ? test::StandIn::Bow : test::StandIn::Melee, ""), 1,
                float(i % 20) * 30.0f, float(i / 20) * 30.0f);
            c->typeId = k.kind;
            c->raceTypeId = k.race;
            c->modelSubTypeId = k.subType;
            all.push_back(c);
        }
        for (SVModel* c : all) team.applyTechs(c);
        for (auto _ : state) {
            for (SVModel* c : all) team.applyTechs(c);
        }
        benchmark::DoNotOptimize(all.back()->getStat("hpStat"));
        state.SetItemsProcessed(state.iterations() * kTechModels);
        harness.state.teams.clear();
    }
    team.reset();
    GameCurrency::resetModule();
}
BENCHMARK(BM_ApplyTechs_Keld);

// The packed side: the stats the techs touch, their base values and the
// modifications by source.
enum TechFlatStat : uint8_t { kHp, kDamage, kDefense, kRange, kWeight, kRegen, kReload, kStatCount };
struct TechFlatMod {
    uint16_t source;
    uint8_t stat;
    uint8_t percent;
    float value;
};
struct TechFlatModel {
    int32_t kind, race, subType;
    bool ranged;
    float base[kStatCount];
    float stat[kStatCount];
    TechFlatMod mods[32];
    int32_t modCount;
    uint32_t ais;
    float flightTime, hp, maxHp;
    int32_t magicGrants, textureSet;
};

void techFlatRecompute(TechFlatModel& m, int stat) {
    float add = 0.0f, factor = 1.0f;
    for (int i = 0; i < m.modCount; ++i) {
        const TechFlatMod& d = m.mods[i];
        if (d.stat != stat) continue;
        if (d.percent) {
            factor *= 1.0f + d.value;
        } else {
            add += d.value;
        }
    }
    m.stat[stat] = (m.base[stat] + add) * factor;
}

void techFlatRemove(TechFlatModel& m, uint16_t source) {
    int kept = 0;
    uint32_t touched = 0;
    for (int i = 0; i < m.modCount; ++i) {
        if (m.mods[i].source == source) {
            touched |= 1u << m.mods[i].stat;
        } else {
            m.mods[kept++] = m.mods[i];
        }
    }
    m.modCount = kept;
    for (int s = 0; s < kStatCount; ++s) {
        if (touched & (1u << s)) techFlatRecompute(m, s);
    }
}

void techFlatAdd(TechFlatModel& m, uint16_t source, uint8_t stat, bool percent, float value) {
    if (m.modCount < 32) m.mods[m.modCount++] = {source, stat, uint8_t(percent), value};
    techFlatRecompute(m, stat);
}

void BM_ApplyTechs_FlatLoop(benchmark::State& state) {
    std::vector<TechFlatModel> models(static_cast<size_t>(kTechModels));
    for (int i = 0; i < kTechModels; ++i) {
        const TechBenchKind& k = kTechBenchKinds[i % kTechBenchKindCount];
        TechFlatModel& m = models[size_t(i)];
        m = {};
        m.kind = k.kind, m.race = k.race, m.subType = k.subType, m.ranged = k.ranged;
        const float base[kStatCount] = {100, 10, 5, 600, 1, 0, 0};
        for (int s = 0; s < kStatCount; ++s) m.base[s] = m.stat[s] = base[s];
        m.flightTime = 24.0f, m.hp = m.maxHp = 100.0f;
    }
    uint32_t roll = 2463534242u;
    const auto chance = [&](float p) {
        if (!(p > 0.0f)) return false;
        roll ^= roll << 13, roll ^= roll >> 17, roll ^= roll << 5;
        return float(roll >> 8) * (1.0f / 16777216.0f) <= p;
    };
    const auto apply = [&](TechFlatModel& m) {
        const bool unit = m.subType == 1, hero = m.subType == 2, wall = m.subType == 3;
        const auto both = [&](uint16_t id, float a, float b) {
            techFlatRemove(m, id);
            techFlatAdd(m, id, kHp, true, a);
            techFlatAdd(m, id, kDamage, true, b);
        };
        if (wall) {
            for (uint16_t id : {uint16_t(3000), uint16_t(3006)}) {
                techFlatRemove(m, id);
                techFlatAdd(m, id, kHp, true, id == 3000 ? 0.2f : 0.35f);
                m.maxHp = std::round(m.stat[kHp]);
                m.hp = m.maxHp;
            }
        }
        if (hero) {
            techFlatRemove(m, 3002), techFlatAdd(m, 3002, kWeight, false, 10000.0f);
            ++m.magicGrants;
            techFlatRemove(m, 3005), techFlatAdd(m, 3005, kRegen, false, 1.0f);
            techFlatRemove(m, 3013), techFlatAdd(m, 3013, kHp, false, 50.0f);
            techFlatRemove(m, 3014), techFlatAdd(m, 3014, kDamage, false, 5.0f);
            techFlatRemove(m, 3019), techFlatAdd(m, 3019, kHp, false, 125.0f);
            techFlatRemove(m, 3020), techFlatAdd(m, 3020, kDamage, false, 10.0f);
        }
        if (m.kind == 1055) {
            techFlatRemove(m, 3011), techFlatAdd(m, 3011, kDamage, true, 1.0f);
            m.ais |= 1u << 2;
        }
        if (m.kind == 1057) {
            techFlatRemove(m, 3012), techFlatAdd(m, 3012, kRange, false, 750.0f);
            m.flightTime += 30.0f;
        }
        if (m.kind == 1059) techFlatRemove(m, 3015), techFlatAdd(m, 3015, kDamage, true, 1.0f);
        if (unit && m.race == 2 && m.ranged) techFlatRemove(m, 3016), techFlatAdd(m, 3016, kReload, false, 0.25f);
        if (m.race == 1 && m.kind != 1076) {
            techFlatRemove(m, 3017);
            if (chance(0.25f)) {
                m.textureSet = 3;
                techFlatAdd(m, 3017, kHp, true, 0.5f);
                techFlatAdd(m, 3017, kDamage, true, 1.0f);
                techFlatAdd(m, 3017, kDefense, true, 1.0f);
            }
        }
        if (m.kind == 1060 || m.kind == 1064 || m.kind == 1076) both(3018, 1.0f, 1.0f);
        if (unit && m.race == 2) {
            both(3021, 0.5f, 0.5f);
            if (!m.ranged && !(m.ais & 1u)) m.ais = (m.ais | 1u) & ~((1u << 1) | (1u << 19));
        }
        if (unit && m.race == 0) both(3022, 0.5f, 0.5f);
        if (unit && m.race == 1) both(3023, 0.5f, 0.5f);
        if (m.kind == 1068 || m.kind == 1069) {
            both(3024, 0.5f, 0.5f);
            m.ais |= 1u << 30;
        }
    };
    for (auto _ : state) {
        for (TechFlatModel& m : models) apply(m);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(models.back().stat[kHp]);
    state.SetItemsProcessed(state.iterations() * kTechModels);
}
BENCHMARK(BM_ApplyTechs_FlatLoop);

}  // namespace
