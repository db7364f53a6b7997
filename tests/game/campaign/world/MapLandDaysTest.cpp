// A map land's day: hidden lands, captures with their buildings and the
// local team, lost defences and arriving attacks, new attacks and battle
// modes, the castle's lost battle, treasure, rewards, the enemy keep, and
// the enemy's strength.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/MapLandData.h"
#include "tests/game/campaign/world/LandDaysFixture.h"

namespace keld::test::map_land_days_cases {

namespace {

constexpr int32_t kBog = 6002;     // outpost, one equipment-chance reward
constexpr int32_t kVodara = 6003;  // outpost, 1 crystal every 5 days
constexpr int32_t kRizori = 6007;
constexpr int32_t kLand6020 = 6020;

const std::set<std::string> kLostSounds = {"Notifications - 06a.wav", "Notifications - 06b.wav",
                                           "Notifications - 06c.wav"};

void hold(MapLandData* land, int32_t days) {
    land->daysHeld = days;
    land->underAttack = -1;
    land->missionType = -1;
}

std::vector<int32_t> buildingTypes(MapLandData* land) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < land->buildings.size(); ++i) out.push_back(land->buildingAt(int32_t(i))->type);
    return out;
}

}  // namespace

using MapLandDaysTest = LandDaysTest;

TEST_F(MapLandDaysTest, HiddenLandOnlyDropsItsAttack) {
    MapLandData* hidden = add(6033);
    ASSERT_TRUE(hidden->isHidden);
    hidden->daysHeld = 3;
    hidden->underAttack = 0;
    hidden->missionType = 2;
    hidden->numTreasures = 1;
    battle(hidden, true);
    const int32_t draws = localRandomDrawCount();
    hidden->advanceDay();
    EXPECT_EQ(hidden->underAttack, -1);
    EXPECT_EQ(hidden->daysHeld, 3);
    EXPECT_EQ(hidden->missionType, 2);
    EXPECT_EQ(hidden->numTreasures, 1);
    EXPECT_EQ(localRandomDrawCount(), draws);
    EXPECT_EQ(state.crystals, 0);
    EXPECT_TRUE(hidden->buildings.empty());
}

TEST_F(MapLandDaysTest, RollAttackCountdownByLandAndMission) {
    MapLandData* castle = add(6000);
    MapLandData* outpost = add(kBog);
    struct Row {
        MapLandData* land;
        int32_t missionIndex;
        int32_t missionLevel;
        int32_t low;
        int32_t high;
    };
    const Row rows[] = {{castle, 0, 0, 0, 0},
                        {castle, 1, 400, 1, 3},
                        {outpost, 0, 1, 2, 10},
                        {outpost, 0, Level::kEndless, 8, 10}};
    for (const Row& row : rows) {
        state.profile["mainMissionIndex"] = row.missionIndex;
        state.missionLevel = row.missionLevel;
        std::set<int32_t> seen;
        for (int i = 0; i < 200; ++i) seen.insert(row.land->rollAttackCountdown());
        EXPECT_EQ(*seen.begin(), row.low) << row.land->type << " " << row.missionLevel;
        EXPECT_EQ(*seen.rbegin(), row.high) << row.land->type << " " << row.missionLevel;
    }
    // The castle before the first mission draws nothing.
    state.profile["mainMissionIndex"] = 0;
    const int32_t draws = localRandomDrawCount();
    castle->rollAttackCountdown();
    EXPECT_EQ(localRandomDrawCount(), draws);
}

