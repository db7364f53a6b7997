#pragma once
// The game's answer to what the records ask of the global game state: every
// operation read from or written to the game-wide record (GameGlobals) and
// its registries, the profile's own ones forwarded to the current Player.
// What neither holds yet answers as the do-nothing default. The application
// installs the one instance while it lives. Game thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/IGameState.h"

namespace keld {

class GameStateService : public IGameState {
public:
    // --- Registry and teams ------------------------------------------------------
    SVData* getDataById(int32_t id) override;
    const std::map<int32_t, SVData*>& contentRegistry() override;
    SVData* getTeamData(int32_t team, int32_t id) override;
    GameTeam* getTeam(int32_t number) override;
    std::vector<int32_t> teamNumbers() override;
    int32_t spawningPlayer() override;
    Game3DModel* getPlayerHero(int32_t team, int32_t player) override;
    // The team's units that cannot be built on this map; none for a missing team.
    bool isUnitBlockedForTeam(int32_t unitType, int32_t team) override;

    // --- Battle and mode flags ---------------------------------------------------------
    bool isInBattle() override;
    bool freePurchaseSwitch() override;
    int32_t localTeam() override;
    int32_t enemyTeam() override;
    int32_t multiplayerMode() override;
    int32_t battleMode() override;
    bool isNetworkBattle() override;
    bool lastBattleWon() override;
    int32_t arenaEnemiesLeft() override;
    void setArenaEnemiesLeft(int32_t count) override;
    // In a network battle 0 on every device, whatever the profile holds.
    int32_t newGamePlusCount() override;
    // On the current level, with the count in force.
    bool isNewGamePlusBuffActive() override;
    int32_t newGamePlusBuffTeam() override;
    void applyNewGamePlusBuff(SVModel* model) override;

    // --- The profile's values and lists -------------------------------------------------
    // Any int the profile binds to the game-wide record, by its key; 0 for
    // another key.
    int32_t profileInt(std::string_view key) override;
    std::vector<HeroData*> heroList() override;
    void addCrystals(int64_t amount, bool asLastReward) override;
    int32_t mainMissionDelay() override;
    void setMainMissionDelay(int32_t days) override;
    void setMainMissionLosses(int32_t losses) override;
    int32_t treasuresFoundToday() override;
    void addTreasureFound(int32_t count) override;

    // --- Through the current Player (none: the default answer) ----------------------
    bool addEquipmentToInventory(Equipment* item) override;
    HeroData* getSelectedHeroData() override;
    int32_t playerHeroRace() override;
    int32_t arenaRound() override;
    void saveProfile() override;

    // --- Texts, names, experience and rewards ---------------------------------------
    // Kind 1 multiplies; display asks for the abbreviation.
    std::string getStatModificationText(std::string_view stat, int32_t kind, bool display, float value) override;
    int32_t getWeaponTypeId(int32_t family, bool twoHanded, int32_t variant) override;
    std::string getRaceName(int32_t race) override;
    std::string getHeroClassName(int32_t discipline) override;
    int64_t getExperienceForLevel(int32_t level, int32_t curve) override;
    std::string getRarityName(int32_t rarity) override;
    int32_t getRarityColor(int32_t rarity) override;
    SVModel* createHeroModel(HeroData* hero, bool equip, bool preview) override;
    std::string getRandomHeroName(int32_t heroType, bool leaveOutUsed) override;
    int32_t getLandBattleCrystalReward() override;

    // --- Lands, the mission level and the message lists ----------------------------
    MapLandData* currentMapLand() override;
    int32_t currentLandId() override;
    int32_t currentTerrainType() override;
    int32_t currentLandKind() override;
    int32_t landOwnerTeam(int32_t land) override;
    // The id of the current main mission's level; 0 without one.
    int32_t getCurrentMissionLevel() override;
    bool isCurrentMissionEndless() override;
    std::vector<ActiveMapReward> activeMapRewards() override;
    void addActiveMapReward(MapReward* reward) override;
    void removeActiveMapReward(MapReward* reward) override;
    void pushGlobalMessage(const std::string& text) override;
    void pushStoryMessage(const std::string& text) override;
    void addNotificationSound(const std::string& name) override;
    bool tryStartCastleAttack() override;
    MapLandData* setCurrentMapLand(int32_t id) override;
    bool isCastleAttackDue() override;
    float getConquestRatio() override;
};

// The application's instance: installed as the game state by install,
// taken out again by uninstall (only while it is the one installed).
GameStateService& gameStateService();
void installGameStateService();
void uninstallGameStateService();

}  // namespace keld
