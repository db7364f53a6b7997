// One campaign day on the whole world map: the 35 lands' daily updates with
// every outpost held and its rewards in force, beside a flat loop over 35
// packed land records doing the same counters, draws and reward list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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

struct FlatLand {
    int32_t id;
    int32_t kind;
    bool hidden;
    int32_t daysHeld;
    int32_t underAttack;
    int32_t missionType;
    int32_t seed;
    int32_t treasures;
    int32_t pending;
    int32_t rewardType;  // -1 none
    float amount;
    float param;
};

void BM_AdvanceCampaignDay_FlatLoop(benchmark::State& state) {
    std::vector<FlatLand> lands;
    for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
        MapLandData record(id);
        const MapReward* reward = record.rewards.empty() ? nullptr : record.rewards.front();
        lands.push_back({id, record.landKind, record.isHidden, 0, -1, -1, -1, 0, 0, reward ? reward->rewardType : -1,
                         reward ? reward->amount : 0.0f, reward ? reward->param : 0.0f});
    }
    deleteDeferredObjects();
    std::vector<const FlatLand*> active;
    auto heldOutposts = [&](int32_t minimum) {
        int32_t count = 0;
        for (const FlatLand& l : lands) count += l.kind == 2 && !l.hidden && l.daysHeld > 0 && l.underAttack >= minimum;
        return count;
    };
    for (auto _ : state) {
        seedLocalRandom(3);
        for (FlatLand& l : lands) {
            l.daysHeld = l.kind == 2 ? 1 : 0;
            l.underAttack = -1;
            l.missionType = -1;
            l.pending = 0;
        }
        active.clear();
        for (int32_t day = 0; day < kBenchDays; ++day) {
            int32_t found = 0;
            for (FlatLand& l : lands) {
                if (l.hidden) {
                    l.underAttack = -1;
                    continue;
                }
                if (l.daysHeld >= 1) ++l.daysHeld;
                if (l.underAttack >= 0) --l.underAttack;
                if (l.id != MapLandData::kCastleLand && l.missionType == -1) {
                    l.seed = localRandomInt(0, 2147483647);
                    if (l.daysHeld != 0) {
                        const int32_t underway = heldOutposts(0);
                        if (l.kind == 2 && underway < 3) {
                            const float chance = 1.0f / static_cast<float>(heldOutposts(INT32_MIN) + 4);
                            // Drawn, then refused: no outpost attack before the third mission.
                            benchmark::DoNotOptimize(localRandomChance(chance));
                        }
                    } else {
                        l.missionType = localRandomChance(0.5f) ? 1 : 3;
                    }
                }
                l.treasures = 0;
                if (l.kind == 2 && l.underAttack < 0 && l.daysHeld >= 1 && found <= 2 && localRandomChance(0.05f))
                    l.treasures = 1;
                found += l.treasures;
                if (l.rewardType < 0) continue;
                active.erase(std::remove(active.begin(), active.end(), &l), active.end());
                if (l.daysHeld < 1) continue;
                active.push_back(&l);
                const int32_t every = static_cast<int32_t>(l.param);
                if (l.rewardType == 0 && l.daysHeld >= 2 && every > 0 && (l.daysHeld - 1) % every == 0)
                    l.pending = static_cast<int32_t>(static_cast<float>(l.pending) + l.amount);
            }
        }
    }
    benchmark::DoNotOptimize(lands.front().pending);
    state.SetItemsProcessed(state.iterations() * kBenchDays * static_cast<int64_t>(lands.size()));
}
BENCHMARK(BM_AdvanceCampaignDay_FlatLoop);

}  // namespace