TEST_F(MapLandDaysTest, OutpostCapturedTodayGetsBuildingsAndRewardsButNoPay) {
    MapLandData* vodara = add(kVodara);
    ASSERT_FALSE(vodara->rewards.empty());
    vodara->extraCumulativeStrengthValue = 6;
    vodara->missionType = 3;
    play(Level::kLandBattle, 3);
    played->experienceReward = 40;
    battle(vodara, true);
    vodara->advanceDay();

    EXPECT_EQ(vodara->daysHeld, 1);
    EXPECT_EQ(vodara->attacksDefended, 1);
    EXPECT_EQ(vodara->underAttack, -1);
    EXPECT_EQ(vodara->missionType, -1);
    EXPECT_EQ(vodara->extraCumulativeStrengthValue, 0);
    EXPECT_FLOAT_EQ(vodara->outpostXp, 40.0f);
    EXPECT_EQ(buildingTypes(vodara), (std::vector<int32_t>{BuildingData::kCastleCrystal, BuildingData::kWall}));
    EXPECT_EQ(state.activeRewards, vodara->rewards);
    EXPECT_EQ(vodara->pendingCrystals, 0);
    // Only the outpost battle's crystal, which is the battle's tally.
    EXPECT_EQ(state.crystals, 1);
    EXPECT_EQ(state.crystalTally, 1);
    EXPECT_EQ(campaignDouble.achievementProgress,
              (std::vector<std::pair<int32_t, int32_t>>{{1002, 1}, {1003, 1}}));
    // The team holds the land's records without owning them.
    EXPECT_EQ(team.buildings, vodara->buildings);
    EXPECT_TRUE(team.buildingsShared);
    team.clearBuildings();
    EXPECT_EQ(buildingTypes(vodara).size(), 2u);
}

TEST_F(MapLandDaysTest, DefenceWonOnAHeldOutpostAddsNoBuildings) {
    MapLandData* vodara = add(kVodara);
    vodara->addBuilding(new BuildingData(BuildingData::kCastleCrystal), -1);
    hold(vodara, 4);
    vodara->underAttack = 2;
    vodara->missionType = 0;
    battle(vodara, true);
    vodara->advanceDay();
    EXPECT_EQ(vodara->daysHeld, 5);
    EXPECT_EQ(vodara->underAttack, -1);
    EXPECT_EQ(buildingTypes(vodara).size(), 1u);
    EXPECT_TRUE(team.buildings.empty());
}

// Counts from a save at the top of the range stay there, won or not.
TEST_F(MapLandDaysTest, CountsAtTheTopOfTheRangeDoNotWrap) {
    MapLandData* vodara = add(kVodara);
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    for (bool current : {true, false}) {
        SCOPED_TRACE(current ? "its battle won" : "another land's day");
        hold(vodara, kTop);
        vodara->attacksDefended = kTop;
        vodara->underAttack = current ? 2 : -1;
        vodara->missionType = current ? 0 : -1;
        if (current) battle(vodara, true);
        vodara->advanceDay();
        EXPECT_EQ(vodara->daysHeld, kTop);
        EXPECT_EQ(vodara->attacksDefended, kTop);
        if (current) battle(nullptr, false);
    }
}

TEST_F(MapLandDaysTest, CaptureLeavesATeamThatOwnsItsOwnBuildingsAlone) {
    MapLandData* vodara = add(kVodara);
    auto* own = new BuildingData(BuildingData::kForge);
    vodara->addBuilding(own, -1);
    ITeamRecord* owned = vodara->buildings.front();
    vodara->buildings.clear();
    team.addData(owned);
    battle(vodara, true);
    vodara->advanceDay();
    EXPECT_EQ(team.buildings, std::vector<ITeamRecord*>{owned});
    EXPECT_FALSE(team.buildingsShared);
    team.clearBuildings();
}

TEST_F(MapLandDaysTest, CrystalsEveryFiveDaysPayFromTheSixthDay) {
    MapLandData* vodara = add(kVodara);
    hold(vodara, 1);
    std::vector<int32_t> paidOn;
    for (int day = 0; day < 16; ++day) {
        const int32_t before = vodara->pendingCrystals;
        vodara->advanceDay();
        if (vodara->pendingCrystals != before) paidOn.push_back(vodara->daysHeld);
    }
    EXPECT_EQ(paidOn, (std::vector<int32_t>{6, 11, 16}));
    EXPECT_EQ(vodara->pendingCrystals, 3);
}

