#include "game/campaign/world/CampaignServices.h"

#include "game/campaign/achievements/Achievement.h"
#include "game/campaign/perks/Perk.h"
#include "game/campaign/speech/SpokenLines.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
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

void installCampaignServices() {
    static auto* services = new CampaignServices;  // never destroyed
    setCampaign(services);
}

}  // namespace keld
