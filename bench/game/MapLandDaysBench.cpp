// One campaign day on the whole world map: the 35 lands' daily updates with
// every outpost held and its rewards in force, beside a flat loop over 35
// packed land records doing the same counters, draws and reward list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/game/FlatLands.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "game/campaign/world/MapLandData.h"
#include "tests/support/GameDoubles.h"

namespace {

using namespace keld;

constexpr int32_t kBenchDays = 20;

void BM_AdvanceCampaignDay_Keld(benchmark::State& state) {
    test::TestGameState game;
    game.castleAttackHeld = true;
    std::vector<MapLandData*> lands;
    for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
        auto* land = new MapLandData(id);
        game.registry[id] = land;
        lands.push_back(land);
    }
    for (auto _ : state) {
        // Both streams: the strength rolls draw on the synchronised one, and
        // its state must not depend on what ran before.
        seedLocalRandom(3);
        seedRandom(3);
        for (MapLandData* land : lands) {
            land->daysHeld = land->landKind == MapLandData::kOutpost ? 1 : 0;
            land->underAttack = -1;
            land->missionType = -1;
            land->pendingCrystals = 0;
        }
        game.activeRewards.clear();
        for (int32_t day = 0; day < kBenchDays; ++day) game.advanceCampaignDay();
    }
    benchmark::DoNotOptimize(lands.front()->pendingCrystals);
    state.SetItemsProcessed(state.iterations() * kBenchDays * static_cast<int64_t>(lands.size()));
    for (MapLandData* land : lands) land->destroy();
    game.registry.clear();
    deleteDeferredObjects();
}
BENCHMARK(BM_AdvanceCampaignDay_Keld);

void BM_AdvanceCampaignDay_FlatLoop(benchmark::State& state) {
    std::vector<bench::FlatLand> lands = bench::makeFlatLands();
    std::vector<const bench::FlatLand*> active;
    auto heldOutposts = [&](int32_t minimum) {
        int32_t count = 0;
        for (const bench::FlatLand& l : lands)
            count += l.kind == 2 && !l.hidden && l.daysHeld > 0 && l.underAttack >= minimum;
        return count;
    };
    auto attackDraw = [&](const bench::FlatLand& l) {
        const int32_t underway = heldOutposts(0);
        if (l.kind == 2 && underway < 3) {
            const float chance = 1.0f / static_cast<float>(heldOutposts(INT32_MIN) + 4);
            // Drawn, then refused: no outpost attack before the third mission.
            benchmark::DoNotOptimize(localRandomChance(chance));
        }
    };
    for (auto _ : state) {
        seedLocalRandom(3);
        bench::resetFlatLands(lands);
        active.clear();
        for (int32_t day = 0; day < kBenchDays; ++day) {
            int32_t found = 0;
            for (bench::FlatLand& l : lands) bench::flatLandDay(l, found, active, attackDraw);
        }
    }
    benchmark::DoNotOptimize(lands.front().pending);
    state.SetItemsProcessed(state.iterations() * kBenchDays * static_cast<int64_t>(lands.size()));
}
BENCHMARK(BM_AdvanceCampaignDay_FlatLoop);

}  // namespace