TEST_F(MapLandDaysTest, RewardsOfTheDayByTypeParamAndLevel) {
    struct Row {
        int32_t type;
        int32_t requiredLevel;
        float amount;
        float param;
        bool current;
        int32_t pending;
        int32_t crystals;
        bool active;
    };
    // Held 2 days before (3 after), won on the land where current.
    const Row rows[] = {
        {MapReward::kCrystalsEveryBattles, 1, 4.0f, 2.0f, false, 4, 0, true},
        {MapReward::kCrystalsEveryBattles, 1, 4.0f, 0.0f, false, 0, 0, true},
        {MapReward::kCrystalsEveryBattles, 1, 4.0f, 0.5f, false, 0, 0, true},
        {MapReward::kCrystalsEveryBattles, 2, 4.0f, 2.0f, false, 0, 0, false},
        {MapReward::kCrystalsOnDefence, 1, 2.7f, 0.0f, true, 0, 1 + 2, true},
        {MapReward::kCrystalsOnDefence, 1, 2.0f, 0.0f, false, 0, 0, true},
        {MapReward::kEquipmentChance, 1, 0.5f, 0.0f, true, 0, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.type << " " << row.param << " " << row.requiredLevel);
        MapLandData* land = add(6004);
        ASSERT_TRUE(land->rewards.empty());
        land->addReward(row.type, row.requiredLevel, row.amount, row.param);
        hold(land, 2);
        state.crystals = 0;
        state.crystalTally = 0;
        state.activeRewards.clear();
        battle(row.current ? land : nullptr, true);
        land->advanceDay();
        EXPECT_EQ(land->pendingCrystals, row.pending);
        EXPECT_EQ(state.crystals, row.crystals);
        EXPECT_EQ(state.crystalTally, row.crystals);
        EXPECT_EQ(!state.activeRewards.empty(), row.active);
        state.registry.erase(land->type);
        made.erase(land->type);
        land->destroy();
    }
}

TEST_F(MapLandDaysTest, ArrivingAttackLosesTheOutpost) {
    struct Row {
        int32_t oldMode;
        std::set<int32_t> modes;
    };
    const Row rows[] = {{Level::kDefendAndSiege, {Level::kSiege}},
                        {Level::kDefend, {Level::kSiege, Level::kSkirmish}}};
    MapLandData* rizori = add(kRizori);
    add(6000);
    for (const Row& row : rows) {
        hold(rizori, 5);
        rizori->addBuilding(new BuildingData(BuildingData::kWall), -1);
        rizori->underAttack = 0;
        rizori->missionType = row.oldMode;
        state.globalMessages.clear();
        state.notificationSounds.clear();
        battle(state.land(6000), false);
        rizori->advanceDay();
        EXPECT_EQ(rizori->daysHeld, 0);
        EXPECT_EQ(rizori->numTimesLost, row.oldMode == Level::kDefend ? 2 : 1);
        EXPECT_EQ(rizori->underAttack, -1);
        EXPECT_TRUE(rizori->buildings.empty());
        EXPECT_EQ(rizori->level, 1);
        EXPECT_TRUE(row.modes.count(rizori->missionType)) << rizori->missionType;
        EXPECT_EQ(state.globalMessages, std::vector<std::string>{"We've lost Rizori!"});
        ASSERT_EQ(state.notificationSounds.size(), 1u);
        EXPECT_TRUE(kLostSounds.count(*state.notificationSounds.begin()));
    }
}

