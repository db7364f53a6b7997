#pragma once
// The game-wide state: one record of the campaign's saved variables, the
// battle's transient flags, the content registry, the teams, the hero list,
// the inventory and the message lists every other part of the game reads
// and writes directly. One instance, made on first use and never destroyed;
// game thread only. The Player binds the saved variables to profile keys;
// the record saves nothing itself and owns none of the pointers it holds.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/Reference.h"
#include "game/campaign/world/LevelRegistry.h"

namespace keld {

class Equipment;
class GameTeam;
class HeroData;
class Level;
class MapLandData;
class MapReward;
class SVData;

// A summon waiting out its build time.
struct PendingBuild {
    int32_t unitType = 0;
    int32_t team = 0;
    // The spawn record's "extra" value.
    int32_t extra = -1;
    float remainingTime = 0.0f;
};

struct GameGlobals {
    // Id ranges the content registry keeps dense.
    static constexpr int32_t kFirstUnitId = 1000;
    static constexpr int32_t kLastUnitId = 1120;
    static constexpr int32_t kFirstBuildingId = 2000;
    static constexpr int32_t kLastBuildingId = 2005;
    static constexpr int32_t kFirstTechId = 3000;
    static constexpr int32_t kLastTechId = 3024;
    static constexpr int32_t kFirstMapLandId = 6000;
    static constexpr int32_t kLastMapLandId = 6034;
    static constexpr int32_t kPlayerCastleLand = 6000;
    static constexpr int32_t kEnemyKeepLand = 6001;
    static constexpr int32_t kMirroredCastleLand = 6032;
    static constexpr int32_t kHeroIdBase = 200000;

    // --- Saved: bound to the profile's keys of the same names -----------------
    int32_t difficulty = 1;
    // Title progress of this run; bound but never saved.
    int32_t showedTitle = 0;
    int32_t lastSelectedMap = kPlayerCastleLand;
    int32_t lastSelectedLevel = 0;
    int32_t totalDays = 0;
    // Seconds since the epoch: 64 bits, so it goes on past 2038.
    int64_t mainMissionTimer = 0;
    int32_t mainMissionDelay = 0;
    int32_t mainMissionIndex = 0;
    int32_t mainMissionLosses = 0;
    int32_t selectedHeroIndex = 0;
    int32_t numEquipmentForged = 0;
    int32_t numDestroyedObelisks = 0;
    int32_t newGamePlusCount = 0;
    int32_t vsWins = 0;
    int32_t vsLosses = 0;
    int32_t vsElo = 1000;
    int32_t numVersionOpens = 0;
    int32_t freeLook = 0;
    // Device defaults: the Player takes the boot-up object's choice.
    int32_t effectsSetting = 0;
    int32_t groundPropLevel = 0;
    int32_t disableQuickTurn = 0;
    int32_t highFpsSetting = 1;
    int32_t inverseLookX = 0;
    int32_t inverseLookY = 0;
    int32_t dynamicSticks = 1;
    int32_t swipeDownToTurnAround = 0;
    int32_t doubleTapMoveStickToTurnAround = 1;
    int32_t autoAim = 0;
    float sensitivity = 1.0f;
    int32_t screenRecordingEnabled = 1;
    // Weapons forged per hero type (saved as "cwpr" + type).
    std::map<int32_t, int32_t> forgedWeaponCounts{{0, 0}, {1, 0}, {2, 0}, {100, 0}, {101, 0}, {102, 0}};

