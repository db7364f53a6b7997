#include "game/campaign/world/CampaignServices.h"

#include <algorithm>

#include "game/campaign/achievements/Achievement.h"
#include "game/campaign/perks/Perk.h"
#include "game/campaign/speech/SpokenLines.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/services/IGameState.h"

namespace keld {

GameAchievement* CampaignServices::createHeroAchievement(int32_t id, HeroData* hero) {
    if (id < Achievement::kFirstId || id > Achievement::kLastId) return nullptr;
    return new Achievement(id, hero);
}

IPerk* CampaignServices::createPerk(int32_t id, int32_t level, float value) { return makeItemPerk(id, level, value); }

IPerk* CampaignServices::createRunePerk(int32_t id, int32_t level) { return makeRunePerk(id, level); }

std::vector<int32_t> CampaignServices::perkIdPool() { return getPerkTypePool(); }

int32_t CampaignServices::pickRandomPerkId(int32_t location, int32_t level, int32_t excluded) {
    return rollPerkType(location, level, excluded);
}

bool CampaignServices::isEndlessDefence() {
    const Level* level = findLevel(gameState().getCurrentMissionLevel());
    return level && level->isEndless;
}

const CurrentLevel* CampaignServices::getCurrentLevel() {
    const Level* level = ::keld::getCurrentLevel();
    if (!level) return nullptr;
    current_ = CurrentLevel{};
    current_.dark = level->isNight;
    return &current_;
}

void CampaignServices::addHeroAchievementProgress(int32_t id, float amount) {
    ::keld::addHeroAchievementProgress(id, amount);
}

void CampaignServices::addHeroAchievementCount(int32_t id, bool check, float amount) {
    ::keld::addHeroAchievementCount(id, check, amount);
}

void CampaignServices::resetHeroAchievementStreak(int32_t id) { ::keld::resetHeroAchievementStreak(id); }

std::string CampaignServices::pickSpokenLine(int32_t kind) { return ::keld::pickSpokenLine(kind); }

int32_t CampaignServices::landDaysHeld(int32_t landId) {
    const MapLandData* land = findMapLand(landId);
    return land ? land->daysHeld : 0;
}

bool CampaignServices::hasLand(int32_t landId) { return findMapLand(landId) != nullptr; }

int32_t CampaignServices::landBuildingLevel(int32_t landId, int32_t buildingId) {
    MapLandData* land = findMapLand(landId);
    return land ? land->getBuildingLevel(buildingId, -1) : 0;
}

bool CampaignServices::landHasBuilding(int32_t landId, int32_t buildingType, int32_t buildingIndex) {
    MapLandData* land = findMapLand(landId);
    return land && land->findBuilding(buildingType, buildingIndex < 0 ? -1 : buildingIndex) != nullptr;
}

int32_t CampaignServices::landBaseLevel(int32_t landId) {
    const MapLandData* land = findMapLand(landId);
    return land ? land->level : 0;
}

int32_t CampaignServices::landTreasures(int32_t landId) {
    const MapLandData* land = findMapLand(landId);
    return land ? land->numTreasures : 0;
}

void CampaignServices::setLandTreasures(int32_t landId, int32_t count) {
    if (MapLandData* land = findMapLand(landId)) land->numTreasures = std::max(0, count);
}

std::string CampaignServices::landName(int32_t landId) {
    const MapLandData* land = findMapLand(landId);
    return land ? land->name : std::string();
}

int32_t CampaignServices::landLevelType(int32_t landId) {
    for (const auto& [id, level] : levelRegistry()) {
        if (level && level->landId == landId) return id;
    }
    return -1;
}

void installCampaignServices() {
    static auto* services = new CampaignServices;  // never destroyed
    setCampaign(services);
}

}  // namespace keld
