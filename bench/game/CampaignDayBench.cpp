// One campaign day at the game-wide level: the day's counters, the 35 lands'
// daily updates and the unlock walk over the 181 registered records (121
// units, 25 battle techs, 35 lands), beside a flat loop doing the same reads,
// draws and writes over packed arrays. The records unlock on the first day
// and stay so: a usual day changes none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/game/FlatLands.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "game/app/GameStateService.h"
#include "game/app/state/CampaignRules.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/world/CampaignServices.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"
#include "game/services/ICampaign.h"

namespace {
namespace campaign_day_bench {

using namespace keld;

constexpr int32_t kBenchDays = 10;

// Every third record needs an outpost, every fifth a later mission.
int32_t requiredLandOf(int32_t i) { return i % 3 == 0 ? 6002 + i % 30 : -1; }
int32_t requiredMissionOf(int32_t i) { return i % 5 == 0 ? 8 : -1; }

void BM_CampaignDay_Keld(benchmark::State& state) {
    resetGameGlobals();
    installGameStateService();
    installCampaignServices();
    std::vector<MapLandData*> lands;
    for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
        auto* land = new MapLandData(id);
        registerData(id, land);
        lands.push_back(land);
    }
    std::vector<SVData*> records;
    int32_t i = 0;
    for (int32_t id = GameGlobals::kFirstUnitId; id <= GameGlobals::kLastTechId; ++id) {
        if (id > GameGlobals::kLastUnitId && id < GameGlobals::kFirstTechId) continue;
        auto* record = new SVData(id);
        record->recordKind = id < GameGlobals::kFirstTechId ? SVData::RecordKind::kUnitOrHero
                                                            : SVData::RecordKind::kBattleTech;
        record->requiredLandId = requiredLandOf(i);
        record->requiredMissionIndex = requiredMissionOf(i);
        record->name = "Record";
        ++i;
        registerData(id, record);
        records.push_back(record);
    }
    GameGlobals& g = gameGlobals();
    // A lost battle on the enemy keep: no land changes hands.
    setCurrentMapLand(MapLandData::kEnemyKeepLand);
    g.lastBattleWon = false;
    for (auto _ : state) {
        seedLocalRandom(3);
        g.mainMissionIndex = 5;
        g.mainMissionDelay = 1;  // no castle attack: the same work every run
        g.activeMapRewards.clear();
        for (MapLandData* land : lands) {
            land->daysHeld = land->landKind == MapLandData::kOutpost ? 1 : 0;
            land->underAttack = -1;
            land->missionType = -1;
            land->pendingCrystals = 0;
        }
        for (int32_t day = 0; day < kBenchDays; ++day) {
            advanceCampaignDay();
        }
        g.unlockedDataIds.clear();
        g.relockMessages.clear();
        g.messageQueue.clear();
    }
    benchmark::DoNotOptimize(lands.front()->pendingCrystals);
    state.SetItemsProcessed(state.iterations() * kBenchDays);
    resetGameGlobals();
    for (MapLandData* land : lands) land->destroy();
    for (SVData* record : records) record->destroy();
    setCampaign(nullptr);
    uninstallGameStateService();
    deleteDeferredObjects();
}
BENCHMARK(BM_CampaignDay_Keld);

struct FlatRecord {
    int32_t id;
    int32_t kind;
    int32_t owner;
    int32_t unlocked;
    int32_t requiredLand;
    int32_t requiredMission;
};

void BM_CampaignDay_Flat(benchmark::State& state) {
    std::vector<bench::FlatLand> lands = bench::makeFlatLands();
    std::vector<FlatRecord> records;
    int32_t i = 0;
    for (int32_t id = GameGlobals::kFirstUnitId; id <= GameGlobals::kLastTechId; ++id) {
        if (id > GameGlobals::kLastUnitId && id < GameGlobals::kFirstTechId) continue;
        records.push_back({id, id < GameGlobals::kFirstTechId ? 1 : 5, -1, 0, requiredLandOf(i), requiredMissionOf(i)});
        ++i;
    }
    auto held = [&](int32_t id) { return id >= 6000 && id <= 6034 && lands[static_cast<size_t>(id - 6000)].daysHeld > 0; };
    std::vector<const bench::FlatLand*> active;
    std::vector<int32_t> unlocked;
    std::vector<std::string> relocked;
    int32_t totalDays = 0;
    for (auto _ : state) {
        seedLocalRandom(3);
        active.clear();
        bench::resetFlatLands(lands);
        for (int32_t day = 0; day < kBenchDays; ++day) {
            ++totalDays;
            int32_t found = 0;
            for (bench::FlatLand& l : lands) bench::flatLandDay(l, found, active, [](const bench::FlatLand&) {});
            for (FlatRecord& r : records) {
                if ((r.kind != 1 && r.kind != 5) || r.owner != -1) continue;
                if (r.requiredLand == -1 && r.requiredMission == -1) continue;
                if (r.unlocked == 0 && (r.requiredMission == -1 || r.requiredMission < 5) &&
                    (r.requiredLand == -1 || held(r.requiredLand))) {
                    r.unlocked = 1;
                    unlocked.push_back(r.id);
                } else if (r.unlocked == 1 && r.requiredLand != -1 && !held(r.requiredLand)) {
                    r.unlocked = 0;
                    relocked.push_back("Record is no longer available to use in battle!");
                }
            }
        }
        unlocked.clear();
        relocked.clear();
    }
    benchmark::DoNotOptimize(totalDays);
    state.SetItemsProcessed(state.iterations() * kBenchDays);
}
BENCHMARK(BM_CampaignDay_Flat);

}  // namespace campaign_day_bench
}  // namespace