    // --- Transient, never saved -----------------------------------------------
    // Every wallet affords everything, every record counts as unlocked.
    bool testNameMode = false;
    // The developer settings as read at start-up; false in builds without them.
    bool developerFreePurchases = false;
    bool developerTestSetUp = false;
    int32_t playerTeam = 1;
    int32_t enemyTeam = 3;
    int32_t defaultPlayerTeam = 1;
    int32_t defaultEnemyTeam = 3;
    bool isNetworkBattle = false;
    // 2: the two sides of an online match fight each other.
    int32_t networkGameMode = 0;
    bool battleRunning = false;
    bool battleRoundRunning = false;
    bool lastBattleWon = false;
    float battleTime = 0.0f;
    // 4 an Obelisk battle, 5 an arena battle.
    int32_t battleMode = 0;
    // 1 east, 2 west.
    int32_t attackSide = 0;
    int32_t arenaEnemiesLeft = 0;
    int32_t localUnitsLost = 0;
    bool windowOpen = false;
    bool missionAdvancedToday = false;
    bool isSideBattle = false;
    bool returnedFromSideBattle = false;
    bool returnedFromNetworkBattle = false;
    int8_t mercenariesHired = 0;
    bool battleAbandoned = false;
    // Player number whose summons are being spawned; 0 none.
    int32_t summoningPlayer = 0;
    int32_t lastCrystalReward = 0;
    int32_t treasuresFoundToday = 0;
    // A battle reward's item was granted; cleared by every load.
    bool rewardItemGranted = false;
    // The platform's first frame rate, fraction dropped.
    int32_t initialFrameRate = 0;

    // --- Containers --------------------------------------------------------------
    // Fill and empty only through registerData/unregisterData (GameRegistry.h):
    // the lookup's dense slots follow it.
    std::map<int32_t, SVData*> contentRegistry;
    // The same entries, ascending id: a walk that must copy them first (its
    // records' set-up may change the registry) copies a flat list.
    std::vector<std::pair<int32_t, SVData*>> contentInOrder;
    std::map<int32_t, GameTeam*> teams;
    // A hero's data id is kHeroIdBase + its index here.
    std::vector<HeroData*> heroList;
    std::vector<Equipment*> inventory;
    MapLandData* currentMapLand = nullptr;
    MapLandData* previousMapLand = nullptr;
    std::vector<PendingBuild> pendingBuilds;
    // Short one-line notices, then the long announcements.
    std::vector<std::string> messageQueue;
    std::vector<std::string> storyMessages;
    std::vector<int32_t> unlockedDataIds;
    std::vector<std::string> relockMessages;
    std::set<std::string> notificationSounds;
    // The rewards the held lands grant now, in the order they came in; the
    // lands own them.
    std::vector<MapReward*> activeMapRewards;
    // Memo of getExperienceForLevel: curve -> level -> experience.
    std::map<int32_t, std::map<int32_t, int64_t>> experienceTable;

    // --- Weak references: none once the object has died -----------------------
    Reference currentPlayer;
    Reference currentControls;
    Reference currentEnvironment;

    std::string castleAttackText = "Our castle is under imminent attack, we must return and defend it!";

    // The level registry, by level id.
    static const std::map<int32_t, Level*>& levels() { return levelRegistry(); }

    // The hero the hero selection window opens on; not owned.
    HeroData* heroPreselection = nullptr;
};

// The content registry's dense ids, slot by slot in step with
// contentRegistry (GameRegistry.cpp keeps them). Plain zeroed storage beside
// the record: the lookup reads it with no first-use check.
struct ContentSlots {
    SVData* units[GameGlobals::kLastUnitId - GameGlobals::kFirstUnitId + 1];
    SVData* buildings[GameGlobals::kLastBuildingId - GameGlobals::kFirstBuildingId + 1];
    SVData* techs[GameGlobals::kLastTechId - GameGlobals::kFirstTechId + 1];
    SVData* mapLands[GameGlobals::kLastMapLandId - GameGlobals::kFirstMapLandId + 1];
};
inline ContentSlots contentSlots{};

// The one instance, made on first use and never destroyed. Inline: the
// registry's lookups run many times a battle frame.
inline GameGlobals& gameGlobals() {
    static auto* globals = new GameGlobals;
    return *globals;
}
// Back to the start-up values (empty containers, no references); what the
// containers pointed at is left alone. For tests and a fresh start.
void resetGameGlobals();

}  // namespace keld
