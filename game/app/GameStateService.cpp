#include "game/app/GameStateService.h"

#include <algorithm>

#include "framework/fighters/Game3DModel.h"
#include "framework/teams/GameTeam.h"
#include "game/app/state/ArenaSaveData.h"
#include "game/app/state/BattleRewards.h"
#include "game/app/state/CampaignDays.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameNames.h"
#include "game/app/state/GameRegistry.h"
#include "game/data/GameTexts.h"
#include "game/app/state/HeroHelpers.h"
#include "game/app/state/NewGamePlus.h"
#include "game/app/state/Player.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/MapLandData.h"
#include "game/combat/SVModel.h"
#include "game/heroes/HeroData.h"
#include "game/heromodels/Hero.h"

namespace keld {

namespace {
namespace game_state_service {

// The profile's ints on the game-wide record, by key.
struct ProfileIntRow {
    // A view: the lookup compares lengths first instead of measuring each key.
    std::string_view key;
    int32_t GameGlobals::*value;
};

constexpr ProfileIntRow kProfileInts[] = {
    {"difficulty", &GameGlobals::difficulty},
    {"showedTitle", &GameGlobals::showedTitle},
    {"lastSelectedMap", &GameGlobals::lastSelectedMap},
    {"lastSelectedLevel", &GameGlobals::lastSelectedLevel},
    {"totalDays", &GameGlobals::totalDays},
    {"mainMissionDelay", &GameGlobals::mainMissionDelay},
    {"mainMissionIndex", &GameGlobals::mainMissionIndex},
    {"mainMissionLosses", &GameGlobals::mainMissionLosses},
    {"selectedHeroIndex", &GameGlobals::selectedHeroIndex},
    {"numEquipmentForged", &GameGlobals::numEquipmentForged},
    {"numDestroyedObelisks", &GameGlobals::numDestroyedObelisks},
    {"newGamePlusCount", &GameGlobals::newGamePlusCount},
    {"vsWins", &GameGlobals::vsWins},
    {"vsLosses", &GameGlobals::vsLosses},
    {"vsElo", &GameGlobals::vsElo},
    {"numVersionOpens", &GameGlobals::numVersionOpens},
    {"freeLook", &GameGlobals::freeLook},
    {"effectsSetting", &GameGlobals::effectsSetting},
    {"groundPropLevel", &GameGlobals::groundPropLevel},
    {"disableQuickTurn", &GameGlobals::disableQuickTurn},
    {"highFpsSetting", &GameGlobals::highFpsSetting},
    {"inverseLookX", &GameGlobals::inverseLookX},
    {"inverseLookY", &GameGlobals::inverseLookY},
    {"dynamicSticks", &GameGlobals::dynamicSticks},
    {"swipeDownToTurnAround", &GameGlobals::swipeDownToTurnAround},
    {"doubleTapMoveStickToTurnAround", &GameGlobals::doubleTapMoveStickToTurnAround},
    {"autoAim", &GameGlobals::autoAim},
    {"screenRecordingEnabled", &GameGlobals::screenRecordingEnabled},
};

Player* currentPlayer() { return gameGlobals().currentPlayer.as<Player>(); }

}  // namespace game_state_service
}  // namespace

// --- Registry and teams -----------------------------------------------------------------

SVData* GameStateService::getDataById(int32_t id) { return keld::getDataById(id); }

const std::map<int32_t, SVData*>& GameStateService::contentRegistry() { return gameGlobals().contentRegistry; }

SVData* GameStateService::getTeamData(int32_t team, int32_t id) { return keld::getTeamData(team, id); }

GameTeam* GameStateService::getTeam(int32_t number) { return keld::getTeam(number); }

std::vector<int32_t> GameStateService::teamNumbers() {
    std::vector<int32_t> numbers;
    for (const auto& [number, team] : gameGlobals().teams) {
        if (team) numbers.push_back(number);
    }
    return numbers;
}

int32_t GameStateService::spawningPlayer() { return gameGlobals().summoningPlayer; }

Game3DModel* GameStateService::getPlayerHero(int32_t team, int32_t player) {
    GameTeam* side = keld::getTeam(team);
    if (!side) return nullptr;
    auto it = side->players.find(player);
    return it == side->players.end() ? nullptr : it->second.hero.as<Game3DModel>();
}

bool GameStateService::isUnitBlockedForTeam(int32_t unitType, int32_t team) {
    const GameTeam* side = keld::getTeam(team);
    return side && side->blockedUnits.count(unitType) > 0;
}

// --- Battle and mode flags ------------------------------------------------------------------

bool GameStateService::isInBattle() { return gameGlobals().battleRunning; }

bool GameStateService::freePurchaseSwitch() { return gameGlobals().testNameMode; }

int32_t GameStateService::localTeam() { return gameGlobals().playerTeam; }

int32_t GameStateService::enemyTeam() { return gameGlobals().enemyTeam; }

int32_t GameStateService::multiplayerMode() { return gameGlobals().networkGameMode; }

int32_t GameStateService::battleMode() { return gameGlobals().battleMode; }

bool GameStateService::isNetworkBattle() { return gameGlobals().isNetworkBattle; }

bool GameStateService::lastBattleWon() { return gameGlobals().lastBattleWon; }

int32_t GameStateService::arenaEnemiesLeft() { return gameGlobals().arenaEnemiesLeft; }

void GameStateService::setArenaEnemiesLeft(int32_t count) { gameGlobals().arenaEnemiesLeft = count; }

int32_t GameStateService::newGamePlusCount() { return newGamePlusCountInForce(); }

bool GameStateService::isNewGamePlusBuffActive() { return keld::isNewGamePlusBuffActive(nullptr); }

int32_t GameStateService::newGamePlusBuffTeam() { return keld::newGamePlusBuffTeam(); }

void GameStateService::applyNewGamePlusBuff(SVModel* model) { keld::applyNewGamePlusBuff(model); }

// --- The profile's values and lists ------------------------------------------------------------

int32_t GameStateService::profileInt(std::string_view key) {
    const GameGlobals& g = gameGlobals();
    for (const game_state_service::ProfileIntRow& row : game_state_service::kProfileInts) {
        if (key == row.key) return g.*row.value;
    }
    return 0;
}

std::vector<HeroData*> GameStateService::heroList() { return gameGlobals().heroList; }

void GameStateService::addCrystals(int64_t amount, bool asLastReward) { keld::addCrystals(amount, asLastReward); }

int32_t GameStateService::mainMissionDelay() { return gameGlobals().mainMissionDelay; }

void GameStateService::setMainMissionDelay(int32_t days) { gameGlobals().mainMissionDelay = days; }

void GameStateService::setMainMissionLosses(int32_t losses) { gameGlobals().mainMissionLosses = losses; }

int32_t GameStateService::treasuresFoundToday() { return gameGlobals().treasuresFoundToday; }

void GameStateService::addTreasureFound(int32_t count) { gameGlobals().treasuresFoundToday += count; }

// --- Through the current Player ---------------------------------------------------------------

bool GameStateService::addEquipmentToInventory(Equipment* item) {
    Player* player = game_state_service::currentPlayer();
    return item && player && player->addEquipmentToInventory(item);
}

HeroData* GameStateService::getSelectedHeroData() {
    Player* player = game_state_service::currentPlayer();
    return player ? player->getSelectedHeroData() : nullptr;
}

int32_t GameStateService::playerHeroRace() {
    HeroData* hero = getSelectedHeroData();
    return hero ? hero->race : 0;
}

int32_t GameStateService::arenaRound() {
    Player* player = game_state_service::currentPlayer();
    return player && player->arenaSaveData ? player->arenaSaveData->currentRound : 0;
}

void GameStateService::saveProfile() {
    if (Player* player = game_state_service::currentPlayer()) player->save();
}

// --- Texts, names, experience and rewards -------------------------------------------------------

std::string GameStateService::getStatModificationText(std::string_view stat, int32_t kind, bool display, float value) {
    return keld::getStatModificationText(stat, kind == 1, display, value);
}

int32_t GameStateService::getWeaponTypeId(int32_t family, bool twoHanded, int32_t variant) {
    return keld::getWeaponTypeId(family, twoHanded, variant != 0);
}

std::string GameStateService::getRaceName(int32_t race) { return keld::getRaceName(race); }

std::string GameStateService::getHeroClassName(int32_t discipline) { return keld::getHeroClassName(discipline); }

int64_t GameStateService::getExperienceForLevel(int32_t level, int32_t curve) {
    return keld::getExperienceForLevel(level, curve);
}

std::string GameStateService::getRarityName(int32_t rarity) { return keld::getRarityName(rarity); }

int32_t GameStateService::getRarityColor(int32_t rarity) { return keld::getRarityColor(rarity); }

SVModel* GameStateService::createHeroModel(HeroData* hero, bool equip, bool preview) {
    return keld::createHeroModel(hero, equip, preview);
}

std::string GameStateService::getRandomHeroName(int32_t heroType, bool leaveOutUsed) {
    return getDefaultHeroName(heroType, leaveOutUsed);
}

int32_t GameStateService::getLandBattleCrystalReward() { return keld::getLandBattleCrystalReward(); }

// --- Lands, the mission level and the message lists -------------------------------------------

MapLandData* GameStateService::currentMapLand() { return gameGlobals().currentMapLand; }

MapLandData* GameStateService::setCurrentMapLand(int32_t id) { return keld::setCurrentMapLand(id); }

bool GameStateService::isCastleAttackDue() { return keld::isCastleAttackDue(); }

float GameStateService::getConquestRatio() {
    Player* player = game_state_service::currentPlayer();
    return player ? player->getConquestRatio() : 0.0f;
}

int32_t GameStateService::currentLandId() {
    const MapLandData* land = gameGlobals().currentMapLand;
    return land ? land->type : 0;
}

int32_t GameStateService::currentTerrainType() {
    const MapLandData* land = gameGlobals().currentMapLand;
    return land ? land->terrain : 0;
}

int32_t GameStateService::currentLandKind() {
    const MapLandData* land = gameGlobals().currentMapLand;
    return land ? land->landKind : -1;
}

int32_t GameStateService::landOwnerTeam(int32_t land) {
    const MapLandData* record = findMapLand(land);
    return record ? record->ownerTeam() : 0;
}

int32_t GameStateService::getCurrentMissionLevel() {
    const Level* level = keld::getCurrentMissionLevel();
    return level ? level->type : 0;
}

bool GameStateService::isCurrentMissionEndless() {
    const Level* level = keld::getCurrentMissionLevel();
    return level && level->type == Level::kEndless;
}

std::vector<ActiveMapReward> GameStateService::activeMapRewards() {
    std::vector<ActiveMapReward> rewards;
    for (const MapReward* reward : gameGlobals().activeMapRewards) {
        rewards.push_back({reward->rewardType, reward->amount, reward->param});
    }
    return rewards;
}

void GameStateService::addActiveMapReward(MapReward* reward) {
    if (reward) gameGlobals().activeMapRewards.push_back(reward);
}

void GameStateService::removeActiveMapReward(MapReward* reward) {
    std::vector<MapReward*>& rewards = gameGlobals().activeMapRewards;
    rewards.erase(std::remove(rewards.begin(), rewards.end(), reward), rewards.end());
}

void GameStateService::pushGlobalMessage(const std::string& text) { keld::pushGlobalMessage(text); }

void GameStateService::pushStoryMessage(const std::string& text) {
    keld::pushGlobalMessage(gameGlobals().storyMessages, text);
}

void GameStateService::addNotificationSound(const std::string& name) { gameGlobals().notificationSounds.insert(name); }

bool GameStateService::tryStartCastleAttack() { return keld::tryStartCastleAttack(); }

// --- The application's instance ---------------------------------------------------------------

GameStateService& gameStateService() {
    static auto* service = new GameStateService;  // never destroyed
    return *service;
}

void installGameStateService() { setGameState(&gameStateService()); }

void uninstallGameStateService() {
    if (&gameState() == &gameStateService()) setGameState(nullptr);
}

}  // namespace keld
