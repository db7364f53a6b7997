// The campaign's day end, the main mission and its Obelisk phase, the unlock
// walk, and the castle attack's pacing and the land questions, over a small
// world of registered lands and the level registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/data/Profile.h"
#include "framework/levels/GameLevel.h"
#include "game/app/GameStateService.h"
#include "game/app/state/CampaignDays.h"
#include "game/app/state/CampaignRules.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/campaign/world/CampaignServices.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"
#include "game/services/ICampaign.h"
#include "game/services/IGameWindows.h"
#include "tests/support/FakeGameNetwork.h"
#include "tests/support/TestClock.h"

namespace keld::test::campaign_days_cases {

constexpr int64_t kNow = 1'750'000'000;

// Opens the profile's tutorial flags to the test.
struct TutorialProfile : Profile {
    using Profile::tutorialFlags;
};

class MapPaneDouble : public IGameWindows {
public:
    int refreshes = 0;
    MapPaneDouble() { setGameWindows(this); }
    ~MapPaneDouble() override { setGameWindows(nullptr); }
    void refreshMapPane() override { ++refreshes; }
};

class CampaignDayRulesTest : public ::testing::Test {
protected:
    CampaignDayRulesTest() {
        resetGameGlobals();
        installGameStateService();
        installCampaignServices();
        createLevels();
        profile_ = new TutorialProfile;
        auto* profile = profile_;
        for (int step : {4, 19, 26, 27, 42}) profile->tutorialFlags()[step] = 1;
        Profile::setSingleton(profile);
        seedLocalRandom(7);
        for (int32_t id : {6000, 6001, 6010, 6019, 6026, 6028, 6034}) land(id);
        castle().landKind = MapLandData::kCastle;
        castle().underAttack = -1;
        keep().landKind = MapLandData::kEnemyKeep;
        g().mainMissionIndex = 5;
    }
    ~CampaignDayRulesTest() override {
        Profile::setSingleton(nullptr);
        resetGameGlobals();
        for (Object* object : made_) object->destroy();
        destroyLevels();
        GameLevel::setCurrentLevel(-1);
        setCampaign(nullptr);
        uninstallGameStateService();
        deleteDeferredObjects();
    }

    static GameGlobals& g() { return gameGlobals(); }
    MapLandData& land(int32_t id) {
        if (auto* held = findMapLand(id)) return *held;
        auto* data = new MapLandData(id);
        made_.push_back(data);
        registerData(id, data);
        return *data;
    }
    MapLandData& castle() { return land(6000); }
    MapLandData& keep() { return land(6001); }
    SVData& record(int32_t id, int32_t kind, int32_t unlocked, int32_t requiredLand) {
        auto* data = new SVData(id);
        made_.push_back(data);
        data->recordKind = kind;
        data->unlocked = unlocked;
        data->requiredLandId = requiredLand;
        data->name = "Rec" + std::to_string(id);
        registerData(id, data);
        return *data;
    }
    // A battle on the land has just ended.
    void endBattleOn(int32_t landId, bool won) {
        setCurrentMapLand(landId);
        g().lastBattleWon = won;
    }
    static bool queued(const std::vector<std::string>& list, const std::string& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    }