TEST_F(MapLandDaysTest, AttackCountsDownOnHeldLandsAndTheCastleRestartsIt) {
    MapLandData* rizori = add(kRizori);
    MapLandData* castle = add(6000);
    state.profile["mainMissionIndex"] = 5;
    hold(rizori, 2);
    rizori->underAttack = 3;
    rizori->missionType = 0;
    castle->daysHeld = 1;
    castle->underAttack = 0;
    battle(nullptr, true);
    rizori->advanceDay();
    castle->advanceDay();
    EXPECT_EQ(rizori->underAttack, 2);
    EXPECT_EQ(rizori->daysHeld, 3);
    EXPECT_EQ(rizori->missionType, 0);
    EXPECT_GE(castle->underAttack, 1);
    EXPECT_LE(castle->underAttack, 3);
    EXPECT_EQ(castle->daysHeld, 2);
}

TEST_F(MapLandDaysTest, StartEnemyAttackRefusals) {
    MapLandData* castle = add(6000);
    MapLandData* outpost = add(kBog);
    MapLandData* hidden = add(6033);
    state.profile["mainMissionIndex"] = 2;
    EXPECT_FALSE(outpost->startEnemyAttack(0, true));
    EXPECT_EQ(outpost->underAttack, -1);
    EXPECT_FALSE(hidden->startEnemyAttack(0, true));
    EXPECT_TRUE(state.globalMessages.empty());
    for (int i = 0; i < 20; ++i) {
        castle->extraCumulativeStrengthValue = 4;
        ASSERT_TRUE(castle->startEnemyAttack(-1, false));
        EXPECT_GE(castle->underAttack, 1);
        EXPECT_LE(castle->underAttack, 3);
        EXPECT_TRUE(castle->missionType == Level::kDefend || castle->missionType == Level::kDefendAndSiege);
        EXPECT_EQ(castle->newMission, 1);
        EXPECT_EQ(castle->extraCumulativeStrengthValue, 0);
    }
    EXPECT_TRUE(state.globalMessages.empty());
    state.profile["mainMissionIndex"] = 3;
    EXPECT_TRUE(outpost->startEnemyAttack(2, true));
    EXPECT_EQ(outpost->missionType, 2);
    EXPECT_EQ(state.globalMessages, std::vector<std::string>{"The enemy is marching towards an outpost!"});
    EXPECT_EQ(state.notificationSounds, std::set<std::string>{"land_under_attack.wav"});
}

TEST_F(MapLandDaysTest, EnemyLandsChooseTheirBattleMode) {
    struct Row {
        int32_t land;
        int32_t missionIndex;
        bool alwaysSkirmish;
    };
    const Row rows[] = {{6002, 0, true}, {6009, 3, true}, {6002, 4, false}, {6010, 0, false}};
    for (const Row& row : rows) {
        MapLandData* land = made.count(row.land) ? made[row.land] : add(row.land);
        state.profile["mainMissionIndex"] = row.missionIndex;
        int32_t sieges = 0;
        for (int day = 0; day < 200; ++day) {
            land->missionType = -1;
            land->levelRandSeed = -1;
            land->advanceDay();
            ASSERT_TRUE(land->missionType == Level::kSiege || land->missionType == Level::kSkirmish);
            EXPECT_GE(land->levelRandSeed, 0);
            sieges += land->missionType == Level::kSiege;
        }
        if (row.alwaysSkirmish) {
            EXPECT_EQ(sieges, 0) << row.land << " " << row.missionIndex;
        } else {
            EXPECT_GT(sieges, 70) << row.land << " " << row.missionIndex;
            EXPECT_LT(sieges, 130) << row.land << " " << row.missionIndex;
        }
    }
}

TEST_F(MapLandDaysTest, ALandWithAModeKeepsItsModeAndSeed) {
    MapLandData* bog = add(kBog);
    bog->missionType = 1;
    bog->levelRandSeed = 77;
    bog->advanceDay();
    EXPECT_EQ(bog->missionType, 1);
    EXPECT_EQ(bog->levelRandSeed, 77);
}

