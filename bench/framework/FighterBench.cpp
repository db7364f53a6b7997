// 500 fighters of two teams with both teams' allies, enemies and
// attackable-enemies chains made; each iteration 50 change "team", 50
// "targetable" and 50 "dead". Against a flat loop keeping the same six
// memberships in packed index arrays (swap-remove with a slot table).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/data/DataCollection.h"
#include "framework/fighters/FighterFilters.h"
#include "framework/fighters/Game3DModel.h"

namespace {

using namespace keld;

constexpr int kFighterBenchCount = 500;
constexpr int kFighterBenchChanges = 50;

void BM_FighterFilters_Keld(benchmark::State& state) {
    std::vector<std::unique_ptr<Game3DModel>> fighters;
    for (int i = 0; i < kFighterBenchCount; ++i) {
        fighters.push_back(std::make_unique<Game3DModel>());
        fighters.back()->setTeam(i % 2);
    }
    const std::array<FighterFilters, 2> chains = {fighterFiltersOfTeam(0), fighterFiltersOfTeam(1)};
    int next = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFighterBenchChanges; ++i) {
            Game3DModel& a = *fighters[(next + i) % kFighterBenchCount];
            a.setTeam(1 - a.team);
            Game3DModel& b = *fighters[(next + i + 100) % kFighterBenchCount];
            b.setTargetable(b.targetable == 1 ? 0 : 1);
            Game3DModel& c = *fighters[(next + i + 200) % kFighterBenchCount];
            c.setIntProperty("dead", c.dead ? 0 : 1);
        }
        next = (next + 7) % kFighterBenchCount;
    }
    benchmark::DoNotOptimize(chains[0].attackableEnemies->size() + chains[1].attackableEnemies->size());
    fighters.clear();
    Game3DModel::resetUnitNumbers();
}
BENCHMARK(BM_FighterFilters_Keld);

// One membership as a packed array with each fighter's slot in it.
struct FlatMembership {
    std::vector<int32_t> members;
    std::vector<int32_t> slot;
    explicit FlatMembership(int n) : slot(n, -1) { members.reserve(n); }
    void set(int32_t i, bool in) {
        if (in == (slot[i] >= 0)) return;
        if (in) {
            slot[i] = static_cast<int32_t>(members.size());
            members.push_back(i);
        } else {
            const int32_t last = members.back();
            members[slot[i]] = last;
            slot[last] = slot[i];
            members.pop_back();
            slot[i] = -1;
        }
    }
};

struct FlatTargetFighter {
    int32_t team = 0, targetable = 1, dead = 0;
};

void BM_FighterFilters_FlatLoop(benchmark::State& state) {
    std::vector<FlatTargetFighter> fighters(kFighterBenchCount);
    // Per team: allies, enemies, attackable enemies.
    std::vector<FlatMembership> lists(6, FlatMembership(kFighterBenchCount));
    auto place = [&](int32_t i) {
        const FlatTargetFighter& f = fighters[i];
        for (int t = 0; t < 2; ++t) {
            const bool enemy = f.team != t && f.team != Game3DModel::NO_TEAM;
            lists[t * 3 + 0].set(i, f.team == t);
            lists[t * 3 + 1].set(i, enemy);
            lists[t * 3 + 2].set(i, enemy && f.targetable == 1 && f.dead == 0);
        }
    };
    for (int i = 0; i < kFighterBenchCount; ++i) {
        fighters[i].team = i % 2;
        place(i);
    }
    int next = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFighterBenchChanges; ++i) {
            const int32_t a = (next + i) % kFighterBenchCount;
            fighters[a].team = 1 - fighters[a].team;
            place(a);
            const int32_t b = (next + i + 100) % kFighterBenchCount;
            fighters[b].targetable = fighters[b].targetable == 1 ? 0 : 1;
            place(b);
            const int32_t c = (next + i + 200) % kFighterBenchCount;
            fighters[c].dead = fighters[c].dead ? 0 : 1;
            place(c);
        }
        next = (next + 7) % kFighterBenchCount;
    }
    benchmark::DoNotOptimize(lists[2].members.size() + lists[5].members.size());
}
BENCHMARK(BM_FighterFilters_FlatLoop);

}  // namespace