    FakeClockScope clock_{100.0, kNow * 1'000'000};
    TutorialProfile* profile_ = nullptr;

private:
    std::vector<Object*> made_;
};

const std::string kQuietObelisks =
    "Strange objects have appeared in the lands surrounding the enemy castle! Your Mages tell you these Obelisks are "
    "the source of magic for the shield around their castle - destroy the Obelisks and the shield will fall!";
const std::string kRazingObelisks =
    "Strange objects have appeared in the lands surrounding the enemy castle, unleashing powerful magic that has "
    "destroyed your nearby outposts! Your Mages tell you these Obelisks are the source of magic for the shield around "
    "their castle - destroy the Obelisks and the shield will fall!";

TEST_F(CampaignDayRulesTest, CastleWinMovesTheMissionAndStartsTheObeliskPhaseAtFifty) {
    struct Case {
        int32_t mission;
        bool obeliskHeld;
        int32_t missionAfter;
        const std::string* story;
    };
    const Case kCases[] = {{49, false, 50, &kQuietObelisks}, {49, true, 50, &kRazingObelisks}, {50, false, 50, nullptr}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mission);
        g().mainMissionIndex = c.mission;
        g().storyMessages.clear();
        g().mainMissionLosses = 2;
        for (int32_t id : {6019, 6026, 6028}) {
            land(id).daysHeld = 0;
            land(id).missionType = -1;
        }
        land(6026).daysHeld = c.obeliskHeld ? 3 : 0;
        GameLevel::setCurrentLevel(c.mission);
        endBattleOn(6000, true);

        advanceCampaignDay();

        EXPECT_EQ(g().mainMissionIndex, c.missionAfter);
        EXPECT_EQ(g().mainMissionLosses, 0);
        EXPECT_EQ(g().mainMissionTimer, kNow + 20);
        EXPECT_EQ(getCurrentLevel()->unlocked, 2);
        for (int32_t id : {6019, 6026, 6028}) {
            if (c.story) EXPECT_EQ(land(id).missionType, 4) << id;
            EXPECT_EQ(land(id).daysHeld, 0) << id;
        }
        if (c.story) {
            ASSERT_EQ(g().storyMessages.size(), 1u);
            EXPECT_EQ(g().storyMessages[0], *c.story);
        } else {
            EXPECT_TRUE(g().storyMessages.empty());
        }
    }
}

TEST_F(CampaignDayRulesTest, CastleLossCountsUnlessTheBattleWasAbandoned) {
    for (bool abandoned : {true, false}) {
        g().mainMissionLosses = 1;
        g().battleAbandoned = abandoned;
        g().lastCrystalReward = 9;
        endBattleOn(6000, false);
        advanceCampaignDay();
        EXPECT_EQ(g().mainMissionLosses, abandoned ? 1 : 2) << abandoned;
        EXPECT_EQ(g().mainMissionIndex, 5);
        // A lost castle battle ends the day before the lands move.
        EXPECT_EQ(g().lastCrystalReward, 9);
        EXPECT_EQ(g().totalDays, abandoned ? 1 : 2);
    }
}

TEST_F(CampaignDayRulesTest, ShieldFallsOnceWhenTheObeliskCountIsReached) {
    keep().shieldObelisks = 3;
    g().numDestroyedObelisks = 1;
    g().battleMode = Level::kDestroyObelisk;
    const std::string kShield = "Their shield has fallen, the time to attack is now!";
    const bool kShown[] = {false, true, false};
    for (bool shown : kShown) {
        g().messageQueue.clear();
        endBattleOn(6019, true);
        advanceCampaignDay();
        EXPECT_EQ(queued(g().messageQueue, kShield), shown) << g().numDestroyedObelisks;
    }
    EXPECT_EQ(g().numDestroyedObelisks, 4);
    // A lost Obelisk battle counts nothing.
    endBattleOn(6019, false);
    advanceCampaignDay();
    EXPECT_EQ(g().numDestroyedObelisks, 4);
}