TEST_F(MapLandDaysTest, NewAttacksOnHeldOutposts) {
    struct Row {
        int32_t levelType;
        int32_t mode;
        bool endless;
        int32_t alreadyAttacked;
        bool mayStart;
    };
    const Row rows[] = {
        {Level::kLandBattle, Level::kSiege, false, 0, true},
        {Level::kLandBattle, Level::kDefend, false, 0, false},
        {Level::kLandBattle, Level::kDefendAndSiege, false, 0, false},
        {5, Level::kDefend, false, 0, true},
        {Level::kLandBattle, Level::kDefend, true, 0, true},
        {5, Level::kDefend, false, 3, false},
        {5, Level::kDefend, true, 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.levelType << " " << row.mode << " " << row.endless << " "
                                        << row.alreadyAttacked);
        for (auto& [id, land] : made) land->destroy();
        for (auto& [id, land] : made) state.registry.erase(id);
        made.clear();
        for (int32_t i = 0; i < row.alreadyAttacked; ++i) {
            MapLandData* attacked = add(6010 + i);
            hold(attacked, 3);
            attacked->underAttack = 4;
            attacked->missionType = 0;
        }
        MapLandData* bog = add(kBog);
        state.profile["mainMissionIndex"] = 5;
        state.missionLevel = row.endless ? Level::kEndless : 5;
        play(row.levelType, row.mode);
        battle(nullptr, true);
        int32_t started = 0;
        for (int day = 0; day < 60; ++day) {
            hold(bog, 2);
            bog->advanceDay();
            started += bog->underAttack >= 0;
        }
        if (!row.mayStart) {
            EXPECT_EQ(started, 0);
        } else if (row.endless && row.alreadyAttacked == 0) {
            EXPECT_EQ(started, 60);
        } else {
            // 1 / (held outposts + 4) a day.
            const int32_t held = state.countHeldOutposts();
            EXPECT_GT(started, 60 / (held + 4) / 3);
            EXPECT_LT(started, 60 * 3 / (held + 4));
        }
    }
}

TEST_F(MapLandDaysTest, CastleBattleLostStrengthensAnAttackOrStartsOne) {
    MapLandData* castle = add(6000);
    MapLandData* bog = add(kBog);
    MapLandData* rizori = add(kRizori);
    state.profile["mainMissionIndex"] = 5;
    castle->daysHeld = 4;
    castle->attacksDefended = 3;
    castle->underAttack = 9;
    hold(bog, 2);
    hold(rizori, 2);
    rizori->underAttack = 1;
    rizori->missionType = 0;
    rizori->extraCumulativeStrengthValue = 2;
    battle(castle, false);
    castle->advanceDay();
    EXPECT_EQ(castle->daysHeld, 0);
    EXPECT_EQ(castle->attacksDefended, 0);
    EXPECT_EQ(castle->underAttack, 9);
    EXPECT_EQ(rizori->extraCumulativeStrengthValue, 5);
    EXPECT_EQ(bog->underAttack, -1);
    EXPECT_EQ(state.globalMessages,
              std::vector<std::string>{"The enemy attack on our Rizori outpost has been strengthened!"});
    ASSERT_EQ(state.notificationSounds.size(), 1u);
    const std::string sound = *state.notificationSounds.begin();
    EXPECT_TRUE(sound == "Notifications - 05b.wav" || sound == "Notifications - 05c.wav") << sound;

    // With no attack under way on a held outpost, one is started.
    rizori->daysHeld = 0;
    state.globalMessages.clear();
    castle->underAttack = -1;
    castle->advanceDay();
    EXPECT_EQ(rizori->extraCumulativeStrengthValue, 2);
    EXPECT_GE(bog->underAttack, 2);
    EXPECT_LE(bog->underAttack, 10);
    EXPECT_EQ(bog->newMission, 1);
    EXPECT_EQ(state.globalMessages, std::vector<std::string>{"The enemy is marching towards an outpost!"});
    EXPECT_GE(castle->underAttack, 1);
    EXPECT_LE(castle->underAttack, 3);
}

