#include "game/panes/map/LandInfoText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/math/Random.h"
#include "engine/core/string/Strings.h"
#include "game/app/state/GameGlobals.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/services/IGameState.h"

namespace keld {
namespace {
namespace landinfo {

constexpr std::string_view kProtected = "Protected by ghastly dark magic, the castle cannot be approached...\n";
constexpr std::string_view kMissionNames[] = {"Defend\n", "Siege\n", "Defend and Siege\n", "Skirmish\n",
                                              "Destroy the Obelisk\n"};
constexpr std::string_view kConditionNames[] = {"Clear\n", "Dusk\n", "Night\n", "Fog\n", "Rain\n", "Storms\n"};
constexpr int32_t kBaseDifficultyCap = 20;
constexpr int32_t kCapPerNewGamePlus = 5;
// The mission the Obelisk phase begins at: the castle then has no mission.
constexpr int32_t kFinalMission = 50;

struct Mission {
    int32_t type = Level::kNoMission;
    int32_t difficulty = 0;
    int32_t conditions = -1;
};

void appendInt(std::string& out, int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, size_t(end - digits));
}

bool isCurrentLand(const MapLandData& land) { return gameState().currentMapLand() == &land; }

bool missionIsEndless() { return gameState().isCurrentMissionEndless(); }

// The registry's outpost level fitted to the land gives its difficulty and
// the conditions its battle will have (the land's seed fixes them). Fitting
// draws from the synchronised stream, which a menu must leave as it was:
// the stream is put back to its seed and replayed to its count.
Mission outpostMission(MapLandData& land) {
    Mission mission;
    mission.type = land.missionType;
    Level* level = findLevel(Level::kLandBattle);
    if (!level) {
        mission.difficulty = land.getBattleStrength();
    } else {
        const int32_t seed = getRandomSeed();
        const int32_t drawn = syncRandomDrawCount();
        level->setUpLandBattle(&land);
        mission.difficulty = level->battleStrength;
        mission.conditions = level->conditions;
        seedRandom(seed);
        for (int32_t i = 0; i < drawn; ++i) randomFloat(0.0f, 1.0f);
    }
    return mission;
}

Mission landMission(MapLandData& land, int32_t cap) {
    const GameGlobals& g = gameGlobals();
    if (land.landKind == MapLandData::kOutpost) return outpostMission(land);
    Mission mission;
    if (land.type == MapLandData::kEnemyKeepLand) {
        if (const Level* keep = findLevel(Level::kEnemyKeep)) {
            mission.type = keep->missionType;
            mission.difficulty = keep->battleStrength != 0 ? keep->battleStrength : cap;
            mission.conditions = keep->conditions;
        }
        return mission;
    }
    if (land.type == MapLandData::kCastleLand && land.underAttack >= 1 && !levelRegistry().empty() &&
        g.mainMissionIndex != kFinalMission) {
        if (const Level* main = findLevel(g.mainMissionIndex)) {
            mission.type = main->missionType;
            if (mission.type != Level::kNoMission) {
                mission.difficulty =
                    main->battleStrength != 0 ? main->battleStrength : int32_t(int64_t(g.mainMissionIndex) + 1);
                mission.conditions = main->conditions;
            }
        }
    }
    return mission;
}

void appendStatus(const MapLandData& land, std::string& status) {
    status.assign("Status: ");
    if (land.landKind == MapLandData::kCastle && missionIsEndless()) {
        status.append("Under Attack (Endless)");
    } else if (land.underAttack < 0) {
        const bool allied = land.daysHeld >= 1 || land.landKind == MapLandData::kCastle;
        status.append(allied ? "Allied Territory\n" : "Enemy Territory\n");
    } else {
        status.append("Under Attack (");
        status.append(pluralize("Day", land.underAttack, true, false));
        status.append(" to Defend)\n");
    }
}

void appendMission(const Mission& mission, int32_t cap, std::string& text) {
    if (mission.type == Level::kNoMission) return;
    // Values out of the tables come from a damaged profile: no line for them.
    if (mission.type >= 0 && mission.type < int32_t(std::size(kMissionNames))) {
        text.append("Mission Type: ");
        text.append(kMissionNames[mission.type]);
    }
    text.append("Difficulty: ");
    appendInt(text, std::min(cap, mission.difficulty));
    text.push_back('/');
    appendInt(text, cap);
    text.push_back('\n');
    if (mission.conditions >= 0 && mission.conditions < int32_t(std::size(kConditionNames))) {
        text.append("Conditions: ");
        text.append(kConditionNames[mission.conditions]);
    }
}

void appendRewards(const MapLandData& land, std::string& rewards) {
    rewards.clear();
    for (const MapReward* reward : land.rewards) {
        if (!reward) continue;
        rewards.append("Ownership Reward");
        if (reward->requiredLevel > 1) {
            rewards.append(" (L.");
            appendInt(rewards, reward->requiredLevel);
            rewards.append(" Outpost)");
        }
        rewards.append(": ");
        rewards.append(reward->text);
        rewards.push_back('\n');
    }
}

}  // namespace landinfo
}  // namespace

int32_t requiredObelisks(const MapLandData& land) { return std::max(0, land.shieldObelisks); }

bool isTravelOpen(const MapLandData& land) {
    const GameGlobals& g = gameGlobals();
    if (g.testNameMode) return true;
    return !landinfo::isCurrentLand(land) && g.numDestroyedObelisks >= requiredObelisks(land);
}

void buildLandInfoText(MapLandData& land, LandInfoText& out) {
    const GameGlobals& g = gameGlobals();
    out.text.assign(land.description);
    out.status.clear();
    out.statusUnderAttack = false;
    if (g.numDestroyedObelisks < requiredObelisks(land)) {
        out.text.assign(landinfo::kProtected);
    } else {
        if (!out.text.empty()) out.text.append("\n\n");
        landinfo::appendStatus(land, out.status);
        out.statusUnderAttack = land.underAttack >= 0;
        out.text.append(out.status);
        const int32_t cap = g.newGamePlusCount > 0
                                ? int32_t(std::min<int64_t>(landinfo::kBaseDifficultyCap +
                                                                int64_t(landinfo::kCapPerNewGamePlus) *
                                                                    g.newGamePlusCount,
                                                            INT32_MAX))
                                : landinfo::kBaseDifficultyCap;
        landinfo::appendMission(landinfo::landMission(land, cap), cap, out.text);
    }
    landinfo::appendRewards(land, out.rewards);
    if (!out.rewards.empty()) {
        out.text.push_back('\n');
        out.text.append(out.rewards);
    }
}

const Level* currentMissionLevel() {
    // The game state answers 0 for "none", which is also the first mission:
    // a main mission index naming no level is the real "none".
    if (!findLevel(gameGlobals().mainMissionIndex)) return nullptr;
    return findLevel(gameState().getCurrentMissionLevel());
}

bool isTravelRefused(const MapLandData& land) {
    if (!gameState().isCastleAttackDue()) return false;
    const bool heldAtPeace = land.daysHeld >= 1 && land.underAttack < 0;
    return !heldAtPeace;
}

int32_t travelLevelOf(const MapLandData& land) {
    if (land.type == MapLandData::kCastleLand) {
        const Level* mission = currentMissionLevel();
        return mission ? mission->type : -1;
    }
    if (land.landKind == MapLandData::kOutpost) return Level::kLandBattle;
    if (land.type == MapLandData::kEnemyKeepLand) return Level::kEnemyKeep;
    return -1;
}

}  // namespace keld
