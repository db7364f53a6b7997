#include "game/app/state/Player.h"

#include <string>

#include "engine/core/os/FrameClock.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/resources/model/ModelSettings.h"
#include "game/app/state/ArenaSaveData.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/world/MapLandData.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/services/GameTuning.h"
#include "game/units/UnitData.h"

namespace keld {

namespace {
namespace player_profile {

Player::SceneReleaseHook& installedSceneRelease() {
    static Player::SceneReleaseHook hook = nullptr;
    return hook;
}

constexpr int32_t kForgedHeroTypes[] = {0, 1, 2, 100, 101, 102};
constexpr int32_t kBaseInputLayer = 8;

// The profile key of a content record's save string; empty for ids the
// profile does not make.
std::string saveKeyOf(int32_t id) {
    if (id >= GameGlobals::kFirstUnitId && id <= GameGlobals::kLastUnitId) return SVData::profileKey("unit", id);
    if (id >= GameGlobals::kFirstTechId && id <= GameGlobals::kLastTechId) return SVData::profileKey("tech", id);
    if (id >= GameGlobals::kFirstMapLandId && id <= GameGlobals::kLastMapLandId) {
        return SVData::profileKey("mapArea", id);
    }
    return {};
}

}  // namespace player_profile
}  // namespace

Player::Player() {
    className_ = kClassName;
    GameGlobals& g = gameGlobals();
    // The game state's profile calls reach the newest player; a replaced one
    // dies after its successor is made, which leaves this in place.
    g.currentPlayer = this;
    g.initialFrameRate = static_cast<int32_t>(baseFrameRate());
    bindGameVariables();

    if (arenaSaveData) arenaSaveData->destroy();
    arenaSaveData = new ArenaSaveData();
    bindChildObject("arenaData", arenaSaveData);

    for (int32_t heroType : player_profile::kForgedHeroTypes) {
        int32_t& count = g.forgedWeaponCounts[heroType];
        bindIntProperty("cwpr" + std::to_string(heroType), &count, 0, PropertyFlags::Saved);
    }
    createContentRecords();
    getModelSettings("main_castle.rkm2").buildPickingCache = true;
    getModelSettings("evil_castle.rkm2").buildPickingCache = true;
    if (!findActionLayer(player_profile::kBaseInputLayer)) registerDefaultInputActions();
    bindTutorialFlags(kTutorialStepCount);
}

void Player::bindGameVariables() {
    GameGlobals& g = gameGlobals();
    constexpr PropertyFlags saved = PropertyFlags::Saved;
    bindIntProperty("showedTitle", &g.showedTitle, 0);
    bindIntProperty("difficulty", &g.difficulty, 1, saved);
    bindIntProperty("lastSelectedMap", &g.lastSelectedMap, GameGlobals::kPlayerCastleLand, saved);
    bindIntProperty("lastSelectedLevel", &g.lastSelectedLevel, 0, saved);
    bindIntProperty("totalDays", &g.totalDays, 0, saved);
    bindInt64Property("mainMissionTimer", &g.mainMissionTimer, 0, saved);
    bindIntProperty("mainMissionDelay", &g.mainMissionDelay, 0, saved);
    bindIntProperty("mainMissionIndex", &g.mainMissionIndex, 0, saved);
    bindIntProperty("mainMissionLosses", &g.mainMissionLosses, 0, saved);
    bindIntProperty("selectedHeroIndex", &g.selectedHeroIndex, 0, saved);
    bindIntProperty("numEquipmentForged", &g.numEquipmentForged, 0, saved);
    bindIntProperty("numDestroyedObelisks", &g.numDestroyedObelisks, 0, saved);
    bindIntProperty("vsWins", &g.vsWins, 0, saved);
    bindIntProperty("vsLosses", &g.vsLosses, 0, saved);
    bindIntProperty("vsElo", &g.vsElo, 1000, saved);
    bindIntProperty("numVersionOpens", &g.numVersionOpens, 0, saved);
    bindIntProperty("freeLook", &g.freeLook, 0, saved);
    bindIntProperty("effectsSetting", &g.effectsSetting, defaultEffectsSetting, saved);
    bindIntProperty("newGamePlusCount", &g.newGamePlusCount, 0, saved);
    bindIntProperty("disableQuickTurn", &g.disableQuickTurn, 0, saved);
    bindIntProperty("highFpsSetting", &g.highFpsSetting, 1, saved);
    bindIntProperty("inverseLookX", &g.inverseLookX, 0, saved);
    bindIntProperty("inverseLookY", &g.inverseLookY, 0, saved);
    bindIntProperty("dynamicSticks", &g.dynamicSticks, 1, saved);
    bindIntProperty("swipeDownToTurnAround", &g.swipeDownToTurnAround, 0, saved);
    bindIntProperty("doubleTapMoveStickToTurnAround", &g.doubleTapMoveStickToTurnAround, 1, saved);
    bindIntProperty("autoAim", &g.autoAim, 0, saved);
    bindFloat("sensitivity", &g.sensitivity, 1.0f, saved);
    bindIntProperty("groundPropLevel", &g.groundPropLevel, defaultGroundPropLevel, saved);
    bindIntProperty("screenRecordingEnabled", &g.screenRecordingEnabled, 1, saved);
}

void Player::createContentRecords() {
    struct Range {
        int32_t first;
        int32_t last;
        const char* prefix;
    };
    const Range ranges[] = {{GameGlobals::kFirstUnitId, GameGlobals::kLastUnitId, "unit"},
                            {GameGlobals::kFirstTechId, GameGlobals::kLastTechId, "tech"},
                            {GameGlobals::kFirstMapLandId, GameGlobals::kLastMapLandId, "mapArea"}};
    for (const Range& range : ranges) {
        for (int32_t id = range.first; id <= range.last; ++id) {
            SVData* record = nullptr;
            if (range.first == GameGlobals::kFirstUnitId) {
                record = new UnitData(id);
            } else if (range.first == GameGlobals::kFirstTechId) {
                record = new BattleTech(id);
            } else {
                auto* land = new MapLandData(id);
                if (!land->mapModel.empty()) getModelSettings(land->mapModel).buildPickingCache = true;
                record = land;
            }
            // An earlier record of the id stays the earlier profile's to release.
            registerData(id, record);
            ownRecords_.push_back(record);
            bindStringProperty(SVData::profileKey(range.prefix, id), &record->saveString, "", PropertyFlags::Saved);
        }
    }
}

Player::~Player() {
    releaseGameData(true);
    if (arenaSaveData) {
        bindChildObject("arenaData", nullptr);
        arenaSaveData->destroy();
        arenaSaveData = nullptr;
    }
}

Player* Player::current() { return dynamic_cast<Player*>(Profile::current()); }

void Player::setSceneReleaseHook(SceneReleaseHook hook) { player_profile::installedSceneRelease() = hook; }

Player::SceneReleaseHook Player::sceneReleaseHook() { return player_profile::installedSceneRelease(); }

void Player::releaseGameData(bool destroy) {
    GameGlobals& g = gameGlobals();
    if (destroy) {
        for (SVData* record : ownRecords_) {
            removeProperty(player_profile::saveKeyOf(record->type));
            if (getDataById(record->type) == record) unregisterData(record->type);
            record->destroy(true);
        }
        ownRecords_.clear();
    } else {
        for (const auto& [id, record] : g.contentRegistry) record->reset();
    }
    for (HeroData* hero : g.heroList) {
        if (hero) hero->destroy(true);
    }
    g.heroList.clear();
    for (Equipment* item : g.inventory) {
        if (!item) continue;
        item->unequip();
        item->destroy(true);
    }
    g.inventory.clear();
}

}  // namespace keld
