// The spawn set-up of all 57 levels from their wave tables (the campaign,
// the enemy keep, co-op, endless, versus; the land battle and the arena run
// the generator), against a flat loop appending the same rows to a vector.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/WaveTables.h"
#include "tests/support/GameDoubles.h"

namespace {
// Named as well: a unity batch shares one anonymous namespace.
namespace spawnbench {

using namespace keld;

void BM_SetUpSpawns_Keld(benchmark::State& state) {
    test::TestGameState game;
    game.enemy = 2;
    createLevels();
    std::vector<Level*> levels;
    for (const auto& [id, level] : levelRegistry()) levels.push_back(level);
    size_t entries = 0;
    for (auto _ : state) {
        for (Level* level : levels) {
            level->setUpSpawns();
            entries += level->spawnWaves.size();
        }
    }
    benchmark::DoNotOptimize(entries);
    state.counters["entries"] = double(entries) / double(state.iterations());
    destroyLevels();
}
BENCHMARK(BM_SetUpSpawns_Keld);

// What an entry holds, flat.
struct FlatSpawnEntry {
    int32_t count, kind, total, team;
    bool grouped;
    float minInterval, maxInterval, firstDelay, stopAfter;
};

void BM_SetUpSpawns_FlatLoop(benchmark::State& state) {
    std::vector<const WaveTable*> tables;
    for (int32_t id = 0; id <= 600; ++id) {
        if (const WaveTable* t = findWaveTable(id)) tables.push_back(t);
    }
    std::vector<std::vector<FlatSpawnEntry>> lists(tables.size());
    size_t entries = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < tables.size(); ++i) {
            std::vector<FlatSpawnEntry>& list = lists[i];
            list.clear();
            for (const WaveRow& r : tables[i]->rows) {
                list.push_back({r.count, r.kind, r.total, 2, r.grouped, r.minInterval, r.maxInterval, r.firstDelay,
                                r.stopAfter});
            }
            entries += list.size();
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(entries);
    state.counters["entries"] = double(entries) / double(state.iterations());
}
BENCHMARK(BM_SetUpSpawns_FlatLoop);

}  // namespace spawnbench
}  // namespace
