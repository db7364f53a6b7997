// A battle's collection of fighters: walking a filtered chain every frame, and
// fighters changing team while three filters follow the "team" property.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/data/DataCollection.h"

namespace {

struct Fighter : keld::Object {
    explicit Fighter(int team) {
        addIntProperty("team", team);
        addIntProperty("targetable", 1);
    }
};

struct Battle {
    explicit Battle(int count) {
        for (int i = 0; i < count; ++i) {
            fighters.push_back(std::make_unique<Fighter>(i % 4));
            all.add(fighters.back().get());
        }
    }
    keld::DataCollection all;
    std::vector<std::unique_ptr<Fighter>> fighters;
};

void BM_WalkFilteredChain(benchmark::State& state) {
    Battle battle(static_cast<int>(state.range(0)));
    keld::DataCollection* enemies =
        battle.all.filterByInt("targetable", 1)->filterByInt("team", 0, keld::DataCollection::NotEqual);
    for (auto _ : state) {
        int count = 0;
        for (keld::Object* o : *enemies) count += o != nullptr;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_WalkFilteredChain)->Arg(100)->Arg(1000);

void BM_TeamChangesFollowedByFilters(benchmark::State& state) {
    Battle battle(static_cast<int>(state.range(0)));
    for (int team = 0; team < 3; ++team) battle.all.filterByInt("team", team);
    size_t i = 0;
    int round = 0;
    for (auto _ : state) {
        battle.fighters[i]->setIntProperty("team", round % 4);
        if (++i == battle.fighters.size()) {
            i = 0;
            ++round;
        }
    }
}
BENCHMARK(BM_TeamChangesFollowedByFilters)->Arg(100)->Arg(1000);

}  // namespace
