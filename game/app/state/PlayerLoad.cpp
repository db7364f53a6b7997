#include <algorithm>
#include <string>

#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/data/DataManager.h"
#include "engine/input/actions/InputBindings.h"
#include "framework/currency/GameCurrency.h"
#include "framework/levels/GameLevel.h"
#include "game/app/state/ArenaSaveData.h"
#include "game/app/state/CampaignRules.h"
#include "game/app/state/DeveloperSettings.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/app/state/Player.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/MapLandData.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"

namespace keld {

namespace {
namespace player_load {

constexpr int32_t kLastObeliskMission = 49;
constexpr const char* kObelisksHidden =
    "The enemy has hidden the Obelisks once again and is sending more waves towards your castle. Prepare for "
    "battle!";
constexpr const char* kObelisksRebuilt =
    "The enemy has rebuilt the Obelisks and is sending more waves towards your castle. Prepare for battle!";

}  // namespace player_load
}  // namespace

bool Player::load() {
    GameGlobals& g = gameGlobals();
    applyFreePurchaseSwitch();
    g.rewardItemGranted = false;

    // A live battle still reads the heroes and items about to be destroyed.
    if ((g.currentControls.get() || g.currentEnvironment.get()) && sceneReleaseHook()) sceneReleaseHook()();
    releaseGameData(false);

    GameCurrency::setCurrentWallet(-1);
    GameCurrency::setAmount("crystals", 0, -1);
    GameLevel::setCurrentLevel(0);
    setCurrentMapLand(GameGlobals::kPlayerCastleLand);

    if (arenaSaveData) arenaSaveData->resetProperties();
    const bool hadData = GamePlayer::load();
    bool saveAfterLoad = false;
    if (hadData) {
        for (const auto& [id, record] : g.contentRegistry) {
            if (!record->saveString.empty()) record->deserializeProperties(record->saveString);
            record->setUpData();
        }
        saveAfterLoad = loadSavedLists(sectionOf(currentPlayerName()));
    } else {
        startNewProfile();
    }
    const int32_t last = std::max<int32_t>(0, static_cast<int32_t>(g.heroList.size()) - 1);
    g.selectedHeroIndex = std::clamp(g.selectedHeroIndex, 0, last);

    setCurrentMapLand(g.lastSelectedMap);
    GameLevel::setCurrentLevel(g.lastSelectedLevel);
    showObeliskNotices();
    if (Level* level = getCurrentLevel()) level->setUpSpawns();
    if (!g.currentMapLand) setCurrentMapLand(GameGlobals::kPlayerCastleLand);
    if (g.testNameMode) {
        for (int32_t step = 0; step < kTutorialStepCount; ++step) completeTutorialStep(step, true);
    }
    applyFrameRate();
    applyGamePadSetting();
    // An item that drew its seed now would come back different next time.
    if (saveAfterLoad) save();
    return hadData;
}

bool Player::loadSavedLists(const std::string& section) {
    GameGlobals& g = gameGlobals();
    int32_t i = 0;
    for (; i < kMaxLoadedHeroes; ++i) {
        const std::string value = DataManager::getValue("hero" + std::to_string(i), section);
        if (value.empty()) break;
        auto* hero = new HeroData(0, false);
        hero->deserializeProperties(value);
        hero->setUpData();
        g.heroList.push_back(hero);
    }
    if (i == kMaxLoadedHeroes && !DataManager::getValue("hero" + std::to_string(i), section).empty()) {
        logMessage("Player: heroes after the first %d not loaded", kMaxLoadedHeroes);
    }
    bool seedDrawn = false;
    for (int32_t n = 0; n < kMaxLoadedItems; ++n) {
        const std::string value = DataManager::getValue("equipment" + std::to_string(n), section);
        if (value.empty()) break;
        auto* item = new Equipment(value);
        seedDrawn = seedDrawn || item->seedDrawnOnLoad;
        g.inventory.push_back(item);
    }
    if (g.inventory.size() == static_cast<size_t>(kMaxLoadedItems) &&
        !DataManager::getValue("equipment" + std::to_string(kMaxLoadedItems), section).empty()) {
        logMessage("Player: items after the first %d not loaded", kMaxLoadedItems);
    }
    return seedDrawn;
}

void Player::startNewProfile() {
    GameGlobals& g = gameGlobals();
    if (g.highFpsSetting >= 0 && g.initialFrameRate > 30) g.highFpsSetting = 1;
    addNewHero(g.playerTeam == 1 ? 0 : 100);
    if (g.testNameMode) advanceCampaignDay();
    if (g.developerTestSetUp) runTestSetUp();
}

void Player::showObeliskNotices() {
    GameGlobals& g = gameGlobals();
    if (g.mainMissionIndex > player_load::kLastObeliskMission) return;
    const int32_t destroyed = g.numDestroyedObelisks;
    auto* keep = dynamic_cast<MapLandData*>(getDataById(GameGlobals::kEnemyKeepLand));
    const bool restored = restoreObelisks();
    if (!restored && !(keep && keep->isHeld())) return;
    if (!keep) return;
    if (!keep->isHeld()) {
        pushGlobalMessage(destroyed < keep->shieldObelisks ? player_load::kObelisksHidden
                                                           : player_load::kObelisksRebuilt);
    }
    keep->loseLand(false);
    if (Level* mission = getCurrentMissionLevel()) GameLevel::setCurrentLevel(mission->type);
}

void Player::applyFrameRate() {
    const int32_t setting = gameGlobals().highFpsSetting;
    if (setting < 0) return;
    setBaseFrameRate(0.0f);
    setFrameRate(setting != 0 ? 60.0f : 30.0f);
}

}  // namespace keld
