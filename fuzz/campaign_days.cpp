// Runs 100 campaign days over lands and content records whose values come
// from the input, as a damaged save gives them: days held, attack countdowns,
// battle modes, requirements, unlock states, the battle's flags and the main
// mission's index. No day may add more unlocks or relock notices than there
// are records, and the index never goes past the final mission unless the
// save put it there.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "framework/levels/GameLevel.h"
#include "fuzz/ByteReader.h"
#include "fuzz/FuzzTarget.h"
#include "game/app/GameStateService.h"
#include "game/app/state/CampaignDays.h"
#include "game/app/state/CampaignRules.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/campaign/world/CampaignServices.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"

namespace {
namespace campaign_days_fuzz {

using namespace keld;

constexpr int32_t kRecordIds[] = {1000, 1001, 1002, 1003, 1004, 1005, 3000, 3001, 3002, 3003};

struct World {
    std::vector<MapLandData*> lands;
    std::vector<SVData*> records;
};

World& world() {
    static World* made = [] {
        installGameStateService();
        installCampaignServices();
        createLevels();
        auto* w = new World;
        for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
            w->lands.push_back(new MapLandData(id));
        }
        for (int32_t id : kRecordIds) w->records.push_back(new SVData(id));
        return w;
    }();
    return *made;
}

int32_t small(fuzz::ByteReader& in, int32_t low, int32_t high) {
    const auto byte = in.take<uint8_t>();
    return low + static_cast<int32_t>(byte) % (high - low + 1);
}

void loadWorld(fuzz::ByteReader& in) {
    World& w = world();
    resetGameGlobals();
    for (MapLandData* land : w.lands) {
        land->reset();
        land->daysHeld = small(in, -2, 5);
        land->underAttack = small(in, -2, 4);
        land->missionType = small(in, -2, 6);
        land->landKind = small(in, 0, 2);
        const auto flags = in.take<uint8_t>();
        land->isHidden = flags & 1;
        land->mirrorsCastle = flags & 2;
        land->shieldObelisks = small(in, -1, 4);
        registerData(land->type, land);
    }
    for (SVData* record : w.records) {
        record->recordKind = record->type < 3000 ? SVData::RecordKind::kUnitOrHero : SVData::RecordKind::kBattleTech;
        record->unlocked = small(in, -1, 3);
        record->ownerTeam = small(in, -1, 3);
        record->requiredLandId = small(in, 0, 1) ? 5990 + small(in, 0, 50) : -1;
        record->requiredMissionIndex = small(in, -1, 55);
        record->requiredBuildingId = small(in, 0, 1) ? static_cast<float>(2000 + small(in, 0, 6)) : -1.0f;
        record->requiredBuildingLevel = static_cast<float>(small(in, -1, 5));
        registerData(record->type, record);
    }
    GameGlobals& g = gameGlobals();
    g.mainMissionIndex = small(in, -3, 60);
    g.numDestroyedObelisks = small(in, -1, 5);
    g.mainMissionDelay = small(in, -1, 2);
    g.testNameMode = small(in, 0, 3) == 0;
    g.battleMode = small(in, 0, 6);
    g.battleTime = static_cast<float>(small(in, 0, 200));
    GameLevel::setCurrentLevel(small(in, -1, 60));
    setCurrentMapLand(MapLandData::kFirstLandId + small(in, -1, 35));
}

}  // namespace campaign_days_fuzz
}  // namespace

KELD_FUZZ_TARGET(campaign_days)(const uint8_t* data, size_t size) {
    using namespace campaign_days_fuzz;
    fuzz::ByteReader in{data, size};
    seedLocalRandom(static_cast<int32_t>(size));
    loadWorld(in);
    GameGlobals& g = gameGlobals();
    const size_t records = world().records.size();
    const int32_t startMission = g.mainMissionIndex;
    for (int day = 0; day < 100; ++day) {
        const auto flags = in.take<uint8_t>();
        g.lastBattleWon = flags & 1;
        g.battleAbandoned = flags & 2;
        g.isSideBattle = (flags & 0x1C) == 0x1C;
        setCurrentMapLand(MapLandData::kFirstLandId + static_cast<int32_t>(flags >> 3) % 36);
        g.unlockedDataIds.clear();
        g.relockMessages.clear();
        advanceCampaignDay();
        if (g.unlockedDataIds.size() > records || g.relockMessages.size() > records) std::abort();
        if (g.mainMissionIndex > kFinalMission && g.mainMissionIndex != startMission) std::abort();
        (void)tryStartCastleAttack();
        (void)hasLandBattle();
        (void)restoreObelisks();
        g.messageQueue.clear();
        g.storyMessages.clear();
    }
    for (int32_t id : kRecordIds) unregisterData(id);
    for (MapLandData* land : world().lands) unregisterData(land->type);
    resetGameGlobals();
    GameLevel::setCurrentLevel(-1);
    deleteDeferredObjects();
    return 0;
}
