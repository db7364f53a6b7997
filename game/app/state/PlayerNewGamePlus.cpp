// A new New Game+ cycle and the reset of the versus and score tables.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/data/Profile.h"
#include "framework/levels/GameLevel.h"
#include "game/app/state/CampaignRules.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/app/state/Player.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"
#include "game/heroes/HeroData.h"

namespace keld {
namespace {
namespace new_game_plus {

constexpr const char* kScoresResetMessage =
    "Due to the many balance changes, Endless, Arena, Coop, and Versus scores have been reset and the "
    "leaderboards have been wiped.";
// The levels whose scores go on the leaderboards.
constexpr int32_t kScoreLevels[] = {Level::kCoop, Level::kEndless, Level::kArena};

float highScoreOf(int32_t id) {
    const auto& levels = GameGlobals::levels();
    auto it = levels.find(id);
    return it != levels.end() && it->second ? it->second->highScore : 0.0f;
}

// The castle land keeps its buildings: only its own values go back.
void resetCastleLand(MapLandData& land) {
    land.resetProperties();
    land.setUpData();
    for (size_t i = 0; i < land.buildings.size(); ++i) {
        if (BuildingData* building = land.buildingAt(static_cast<int32_t>(i))) building->setUpData();
    }
}

}  // namespace new_game_plus
}  // namespace

void Player::startNewGamePlus() {
    GameGlobals& g = gameGlobals();
    ++g.newGamePlusCount;
    g.difficulty = 1;
    g.totalDays = 0;
    g.mainMissionTimer = 0;
    g.mainMissionDelay = 0;
    g.mainMissionIndex = 0;
    g.mainMissionLosses = 0;
    g.numDestroyedObelisks = 0;
    g.lastSelectedMap = GameGlobals::kPlayerCastleLand;
    g.lastSelectedLevel = 0;

    GameLevel::setCurrentLevel(0);
    setCurrentMapLand(GameGlobals::kPlayerCastleLand);

    for (HeroData* hero : g.heroList) {
        hero->clearLevelCompletion();
        hero->setUpData();
    }

    // A copy: a record's reset must not walk the map it changes.
    const std::vector<std::pair<int32_t, SVData*>> records(g.contentRegistry.begin(), g.contentRegistry.end());
    for (const auto& [id, record] : records) {
        if (!record) continue;
        if (id >= GameGlobals::kFirstUnitId && id <= GameGlobals::kLastUnitId) {
            // The enemy's units stay as the player found them.
            if (record->ownerTeam == g.playerTeam) record->reset();
        } else if (id == GameGlobals::kPlayerCastleLand) {
            if (auto* castle = dynamic_cast<MapLandData*>(record)) {
                new_game_plus::resetCastleLand(*castle);
            } else {
                record->reset();
            }
        } else {
            record->reset();
        }
    }

    for (const auto& [id, level] : GameGlobals::levels()) {
        if (!level) continue;
        level->setIntProperty("completed", 0);
        level->setIntProperty("played", 0);
        level->setIntProperty("losses", 0);
        level->setFloatProperty("highScore", 0.0f);
    }
    updateDataUnlocks(-1, 0, 0);

    g.messageQueue.clear();
    g.storyMessages.clear();
    g.unlockedDataIds.clear();
    g.relockMessages.clear();
    g.pendingBuilds.clear();

    Profile::saveCurrent();
}

void Player::resetVersusAndScores() {
    GameGlobals& g = gameGlobals();
    if (g.vsElo > 1000 || new_game_plus::highScoreOf(Level::kCoop) > 0.0f ||
        new_game_plus::highScoreOf(Level::kEndless) > 0.0f) {
        pushGlobalMessage(new_game_plus::kScoresResetMessage);
    }
    g.vsWins = 0;
    g.vsLosses = 0;
    g.vsElo = 1000;
    const auto& levels = GameGlobals::levels();
    for (int32_t id : new_game_plus::kScoreLevels) {
        auto it = levels.find(id);
        if (it != levels.end() && it->second) it->second->setFloatProperty("highScore", 0.0f);
    }
    Profile::saveCurrent();
}

}  // namespace keld