TEST_F(MapLandDaysTest, LostBattleWeakensEnemyOutposts) {
    MapLandData* bog = add(kBog);
    MapLandData* rizori = add(kRizori);
    MapLandData* vodara = add(kVodara);
    MapLandData* hidden = add(6033);
    bog->extraCumulativeStrengthValue = 2;
    rizori->extraCumulativeStrengthValue = 7;
    hold(vodara, 3);
    vodara->extraCumulativeStrengthValue = 7;
    hidden->extraCumulativeStrengthValue = 3;
    rizori->missionType = 1;
    battle(rizori, false);
    rizori->advanceDay();
    EXPECT_EQ(bog->extraCumulativeStrengthValue, 0);
    EXPECT_EQ(rizori->extraCumulativeStrengthValue, 4);
    EXPECT_EQ(vodara->extraCumulativeStrengthValue, 7);
    EXPECT_EQ(hidden->extraCumulativeStrengthValue, 0);
    // A failed attack keeps the battle on offer.
    EXPECT_EQ(rizori->missionType, 1);
    EXPECT_EQ(rizori->numTimesLost, 0);
    EXPECT_TRUE(state.globalMessages.empty());
}

TEST_F(MapLandDaysTest, OutpostLostDuringALostBattleLeavesTheTeamFirst) {
    MapLandData* vodara = add(kVodara);
    battle(vodara, true);
    vodara->advanceDay();
    ASSERT_EQ(team.buildings.size(), 2u);
    // The day after, the defence is lost while the battle still runs.
    state.inBattle = true;
    vodara->underAttack = 0;
    vodara->missionType = 0;
    battle(vodara, false);
    vodara->advanceDay();
    EXPECT_TRUE(vodara->buildings.empty());
    EXPECT_TRUE(team.buildings.empty());
    deleteDeferredObjects();
    team.clearBuildings();
}

TEST_F(MapLandDaysTest, OutpostLostOutsideABattleLeavesTheTeamToo) {
    MapLandData* vodara = add(kVodara);
    battle(vodara, true);
    vodara->advanceDay();
    vodara->loseLand(true);
    EXPECT_TRUE(team.buildings.empty());
    EXPECT_TRUE(team.buildingsShared);
}

TEST_F(MapLandDaysTest, EnemyKeepLostBringsTheStoryMessage) {
    MapLandData* keep = add(6001);
    state.profile["mainMissionLosses"] = 4;
    hold(keep, 2);
    keep->underAttack = 0;
    battle(nullptr, true);
    keep->advanceDay();
    EXPECT_EQ(keep->daysHeld, 0);
    EXPECT_EQ(state.profile["mainMissionLosses"], 0);
    EXPECT_EQ(state.storyMessages,
              std::vector<std::string>{"The enemy has recaptured Scarwood Keep, rebuilt the Obelisks and are sending "
                                       "more waves towards your castle. Prepare for battle!"});
    EXPECT_TRUE(state.globalMessages.empty());
    EXPECT_EQ(state.notificationSounds.size(), 1u);
}

TEST_F(MapLandDaysTest, LosingALandNeverHeldAnnouncesNothing) {
    MapLandData* bog = add(kBog);
    bog->missionType = 3;
    bog->loseLand(false);
    EXPECT_EQ(bog->numTimesLost, 0);
    EXPECT_EQ(bog->missionType, 3);
    EXPECT_TRUE(state.globalMessages.empty());
    EXPECT_TRUE(state.notificationSounds.empty());
}