TEST_F(CampaignDayRulesTest, DayStopsEarlyForBattlesThatAreNotCampaignDays) {
    struct Case {
        const char* name;
        void (*set)(GameGlobals&);
    };
    const Case kCases[] = {
        {"side battle", [](GameGlobals& s) { s.isSideBattle = true; }},
        {"network", [](GameGlobals& s) { s.isNetworkBattle = true; }},
        {"arena", [](GameGlobals& s) { s.battleMode = 5; }},
        {"hidden land", [](GameGlobals& s) { findMapLand(6010)->isHidden = true; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        g().isSideBattle = g().isNetworkBattle = false;
        g().battleMode = 0;
        c.set(g());
        g().missionAdvancedToday = true;
        g().lastCrystalReward = 9;
        endBattleOn(6010, true);
        advanceCampaignDay();
        EXPECT_FALSE(g().missionAdvancedToday);
        EXPECT_EQ(g().totalDays, 0);
        EXPECT_EQ(g().lastCrystalReward, 9);
    }
}

TEST_F(CampaignDayRulesTest, BeforeTheFirstMissionNoLandChangesUnlessInTestMode) {
    for (bool testMode : {false, true}) {
        g().mainMissionIndex = 0;
        g().testNameMode = testMode;
        g().lastCrystalReward = 9;
        g().treasuresFoundToday = 2;
        endBattleOn(6010, true);
        advanceCampaignDay();
        // In test mode the day starts afresh and the outpost won pays its one crystal.
        EXPECT_EQ(g().lastCrystalReward, testMode ? 1 : 9) << testMode;
        EXPECT_EQ(g().treasuresFoundToday, testMode ? 0 : 2) << testMode;
    }
}

TEST_F(CampaignDayRulesTest, EveryLandRunsItsDayOnceTheCurrentOneToo) {
    for (int32_t id : {6010, 6019, 6026}) {
        land(id).daysHeld = 3;
        land(id).missionType = -1;
    }
    // A defence won on the current land.
    endBattleOn(6019, true);
    advanceCampaignDay();
    for (int32_t id : {6010, 6019, 6026}) EXPECT_EQ(land(id).daysHeld, 4) << id;
}

TEST_F(CampaignDayRulesTest, WaveUnlocksOnlyInsideTheRange) {
    struct Case {
        WaveUnlock at;
        int32_t unlocked;
        bool expected;
    };
    const Case kCases[] = {
        {{2, 3}, 0, true}, {{2, 0}, 0, false}, {{2, 4}, 0, false}, {{3, 3}, 0, false},
        {{-1, 3}, 0, false}, {{2, 3}, 1, false}, {{2, 3}, 2, false}, {{2.5f, 1}, 0, true},
    };
    for (const Case& c : kCases) {
        SVData& data = record(1000, SVData::RecordKind::kUnitOrHero, c.unlocked, -1);
        EXPECT_EQ(unlockAtWave(data, c.at, 2, 0, 3), c.expected) << c.at.level << " " << c.at.wave;
        EXPECT_EQ(data.unlocked, c.expected ? 1 : c.unlocked);
    }
}

// The battle's walk reads each record's own unlock level and wave.
TEST_F(CampaignDayRulesTest, BattleProgressUnlocksTheRecordsOfItsWaves) {
    SVData& third = record(1003, SVData::RecordKind::kUnitOrHero, 0, -1);
    third.unlockLevel = 2;
    third.unlockWave = 3;
    SVData& first = record(1004, SVData::RecordKind::kUnitOrHero, 0, -1);
    first.unlockLevel = 2;
    first.unlockWave = 0;
    updateDataUnlocks(2, 0, 3);
    EXPECT_EQ(third.unlocked, 1);
    EXPECT_EQ(first.unlocked, 0);
    EXPECT_EQ(g().unlockedDataIds, (std::vector<int32_t>{1003}));
}

TEST_F(CampaignDayRulesTest, CampaignCheckUnlocksAndRelocksByTheRequiredLand) {
    struct Case {
        int32_t kind;
        int32_t owner;
        int32_t unlocked;
        int32_t landDays;
        bool testMode;
        int32_t expected;
        const char* message;
    };
    const Case kCases[] = {
        {1, -1, 1, 0, false, 0, "Rec1000 is no longer available to use in battle!"},
        {5, 1, 1, 0, false, 0, "Rec1000 is no longer available to research in battle!"},
        {1, -1, 1, 0, true, 1, nullptr},
        {1, -1, 2, 0, false, 2, nullptr},
        {1, -1, 0, 2, false, 1, nullptr},
        {1, 3, 1, 0, false, 1, nullptr},  // another team's record
        {2, -1, 1, 0, false, 1, nullptr},  // a building is not walked
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.unlocked << " " << c.landDays << " " << c.testMode);
        g().relockMessages.clear();
        g().unlockedDataIds.clear();
        g().testNameMode = c.testMode;
        land(6010).daysHeld = c.landDays;
        SVData& data = record(1000, c.kind, c.unlocked, 6010);
        data.ownerTeam = c.owner;
        updateDataUnlocks(-1, 0, 0);
        EXPECT_EQ(data.unlocked, c.expected);
        EXPECT_EQ(g().relockMessages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        const bool newlyUnlocked = c.unlocked == 0 && c.expected == 1;
        EXPECT_EQ(g().unlockedDataIds, newlyUnlocked ? std::vector<int32_t>{1000} : std::vector<int32_t>{});
    }
}

TEST_F(CampaignDayRulesTest, MainMissionHoldsForTimerTutorialEndAndDelay) {
    struct Case {
        const char* name;
        int64_t timer;
        int stepOpen;
        int32_t mission;
        int32_t delay;
        bool expected;
    };
    const Case kCases[] = {
        {"timer 30 s ahead", kNow + 30, -1, 5, 0, true},
        {"step 4 open", 0, 4, 5, 0, true},
        {"mission 2, step 26 open", 0, 26, 2, 0, true},
        {"index 50", 0, -1, 50, 0, true},
        {"no level", 0, -1, 77, 0, true},
        {"delay 1", 0, -1, 5, 1, true},
        {"timer 90 s ahead", kNow + 90, -1, 5, 0, false},
        {"timer passed", kNow, -1, 5, 0, false},
        {"step 26 open at mission 5", 0, 26, 5, 0, false},
        {"none", 0, -1, 5, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (int step : {4, 19, 26, 27, 42}) profile_->tutorialFlags()[step] = step == c.stepOpen ? 0 : 1;
        g().mainMissionTimer = c.timer;
        g().mainMissionIndex = c.mission;
        g().mainMissionDelay = c.delay;
        EXPECT_EQ(isMainMissionOnHold(), c.expected);
    }
}

TEST_F(CampaignDayRulesTest, CastleAttackStartsWithTheMissionsModeAndSound) {
    MapPaneDouble pane;
    for (int32_t mode : {2, 0}) {
        SCOPED_TRACE(mode);
        g().notificationSounds.clear();
        g().messageQueue.clear();
        castle().underAttack = -1;
        findLevel(5)->missionType = mode;
        ASSERT_TRUE(tryStartCastleAttack());
        EXPECT_EQ(castle().newMission, 1);
        EXPECT_GE(castle().underAttack, 1);
        EXPECT_LE(castle().underAttack, 3);
        EXPECT_EQ(castle().missionType, mode);
        EXPECT_EQ(g().messageQueue, std::vector<std::string>{"A new wave of enemies is approaching your Castle!"});
        ASSERT_EQ(g().notificationSounds.size(), 1u);
        const std::string sound = *g().notificationSounds.begin();
        if (mode == 2) {
            EXPECT_EQ(sound, "Notifications - 02a.wav");
        } else {
            EXPECT_TRUE(sound == "Notifications - 01b.wav" || sound == "Notifications - 01c.wav") << sound;
        }
    }
    EXPECT_EQ(pane.refreshes, 2);
}

TEST_F(CampaignDayRulesTest, CastleAttackRefusedChangesNothing) {
    MapPaneDouble pane;
    struct Case {
        const char* name;
        int32_t underAttack;
        int32_t delay;
        int32_t mission;
    };
    const Case kCases[] = {{"already scheduled", 0, 0, 5},
                           {"on hold", -1, 1, 5},
                           {"no mission level", -1, 0, 77},
                           {"outposts short", -1, 0, 6}};
    // Mission 6 waits for more held outposts than there are.
    findLevel(6)->requiredOutposts = 40;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        castle().underAttack = c.underAttack;
        castle().missionType = -1;
        g().mainMissionDelay = c.delay;
        g().mainMissionIndex = c.mission;
        EXPECT_FALSE(tryStartCastleAttack());
        EXPECT_EQ(castle().underAttack, c.underAttack);
        EXPECT_EQ(castle().missionType, -1);
        EXPECT_EQ(castle().newMission, 0);
        EXPECT_TRUE(g().messageQueue.empty());
        EXPECT_TRUE(g().notificationSounds.empty());
    }
    EXPECT_EQ(pane.refreshes, 0);
    EXPECT_EQ(gameState().tryStartCastleAttack(), false);
}

TEST_F(CampaignDayRulesTest, CastleAttackIsDueOnlyWhenItArrivesOutsideTheEndlessDefence) {
    struct Case {
        int32_t underAttack;
        bool keepHeld;
        bool testMode;
        bool expected;
    };
    const Case kCases[] = {
        {0, false, false, true}, {2, false, false, false}, {-1, false, false, false},
        {0, true, false, false}, {0, false, true, false},
    };
    for (const Case& c : kCases) {
        castle().underAttack = c.underAttack;
        keep().daysHeld = c.keepHeld ? 1 : 0;
        g().testNameMode = c.testMode;
        EXPECT_EQ(isCastleAttackDue(), c.expected) << c.underAttack << " " << c.keepHeld << " " << c.testMode;
    }
}

TEST_F(CampaignDayRulesTest, LandBattleWaitingOnALand) {
    land(6010).missionType = -1;
    land(6019).missionType = 1;
    land(6026).mirrorsCastle = true;
    struct Case {
        const char* name;
        int32_t land;  // 0: the current one, none
        bool roundRunning;
        bool keepHeld;
        int32_t castleAttack;
        int32_t delay;
        bool expected;
    };
    const Case kCases[] = {
        {"none", 0, false, false, 0, 0, false},
        {"arena land", 6034, false, false, -1, 0, true},
        {"mirroring in a round", 6026, true, false, -1, 0, false},
        {"mirroring between rounds", 6026, false, false, -1, 0, true},
        {"outpost without a battle", 6010, false, false, -1, 0, false},
        {"outpost with a battle", 6019, false, false, -1, 0, true},
        {"castle, keep held", 6000, false, true, -1, 1, true},
        {"castle on hold", 6000, false, false, 0, 1, false},
        {"castle attack scheduled", 6000, false, false, 2, 0, true},
        {"castle, no attack", 6000, false, false, -1, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        g().battleRoundRunning = c.roundRunning;
        keep().daysHeld = c.keepHeld ? 1 : 0;
        castle().underAttack = c.castleAttack;
        g().mainMissionDelay = c.delay;
        EXPECT_EQ(hasLandBattle(c.land ? &land(c.land) : nullptr), c.expected);
    }
}

TEST_F(CampaignDayRulesTest, RestoreObelisksPutsThemBack) {
    EXPECT_FALSE(restoreObelisks());
    land(6019).missionType = 4;
    land(6026).missionType = 4;
    EXPECT_TRUE(restoreObelisks());
    EXPECT_EQ(land(6019).missionType, 1);
    EXPECT_EQ(land(6026).missionType, 1);
    g().numDestroyedObelisks = 2;
    EXPECT_TRUE(restoreObelisks());
    EXPECT_EQ(g().numDestroyedObelisks, 0);
}

TEST_F(CampaignDayRulesTest, ReturnsFromSideAndNetworkBattlesToTheMission) {
    auto* fake = new FakeGameNetwork;  // owned by the slot
    IGameNetwork::setInstance(fake);
    FakeGameNetwork& network = *fake;
    GameLevel::setCurrentLevel(300);
    setCurrentMapLand(6034);
    endSideBattle();
    leaveNetworkBattle();
    EXPECT_EQ(g().currentMapLand, &land(6034));
    EXPECT_TRUE(network.endMatchReasons().empty());

    g().isSideBattle = true;
    endSideBattle();
    EXPECT_EQ(GameLevel::currentLevelType(), 5);
    EXPECT_EQ(g().currentMapLand, &castle());
    EXPECT_FALSE(g().isSideBattle);
    EXPECT_TRUE(g().returnedFromSideBattle);

    GameLevel::setCurrentLevel(300);
    setCurrentMapLand(6034);
    g().isNetworkBattle = true;
    leaveNetworkBattle();
    EXPECT_EQ(GameLevel::currentLevelType(), 5);
    EXPECT_EQ(g().currentMapLand, &castle());
    EXPECT_FALSE(g().isNetworkBattle);
    EXPECT_TRUE(g().returnedFromNetworkBattle);
    EXPECT_EQ(network.endMatchReasons(), std::vector<int>{52});
    IGameNetwork::resetInstance();
}

TEST_F(CampaignDayRulesTest, SixtyDaysFromOneSeedRepeatAndLeaveTheBattleStreamAlone) {
    // Units and techniques, some held at the start, each waiting on an outpost.
    struct Rec {
        int32_t id, kind, unlocked, requiredLand;
    };
    const Rec kRecords[] = {{1001, 1, 0, 6003}, {1002, 1, 1, 6004}, {1003, 5, 0, 6012},
                            {1004, 5, 1, 6020}, {1005, 1, 1, 6033}, {1006, 5, 0, 6007}};
    std::vector<SVData*> records;
    for (const Rec& r : kRecords) records.push_back(&record(r.id, r.kind, r.unlocked, r.requiredLand));
    auto run = [&] {
        seedLocalRandom(11);
        g().mainMissionIndex = 5;
        g().totalDays = 0;
        g().messageQueue.clear();
        g().unlockedDataIds.clear();
        g().relockMessages.clear();
        g().storyMessages.clear();
        for (size_t i = 0; i < records.size(); ++i) records[i]->unlocked = kRecords[i].unlocked;
        for (int32_t id = 6000; id <= 6034; ++id) {
            MapLandData& each = land(id);
            each.reset();
            each.landKind = id == 6000 ? MapLandData::kCastle : id == 6001 ? MapLandData::kEnemyKeep : MapLandData::kOutpost;
            each.daysHeld = id % 3 == 0 ? 2 : 0;
        }
        std::vector<std::string> states;
        for (int day = 0; day < 60; ++day) {
            endBattleOn(6000 + day % 35, day % 2 == 0);
            advanceCampaignDay();
        }
        for (int32_t id = 6000; id <= 6034; ++id) states.push_back(land(id).serializeProperties());
        states.insert(states.end(), g().messageQueue.begin(), g().messageQueue.end());
        states.push_back(std::to_string(g().mainMissionIndex) + " " + std::to_string(g().totalDays));
        for (int32_t id : g().unlockedDataIds) states.push_back("unlocked " + std::to_string(id));
        states.insert(states.end(), g().relockMessages.begin(), g().relockMessages.end());
        states.insert(states.end(), g().storyMessages.begin(), g().storyMessages.end());
        for (const SVData* each : records) states.push_back(std::to_string(each->unlocked));
        return states;
    };
    const int32_t syncDraws = syncRandomDrawCount();
    const std::vector<std::string> first = run();
    // The walk had work to do both ways.
    EXPECT_FALSE(g().unlockedDataIds.empty());
    EXPECT_FALSE(g().relockMessages.empty());
    EXPECT_EQ(run(), first);
    EXPECT_EQ(syncRandomDrawCount(), syncDraws);
}

// Nothing to stand on: a day with no land and no level still runs every land's day.
TEST_F(CampaignDayRulesTest, DayWithoutACurrentLandOrLevelRunsEveryLand) {
    GameLevel::setCurrentLevel(-1);
    g().currentMapLand = nullptr;
    land(6010).daysHeld = 3;
    land(6010).missionType = -1;
    advanceCampaignDay();
    EXPECT_EQ(g().totalDays, 1);
    EXPECT_EQ(land(6010).daysHeld, 4);
}

TEST_F(CampaignDayRulesTest, CastleWinWithoutACurrentLevelStillMovesTheMission) {
    g().mainMissionLosses = 2;
    endBattleOn(6000, true);
    GameLevel::setCurrentLevel(-1);
    advanceCampaignDay();
    EXPECT_EQ(g().mainMissionIndex, 6);
    EXPECT_EQ(g().mainMissionLosses, 0);
    EXPECT_EQ(g().mainMissionTimer, kNow + 20);
}

TEST_F(CampaignDayRulesTest, ObeliskRulesWithoutTheirLands) {
    MapLandData& gone = keep();
    gone.shieldObelisks = 1;
    gone.daysHeld = 1;
    ASSERT_TRUE(isEnemyKeepCaptured());
    unregisterData(GameGlobals::kEnemyKeepLand);
    EXPECT_FALSE(isEnemyKeepCaptured());

    // No keep, no shield to fall: the Obelisk still counts.
    g().battleMode = Level::kDestroyObelisk;
    endBattleOn(6019, true);
    advanceCampaignDay();
    EXPECT_EQ(g().numDestroyedObelisks, 1);
    EXPECT_FALSE(queued(g().messageQueue, "Their shield has fallen, the time to attack is now!"));

    // The held Obelisk land is gone too: nothing razed, the quiet story.
    land(6026).daysHeld = 3;
    for (int32_t id : {6019, 6026, 6028}) unregisterData(id);
    g().storyMessages.clear();
    revealObelisks();
    EXPECT_EQ(g().storyMessages, std::vector<std::string>{kQuietObelisks});
}

TEST_F(CampaignDayRulesTest, WithoutTheCastleNoAttackStartsOrIsDue) {
    findLevel(6)->requiredOutposts = 40;
    findLevel(kFinalMission)->requiredOutposts = 40;
    struct Case {
        int32_t mission;
        int32_t expected;
    };
    const Case kCases[] = {{6, 40}, {kFinalMission, -1}, {77, -1}};
    for (const Case& c : kCases) {
        g().mainMissionIndex = c.mission;
        EXPECT_EQ(getMissionRequiredOutposts(), c.expected) << c.mission;
    }

    g().mainMissionIndex = 5;
    castle().underAttack = 0;
    ASSERT_TRUE(isCastleAttackDue());
    castle().underAttack = -1;
    unregisterData(GameGlobals::kPlayerCastleLand);
    EXPECT_FALSE(tryStartCastleAttack());
    EXPECT_TRUE(g().messageQueue.empty());
    EXPECT_FALSE(isCastleAttackDue());
}

// With no mission level to go back to, the battle's level stays current.
TEST_F(CampaignDayRulesTest, ReturnWithoutAMissionLevelKeepsTheLevel) {
    auto* fake = new FakeGameNetwork;  // owned by the slot
    IGameNetwork::setInstance(fake);
    struct Case {
        const char* name;
        bool network;
    };
    const Case kCases[] = {{"side", false}, {"network", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        g().mainMissionIndex = 77;
        GameLevel::setCurrentLevel(300);
        setCurrentMapLand(6034);
        if (c.network) {
            g().isNetworkBattle = true;
            leaveNetworkBattle();
            EXPECT_FALSE(g().isNetworkBattle);
            EXPECT_TRUE(g().returnedFromNetworkBattle);
        } else {
            g().isSideBattle = true;
            endSideBattle();
            EXPECT_FALSE(g().isSideBattle);
            EXPECT_TRUE(g().returnedFromSideBattle);
        }
        EXPECT_EQ(GameLevel::currentLevelType(), 300);
        EXPECT_EQ(g().currentMapLand, &castle());
    }
    EXPECT_EQ(fake->endMatchReasons(), std::vector<int>{52});
    IGameNetwork::resetInstance();
}

TEST_F(CampaignDayRulesTest, WalkPassesOverAMissingRecord) {
    SVData& waved = record(1003, SVData::RecordKind::kUnitOrHero, 0, -1);
    waved.unlockLevel = 2;
    waved.unlockWave = 3;
    SVData& relocked = record(1004, SVData::RecordKind::kUnitOrHero, 1, 6010);
    SVData& later = record(1010, SVData::RecordKind::kUnitOrHero, 0, 6019);
    land(6019).daysHeld = 1;
    auto& ordered = g().contentInOrder;
    const auto at = std::find_if(ordered.begin(), ordered.end(), [](const auto& e) { return e.first > 1009; });
    ordered.insert(at, {1009, nullptr});

    updateDataUnlocks(2, 0, 3);
    updateDataUnlocks(-1, 0, 0);
    EXPECT_EQ(waved.unlocked, 1);
    EXPECT_EQ(relocked.unlocked, 0);
    EXPECT_EQ(later.unlocked, 1);
    EXPECT_EQ(g().unlockedDataIds, (std::vector<int32_t>{1003, 1010}));
    EXPECT_EQ(g().relockMessages, std::vector<std::string>{"Rec1004 is no longer available to use in battle!"});
}

}  // namespace keld::test::campaign_days_cases
