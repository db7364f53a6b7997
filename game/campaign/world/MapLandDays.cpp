// A map land's campaign day: attacks counted down and arriving, the land
// captured or lost after the day's battle, new attacks on held outposts, the
// next battle's mode and seed, treasure and the ownership rewards; and the
// enemy's strength in the land's battle. Every draw is the local stream's
// except the two strength rolls, which take the battle's synchronised one.

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/math/Random.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamServices.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace land_days {

// A count from the save at the top of the range stays there rather than wrap.
void countUp(int32_t& count) {
    if (count < std::numeric_limits<int32_t>::max()) ++count;
}

constexpr int32_t kFirstOutpostRow = 6002;
constexpr int32_t kLastOutpostRow = 6009;
constexpr int32_t kCaptureAchievements[] = {1002, 1003};

int32_t missionIndex() { return gameState().profileInt("mainMissionIndex"); }

bool endlessDefence() { return gameState().getCurrentMissionLevel() == Level::kEndless; }

// The strength roll of an enemy battle: half to three quarters of the main
// mission's index, from the battle's synchronised stream.
int32_t missionStrengthRoll() {
    const int32_t index = missionIndex();
    const int32_t low = static_cast<int32_t>(static_cast<float>(index) * 0.5f);
    const int32_t high = static_cast<int32_t>(static_cast<float>(index) * 0.75f);
    return randomInt(low, high);
}

// The lost defence of a land: the land goes back to the enemy, and a
// defend-and-siege battle offered again becomes a siege.
void loseDefence(MapLandData& land, bool resetMission) {
    const int32_t oldMode = land.missionType;
    land.loseLand(resetMission);
    if (oldMode == Level::kDefendAndSiege) land.missionType = Level::kSiege;
}

void weakenEnemyOutposts() {
    IGameState& state = gameState();
    for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
        auto* outpost = dynamic_cast<MapLandData*>(state.getDataById(id));
        if (!outpost || outpost->landKind != MapLandData::kOutpost || outpost->daysHeld > 0) continue;
        outpost->extraCumulativeStrengthValue = std::max(0, outpost->extraCumulativeStrengthValue - 3);
    }
}

// The team keeps the land's records as shared ones: only the land destroys
// them. A team that owns building records of its own cannot share its list,
// so it is not given the land's.
void registerWithLocalTeam(ITeamRecord* record) {
    IGameState& state = gameState();
    GameTeam* team = state.getTeam(state.localTeam());
    if (!team || !record) return;
    if (!team->buildingsShared && !team->buildings.empty()) return;
    team->addData(record);
    team->buildingsShared = true;
}

}  // namespace land_days
}  // namespace

int32_t MapLandData::rollAttackCountdown() {
    if (type == kCastleLand) return land_days::missionIndex() == 0 ? 0 : localRandomInt(1, 3);
    return land_days::endlessDefence() ? localRandomInt(8, 10) : localRandomInt(2, 10);
}

bool MapLandData::startEnemyAttack(int32_t m, bool announce) {
    if (isHidden) return false;
    if (landKind == kOutpost && land_days::missionIndex() < 3) return false;
    if (m == -1) m = localRandomChance(0.5f) ? Level::kDefend : Level::kDefendAndSiege;
    newMission = 1;
    underAttack = rollAttackCountdown();
    missionType = m;
    extraCumulativeStrengthValue = 0;
    if (announce) {
        gameState().pushGlobalMessage("The enemy is marching towards an outpost!");
        gameState().addNotificationSound("land_under_attack.wav");
    }
    return true;
}

void MapLandData::loseLand(bool resetMission) {
    IGameState& state = gameState();
    if (daysHeld >= 1) {
        ++numTimesLost;
        if (landKind == kEnemyKeep) {
            state.setMainMissionLosses(0);
            state.pushStoryMessage("The enemy has recaptured " + name +
                                   ", rebuilt the Obelisks and are sending more waves towards your castle. "
                                   "Prepare for battle!");
        } else {
            state.pushGlobalMessage("We've lost " + name + "!");
        }
        static const char* const kSounds[] = {"Notifications - 06a.wav", "Notifications - 06b.wav",
                                              "Notifications - 06c.wav"};
        state.addNotificationSound(kSounds[localRandomInt(0, 2)]);
    }
    level = 1;
    daysHeld = 0;
    underAttack = -1;
    attacksDefended = 0;
    if (resetMission) missionType = -1;
    // The local team may hold these records (a capture registers them): it
    // lets go of each before the land destroys it.
    GameTeam* team = state.getTeam(state.localTeam());
    if (team) {
        for (ITeamRecord* record : buildings) team->removeData(record);
    }
    removeAllBuildings();
    if (team && state.isInBattle()) team->clearBuildings();
}