TEST_F(MapLandDaysTest, TreasureOnlyOnQuietHeldOutposts) {
    struct Row {
        int32_t land;
        int32_t underAttack;
        int32_t daysHeld;
        int32_t foundToday;
        bool current;
        bool mayFind;
    };
    const Row rows[] = {{kBog, -1, 1, 0, false, true}, {kBog, -1, 1, 2, false, true},
                        {kBog, -1, 1, 3, false, false}, {kBog, 2, 1, 0, false, false},
                        {kBog, -1, 0, 0, false, false}, {kBog, -1, 1, 0, true, false},
                        {6000, -1, 1, 0, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.land << " " << row.underAttack << " " << row.daysHeld << " "
                                        << row.foundToday << " " << row.current);
        MapLandData* land = made.count(row.land) ? made[row.land] : add(row.land);
        int32_t found = 0;
        for (int day = 0; day < 200; ++day) {
            land->daysHeld = row.daysHeld;
            land->underAttack = row.underAttack;
            land->missionType = 1;
            land->numTreasures = 1;
            state.treasuresToday = row.foundToday;
            battle(row.current ? land : nullptr, false);
            land->advanceDay();
            found += land->numTreasures;
            EXPECT_EQ(state.treasuresToday, row.foundToday + land->numTreasures);
        }
        if (row.mayFind) {
            EXPECT_GT(found, 2);
            EXPECT_LT(found, 30);
        } else {
            EXPECT_EQ(found, 0);
        }
    }
}

TEST_F(MapLandDaysTest, AtMostThreeTreasuresADayAndOnlyTheFirstAnnounced) {
    addAll();
    for (auto& [id, land] : made) {
        if (land->landKind == MapLandData::kOutpost) hold(land, 1);
    }
    int32_t fullDays = 0;
    for (int day = 0; day < 100; ++day) {
        state.globalMessages.clear();
        state.advanceCampaignDay();
        EXPECT_LE(state.treasuresToday, 3);
        fullDays += state.treasuresToday == 3;
        const auto announced = std::count(state.globalMessages.begin(), state.globalMessages.end(),
                                          "Treasure has been discovered in one of your lands!");
        EXPECT_EQ(announced, state.treasuresToday > 0 ? 1 : 0);
    }
    EXPECT_GT(fullDays, 0);
}

TEST_F(MapLandDaysTest, BattleStrength) {
    MapLandData* land = add(kLand6020);
    MapLandData* arena = add(MapLandData::kArenaLand);
    ASSERT_EQ(land->cumulativeStrengthValue, 20);
    auto roll = [](int32_t low, int32_t high) {
        seedRandom(5);
        return randomInt(low, high);
    };
    struct Row {
        int32_t daysHeld;
        int32_t timesLost;
        int32_t extra;
        int32_t missionIndex;
        int32_t newGamePlus;
        int32_t expected;  // -1: rolled from 4 to 6 with the extra
    };
    const Row rows[] = {
        {0, 0, 3, 8, 0, 23}, {0, 0, 3, 8, 2, 27}, {0, 1, 3, 8, 0, -1}, {0, 1, 3, 8, 2, -1},
        {2, 0, 1, 8, 0, -1}, {0, 1, 0, 0, 0, 1},  {3, 0, 0, 1, 0, 1},  {3, 0, 0, 1, 1, 3},
        {0, 0, -30, 8, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.daysHeld << " " << row.timesLost << " " << row.extra << " "
                                        << row.newGamePlus);
        land->daysHeld = row.daysHeld;
        land->numTimesLost = row.timesLost;
        land->extraCumulativeStrengthValue = row.extra;
        state.profile["mainMissionIndex"] = row.missionIndex;
        state.profile["newGamePlusCount"] = row.newGamePlus;
        const int32_t expected = row.expected >= 0 ? row.expected : roll(4, 6) + row.extra + 2 * row.newGamePlus;
        seedRandom(5);
        const int32_t localDraws = localRandomDrawCount();
        EXPECT_EQ(land->getBattleStrength(), expected);
        EXPECT_EQ(localRandomDrawCount(), localDraws);
    }
    state.arenaRoundCounter = 4;
    state.profile["newGamePlusCount"] = 1;
    EXPECT_EQ(arena->getBattleStrength(), 8);
}

}  // namespace keld::test::map_land_days_cases
