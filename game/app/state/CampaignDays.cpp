#include "game/app/state/CampaignDays.h"

#include <string>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/Clock.h"
#include "engine/data/Profile.h"
#include "framework/levels/GameLevel.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/app/state/CampaignRules.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"
#include "game/data/UnlockRules.h"
#include "game/heroes/HeroData.h"
#include "game/services/IGameWindows.h"

namespace keld {

namespace {
namespace campaign_days {

constexpr int32_t kObeliskLands[] = {6019, 6026, 6028};
constexpr float kEndlessMinimumBattleSeconds = 120.0f;
// The multiplayer interface's reason for leaving a match: the character '4'.
constexpr int kLeaveReason = '4';

int64_t nowSeconds() { return processClock().wallMicroseconds() / 1'000'000; }

MapLandData* land(int32_t id) { return dynamic_cast<MapLandData*>(getDataById(id)); }

bool held(const MapLandData* land) { return land && land->daysHeld > 0; }

int32_t countHeldOutposts() {
    int32_t count = 0;
    for (int32_t id = GameGlobals::kFirstMapLandId; id <= GameGlobals::kLastMapLandId; ++id) {
        const MapLandData* outpost = land(id);
        if (outpost && !outpost->isHidden && outpost->landKind == MapLandData::kOutpost && held(outpost)) ++count;
    }
    return count;
}

// A tutorial step still open, or its cue still on screen.
bool stepPending(int32_t step, bool withCue) {
    return !isTutorialStepComplete(step) || (withCue && GameTutorialCue::isCueActive(step));
}

bool tutorialHoldsMission(int32_t mission) {
    switch (mission) {
        case 1: return stepPending(19, false);
        case 2: return stepPending(26, true);
        case 3: return stepPending(27, true);
        case 4: {
            IGameNetwork* network = IGameNetwork::instance();
            return network && network->isServiceSupported() && stepPending(42, true);
        }
        default: return false;
    }
}

bool considered(const SVData& record, int32_t playerTeam) {
    const bool kind = record.recordKind == SVData::RecordKind::kUnitOrHero ||
                      record.recordKind == SVData::RecordKind::kBattleTech;
    return kind && (record.ownerTeam == -1 || record.ownerTeam == playerTeam);
}

void campaignCheck(SVData& record, int32_t id) {
    if (waveUnlockOf(record).level != -1.0f) return;
    switch (applyUnlockRules(record, -1, 0, 0)) {
        case UnlockChange::Unlocked:
            gameGlobals().unlockedDataIds.push_back(id);
            break;
        case UnlockChange::Relocked:
            gameGlobals().relockMessages.push_back(
                record.name + (record.recordKind == SVData::RecordKind::kBattleTech
                                   ? " is no longer available to research in battle!"
                                   : " is no longer available to use in battle!"));
            break;
        case UnlockChange::None:
            break;
    }
}

// The day's end on the castle: false when the day stops before the
// Obelisk count.
bool castleDayEnd(GameGlobals& g) {
    if (!g.lastBattleWon) {
        if (!g.battleAbandoned) ++g.mainMissionLosses;
        return false;
    }
    g.mainMissionLosses = 0;
    if (Level* current = getCurrentLevel()) current->unlocked = 2;
    if (g.mainMissionIndex < kFinalMission) advanceMainMission();
    g.mainMissionTimer = nowSeconds() + kMissionAdvanceWaitSeconds;
    return true;
}

void countObelisk(GameGlobals& g) {
    if (g.battleMode != Level::kDestroyObelisk || !g.lastBattleWon) return;
    const int32_t before = g.numDestroyedObelisks;
    if (before == INT32_MAX) return;
    g.numDestroyedObelisks = before + 1;
    const MapLandData* keep = land(GameGlobals::kEnemyKeepLand);
    const int32_t shield = keep ? keep->shieldObelisks : 0;
    if (before < shield && before + 1 >= shield) {
        pushGlobalMessage("Their shield has fallen, the time to attack is now!");
    }
}

void returnToMission() {
    const Level* mission = getCurrentMissionLevel();
    if (mission) GameLevel::setCurrentLevel(mission->type);
    setCurrentMapLand(GameGlobals::kPlayerCastleLand);
}

}  // namespace campaign_days
}  // namespace

// --- The default rules -------------------------------------------------------------------

void CampaignRules::advanceCampaignDay() {
    GameGlobals& g = gameGlobals();
    g.missionAdvancedToday = false;
    const Level* current = getCurrentLevel();
    if (g.isSideBattle || g.isNetworkBattle || g.battleMode == Level::kArenaMission) return;
    if (current && current->isEndless && g.battleTime < campaign_days::kEndlessMinimumBattleSeconds) return;
    if (g.currentMapLand && g.currentMapLand->isHidden) return;

    if (g.totalDays < INT32_MAX) ++g.totalDays;
    for (HeroData* hero : std::vector<HeroData*>(g.heroList)) {
        if (!hero || hero->recoveryTime <= 0) continue;
        if (--hero->recoveryTime == 0) pushGlobalMessage(hero->name + " is now available to continue in battle!");
    }

    MapLandData* today = g.currentMapLand;
    if (today && today->type == GameGlobals::kPlayerCastleLand && !campaign_days::castleDayEnd(g)) return;
    campaign_days::countObelisk(g);
    if (!g.testNameMode && g.mainMissionIndex == 0) return;

    g.lastCrystalReward = 0;
    g.treasuresFoundToday = 0;
    if (today) today->advanceDay();
    for (int32_t id = GameGlobals::kFirstMapLandId; id <= GameGlobals::kLastMapLandId; ++id) {
        MapLandData* other = campaign_days::land(id);
        if (other && other != today) other->advanceDay();
    }
    keld::updateDataUnlocks(-1, 0, 0);
}

bool CampaignRules::restoreObelisks() {
    GameGlobals& g = gameGlobals();
    bool changed = false;
    for (int32_t id = GameGlobals::kFirstMapLandId; id <= GameGlobals::kLastMapLandId; ++id) {
        MapLandData* obelisk = campaign_days::land(id);
        if (!obelisk || obelisk->missionType != Level::kDestroyObelisk) continue;
        obelisk->missionType = Level::kSiege;
        changed = true;
    }
    if (g.numDestroyedObelisks > 0) {
        g.numDestroyedObelisks = 0;
        return true;
    }
    return changed;
}

void CampaignRules::updateDataUnlocks(int32_t level, int32_t waveFrom, int32_t waveTo) {
    GameGlobals& g = gameGlobals();
    // A copy: a record's set-up must not walk the map it may change.
    const std::vector<std::pair<int32_t, SVData*>> records(g.contentInOrder);
    for (const auto& [id, record] : records) {
        if (!record || !campaign_days::considered(*record, g.playerTeam)) continue;
        if (level != -1) {
            if (unlockAtWave(*record, waveUnlockOf(*record), level, waveFrom, waveTo)) g.unlockedDataIds.push_back(id);
        } else {
            campaign_days::campaignCheck(*record, id);
        }
    }
}

// --- Missions and Obelisks ----------------------------------------------------------------

void advanceMainMission() {
    GameGlobals& g = gameGlobals();
    if (g.mainMissionIndex < INT32_MAX) ++g.mainMissionIndex;
    g.missionAdvancedToday = true;
    Level* mission = getCurrentMissionLevel();
    if (!mission) return;
    mission->unlocked = 1;
    if (mission->type >= kFinalMission) revealObelisks();
}

void revealObelisks() {
    bool anyHeld = false;
    for (int32_t id : campaign_days::kObeliskLands) {
        MapLandData* obelisk = campaign_days::land(id);
        if (!obelisk) continue;
        obelisk->missionType = Level::kDestroyObelisk;
        anyHeld = anyHeld || campaign_days::held(obelisk);
        obelisk->loseLand(false);
    }
    pushGlobalMessage(gameGlobals().storyMessages,
                      anyHeld ? "Strange objects have appeared in the lands surrounding the enemy castle, unleashing "
                                "powerful magic that has destroyed your nearby outposts! Your Mages tell you these "
                                "Obelisks are the source of magic for the shield around their castle - destroy the "
                                "Obelisks and the shield will fall!"
                              : "Strange objects have appeared in the lands surrounding the enemy castle! Your Mages "
                                "tell you these Obelisks are the source of magic for the shield around their castle - "
                                "destroy the Obelisks and the shield will fall!");
}

bool isMainMissionOnHold() {
    const GameGlobals& g = gameGlobals();
    const int64_t now = campaign_days::nowSeconds();
    if (now < g.mainMissionTimer && g.mainMissionTimer - 60 < now) return true;
    if (!isTutorialStepComplete(4)) return true;
    if (campaign_days::tutorialHoldsMission(g.mainMissionIndex)) return true;
    if (g.mainMissionIndex >= kFinalMission) return true;
    if (!findLevel(g.mainMissionIndex)) return true;
    return g.mainMissionDelay > 0;
}

bool tryStartCastleAttack() {
    GameGlobals& g = gameGlobals();
    MapLandData* castle = campaign_days::land(GameGlobals::kPlayerCastleLand);
    if (!castle || castle->underAttack >= 0 || isMainMissionOnHold()) return false;
    const Level* mission = getCurrentMissionLevel();
    if (!mission || campaign_days::countHeldOutposts() < getMissionRequiredOutposts()) return false;

    castle->newMission = 1;
    castle->underAttack = castle->rollAttackCountdown();
    castle->missionType = mission->missionType;
    pushGlobalMessage("A new wave of enemies is approaching your Castle!");
    if (mission->missionType == Level::kDefendAndSiege) {
        g.notificationSounds.insert("Notifications - 02a.wav");
    } else {
        g.notificationSounds.insert(localRandomChance(0.5f) ? "Notifications - 01b.wav" : "Notifications - 01c.wav");
    }
    gameWindows().refreshMapPane();
    return true;
}

int32_t getMissionRequiredOutposts() {
    if (gameGlobals().mainMissionIndex == kFinalMission) return -1;
    const Level* mission = getCurrentMissionLevel();
    return mission ? mission->requiredOutposts : -1;
}

bool isCastleAttackDue() {
    if (gameGlobals().testNameMode) return false;
    const MapLandData* castle = campaign_days::land(GameGlobals::kPlayerCastleLand);
    if (!castle || castle->underAttack != 0) return false;
    const Level* mission = getCurrentMissionLevel();
    return !(mission && mission->isEndless);
}

bool hasLandBattle(MapLandData* land) {
    const GameGlobals& g = gameGlobals();
    if (!land) land = g.currentMapLand;
    if (!land) return false;
    if (land->type == MapLandData::kArenaLand) return true;
    if (land->mirrorsCastle) return !g.battleRoundRunning;
    if (land->type != GameGlobals::kPlayerCastleLand) return land->missionType != Level::kNoMission;
    if (isEnemyKeepCaptured()) return true;
    if (isMainMissionOnHold()) return false;
    return land->underAttack >= 0;
}

bool isEnemyKeepCaptured() { return campaign_days::held(campaign_days::land(GameGlobals::kEnemyKeepLand)); }

void endSideBattle() {
    GameGlobals& g = gameGlobals();
    if (!g.isSideBattle) return;
    campaign_days::returnToMission();
    g.isSideBattle = false;
    g.returnedFromSideBattle = true;
}

void leaveNetworkBattle() {
    GameGlobals& g = gameGlobals();
    if (!g.isNetworkBattle) return;
    campaign_days::returnToMission();
    g.isNetworkBattle = false;
    g.returnedFromNetworkBattle = true;
    if (IGameNetwork* network = IGameNetwork::instance()) network->endMatch(campaign_days::kLeaveReason);
}

// --- Battle unlocks -------------------------------------------------------------------------

WaveUnlock waveUnlockOf(const SVData& record) { return {record.unlockLevel, record.unlockWave}; }

bool unlockAtWave(SVData& record, WaveUnlock at, int32_t level, int32_t waveFrom, int32_t waveTo) {
    if (at.level == -1.0f || static_cast<int32_t>(at.level) != level) return false;
    if (!(static_cast<float>(waveFrom) < at.wave && at.wave <= static_cast<float>(waveTo))) return false;
    if (record.unlocked != SVData::UnlockState::kLocked) return false;
    record.unlocked = SVData::UnlockState::kUnlocked;
    record.setUpData();
    return true;
}

}  // namespace keld