void MapLandData::advanceDay() {
    if (isHidden) {
        underAttack = -1;
        return;
    }
    IGameState& state = gameState();
    const bool current = state.currentMapLand() == this;
    const bool won = state.lastBattleWon();
    if (current) {
        if (won) {
            land_days::countUp(daysHeld);
            land_days::countUp(attacksDefended);
            if (const Level* played = getCurrentLevel()) outpostXp += static_cast<float>(played->experienceReward);
            underAttack = -1;
            missionType = -1;
            extraCumulativeStrengthValue = 0;
            state.addCrystals(state.getLandBattleCrystalReward(), true);
            if (landKind == kOutpost) {
                for (int32_t id : land_days::kCaptureAchievements) campaign().addHeroAchievementProgress(id, 1.0f);
                if (daysHeld == 1) {
                    for (int32_t kind : {BuildingData::kCastleCrystal, BuildingData::kWall}) {
                        auto* building = new BuildingData(kind);
                        addBuilding(building, -1);
                        for (size_t i = 0; i < buildings.size(); ++i) {
                            if (buildingAt(static_cast<int32_t>(i)) == building)
                                land_days::registerWithLocalTeam(buildings[i]);
                        }
                    }
                }
            }
        } else {
            if (landKind != kCastle) {
                land_days::loseDefence(*this, daysHeld > 0);
            } else {
                daysHeld = 0;
                attacksDefended = 0;
                underAttack = std::max(underAttack, rollAttackCountdown());
                if (MapLandData* attacked = state.getRandomAttackedOutpost(1)) {
                    attacked->extraCumulativeStrengthValue += 3;
                    state.pushGlobalMessage("The enemy attack on our " + attacked->name +
                                            " outpost has been strengthened!");
                    state.addNotificationSound(localRandomChance(0.5f) ? "Notifications - 05b.wav"
                                                                       : "Notifications - 05c.wav");
                } else if (MapLandData* held = state.getRandomHeldOutpost()) {
                    held->startEnemyAttack(-1, true);
                }
            }
            land_days::weakenEnemyOutposts();
        }
    } else {
        if (daysHeld >= 1) land_days::countUp(daysHeld);
        if (underAttack >= 0) {
            const bool arrives = underAttack == 0;
            --underAttack;
            if (arrives) {
                if (landKind != kCastle) {
                    land_days::loseDefence(*this, true);
                } else {
                    underAttack = rollAttackCountdown();
                }
            }
        }
    }

    // The next battle: the castle waits for its own attack; other lands
    // without a mode get a seed, and then an attack (held) or a mode.
    if (type == kCastleLand) {
        if (!current && underAttack < 0) {
            const int32_t delay = state.mainMissionDelay();
            if (delay > 0) state.setMainMissionDelay(delay - 1);
        }
        state.tryStartCastleAttack();
    } else if (missionType == -1) {
        levelRandSeed = localRandomInt(0, 2147483647);
        const bool endless = land_days::endlessDefence();
        if (daysHeld != 0) {
            const int32_t underway = landKind == kOutpost && !current ? state.countLandsUnderAttack(false) : 0;
            const int32_t limit = endless ? 8 : 3;
            if (landKind == kOutpost && !current && underway < limit) {
                // No new attack the day after a defence, outside the endless defence.
                const Level* played = getCurrentLevel();
                const bool afterDefence = played && played->type == Level::kLandBattle &&
                                          (played->missionType == Level::kDefend ||
                                           played->missionType == Level::kDefendAndSiege);
                if (endless || !afterDefence) {
                    float chance = 1.0f / static_cast<float>(state.countHeldOutposts() + 4);
                    if (underway == 0 && endless) chance = 1.0f;
                    if (localRandomChance(chance)) startEnemyAttack(-1, true);
                }
            }
        } else {
            const int32_t index = land_days::missionIndex();
            float chance = 0.5f;
            if (index <= 3 && type >= land_days::kFirstOutpostRow && type <= land_days::kLastOutpostRow)
                chance = 0.5f * static_cast<float>(index / 4);
            missionType = localRandomChance(chance) ? Level::kSiege : Level::kSkirmish;
        }
    }

    numTreasures = 0;
    if (!current && landKind == kOutpost && underAttack < 0 && daysHeld >= 1 && state.treasuresFoundToday() <= 2 &&
        localRandomChance(0.05f)) {
        numTreasures = 1;
        if (state.treasuresFoundToday() == 0)
            state.pushGlobalMessage("Treasure has been discovered in one of your lands!");
    }
    state.addTreasureFound(numTreasures);

    for (MapReward* reward : rewards) {
        state.removeActiveMapReward(reward);
        if (daysHeld < 1 || level < reward->requiredLevel) continue;
        state.addActiveMapReward(reward);
        if (daysHeld < 2) continue;
        if (reward->rewardType == MapReward::kCrystalsOnDefence) {
            if (current && won) {
                const int32_t amount = static_cast<int32_t>(reward->amount);
                state.addCrystals(amount, false);
                state.addToCrystalTally(amount);
            }
        } else if (reward->rewardType == MapReward::kCrystalsEveryBattles) {
            const int32_t every = static_cast<int32_t>(reward->param);
            if (every > 0 && (daysHeld - 1) % every == 0)
                pendingCrystals = static_cast<int32_t>(static_cast<float>(pendingCrystals) + reward->amount);
        }
    }
}

int32_t MapLandData::getBattleStrength() {
    int32_t strength = 0;
    if (type == kArenaLand) {
        strength = gameState().arenaRound() + 2;
    } else if (daysHeld >= 1) {
        strength = getDefenceStrength();
    } else {
        strength = getAttackStrength();
    }
    const int32_t newGamePlus = gameState().newGamePlusCount();
    if (newGamePlus > 0) strength += 2 * newGamePlus;
    return strength;
}

int32_t MapLandData::getDefenceStrength() {
    return std::max(1, land_days::missionStrengthRoll() + extraCumulativeStrengthValue);
}

int32_t MapLandData::getAttackStrength() {
    const int32_t base = numTimesLost == 0 ? cumulativeStrengthValue : land_days::missionStrengthRoll();
    return std::max(1, base + extraCumulativeStrengthValue);
}

}  // namespace keld
