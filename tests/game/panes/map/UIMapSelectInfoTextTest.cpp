// The map panel's text and Travel rules over registered lands and the level
// registry: the keep's shield, the status lines, the difficulty cap, the
// mission and conditions tables with values out of range, the rewards, the
// levels a Travel plays, the castle-defence refusal and the synchronised
// stream left as it was.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "framework/levels/GameLevel.h"
#include "game/app/state/GameGlobals.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/panes/map/LandInfoText.h"
#include "tests/support/FrameworkTestSupport.h"
#include "tests/support/GameDoubles.h"

namespace keld::test::map_info_text_cases {

class MapInfoTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { createLevels(); }
    static void TearDownTestSuite() {
        destroyLevels();
        GameLevel::setCurrentLevel(-1);
        deleteDeferredObjects();
    }

    MapInfoTextTest() {
        resetGameGlobals();
        seedLocalRandom(5);
        for (int32_t id : {6000, 6001, 6002, 6003}) land(id);
        g().mainMissionIndex = 3;
        state_.missionLevel = 3;
        // The castle at peace unless a case says otherwise.
        castle().underAttack = -1;
        keepLevel().battleStrength = 0;
        keepLevel().missionType = Level::kSiege;
        keepLevel().conditions = 2;
    }
    ~MapInfoTextTest() override {
        resetGameGlobals();
        for (Object* object : made_) object->destroy();
        deleteDeferredObjects();
    }

    static GameGlobals& g() { return gameGlobals(); }
    static Level& keepLevel() { return *findLevel(Level::kEnemyKeep); }
    MapLandData& land(int32_t id) {
        if (auto it = state_.registry.find(id); it != state_.registry.end()) return *static_cast<MapLandData*>(it->second);
        auto* data = new MapLandData(id);
        made_.push_back(data);
        state_.registry[id] = data;
        return *data;
    }
    MapLandData& castle() { return land(6000); }
    MapLandData& keep() { return land(6001); }
    std::string text(MapLandData& of) {
        buildLandInfoText(of, info_);
        return info_.text;
    }

    TestGameState state_;
    LandInfoText info_;
    std::vector<Object*> made_;
};

// The land owns its rewards.
void clearRewards(MapLandData& land) {
    for (MapReward* reward : land.rewards) reward->destroy();
    land.rewards.clear();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(MapInfoTextTest, TheKeepIsShieldedUntilThreeObelisksFall) {
    clearRewards(keep());
    keep().addReward(MapReward::kCrystalsEveryBattles, 1, 50.0f, 0.0f);
    const std::string reward = "Ownership Reward: " + keep().rewards.back()->text + "\n";
    g().numDestroyedObelisks = 2;
    EXPECT_EQ(text(keep()), "Protected by ghastly dark magic, the castle cannot be approached...\n\n" + reward);
    EXPECT_TRUE(info_.status.empty());
    EXPECT_FALSE(isTravelOpen(keep()));

    g().numDestroyedObelisks = 3;
    const std::string open = text(keep());
    EXPECT_EQ(open.rfind(keep().description + "\n\nStatus: Enemy Territory\n", 0), 0u) << open;
    EXPECT_TRUE(contains(open, reward));
    EXPECT_TRUE(isTravelOpen(keep()));
}

TEST_F(MapInfoTextTest, StatusLinesByAttackAndHolding) {
    struct Case {
        int32_t land;
        int32_t daysHeld;
        int32_t underAttack;
        const char* status;
        bool coloured;
    };
    const Case cases[] = {
        {6002, 3, 1, "Status: Under Attack (1 Day to Defend)\n", true},
        {6002, 3, 0, "Status: Under Attack (0 Days to Defend)\n", true},
        {6002, 0, -1, "Status: Enemy Territory\n", false},
        {6002, 2, -1, "Status: Allied Territory\n", false},
        {6000, 0, -1, "Status: Allied Territory\n", false},
        {6002, 1, INT_MAX, "Status: Under Attack (2147483647 Days to Defend)\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        MapLandData& l = land(c.land);
        l.daysHeld = c.daysHeld;
        l.underAttack = c.underAttack;
        const std::string all = text(l);
        EXPECT_EQ(info_.status, c.status);
        EXPECT_EQ(info_.statusUnderAttack, c.coloured);
        EXPECT_TRUE(contains(all, c.status));
    }
}

TEST_F(MapInfoTextTest, DifficultyIsCappedByNewGamePlus) {
    struct Case {
        int32_t newGamePlus;
        int32_t strength;
        const char* line;
    };
    // 0 is "none": the keep's difficulty is the cap then.
    const Case cases[] = {{0, 12, "Difficulty: 12/20\n"}, {0, 35, "Difficulty: 20/20\n"},
                          {2, 35, "Difficulty: 30/30\n"}, {2, 0, "Difficulty: 30/30\n"},
                          {1, 7, "Difficulty: 7/25\n"}};
    g().numDestroyedObelisks = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        g().newGamePlusCount = c.newGamePlus;
        keepLevel().battleStrength = c.strength;
        EXPECT_TRUE(contains(text(keep()), c.line)) << info_.text;
    }
}

TEST_F(MapInfoTextTest, MissionAndConditionLinesSkipValuesOutOfTheTables) {
    struct Case {
        int32_t mission;
        int32_t conditions;
        const char* missionLine;  // null: no "Mission Type: " line
        const char* conditionsLine;
    };
    const Case cases[] = {
        {1, 2, "Mission Type: Siege\n", "Conditions: Night\n"},
        {4, 5, "Mission Type: Destroy the Obelisk\n", "Conditions: Storms\n"},
        {0, 0, "Mission Type: Defend\n", "Conditions: Clear\n"},
        {5, 6, nullptr, nullptr},
        {-7, -1, nullptr, nullptr},
        {INT_MAX, INT_MIN, nullptr, nullptr},
    };
    g().numDestroyedObelisks = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mission) + " " + std::to_string(c.conditions));
        keepLevel().missionType = c.mission;
        keepLevel().conditions = c.conditions;
        const std::string all = text(keep());
        EXPECT_EQ(contains(all, "Mission Type: "), c.missionLine != nullptr) << all;
        if (c.missionLine) EXPECT_TRUE(contains(all, c.missionLine)) << all;
        EXPECT_EQ(contains(all, "Conditions: "), c.conditionsLine != nullptr) << all;
        if (c.conditionsLine) EXPECT_TRUE(contains(all, c.conditionsLine)) << all;
        EXPECT_TRUE(contains(all, "Difficulty: "));
    }
    // No mission: none of the three lines.
    keepLevel().missionType = Level::kNoMission;
    EXPECT_FALSE(contains(text(keep()), "Difficulty: "));
}

TEST_F(MapInfoTextTest, RewardsNameTheirOutpostLevelAboveOne) {
    MapLandData& outpost = land(6003);
    clearRewards(outpost);
    outpost.addReward(MapReward::kCrystalsEveryBattles, 1, 20.0f, 0.0f);
    outpost.addReward(MapReward::kCrystalsOnDefence, 3, 40.0f, 0.0f);
    const std::string first = outpost.rewards[0]->text, second = outpost.rewards[1]->text;
    const std::string all = text(outpost);
    EXPECT_EQ(info_.rewards,
              "Ownership Reward: " + first + "\nOwnership Reward (L.3 Outpost): " + second + "\n");
    // After a blank line, at the end.
    EXPECT_EQ(all.substr(all.size() - info_.rewards.size() - 1), "\n" + info_.rewards);
    clearRewards(outpost);
    text(outpost);
    EXPECT_TRUE(info_.rewards.empty());
}

TEST_F(MapInfoTextTest, TravelIsClosedOnTheCurrentLandOutsideTestNameMode) {
    MapLandData& outpost = land(6003);
    EXPECT_TRUE(isTravelOpen(outpost));
    state_.currentLand = &outpost;
    EXPECT_FALSE(isTravelOpen(outpost));
    g().testNameMode = true;
    EXPECT_TRUE(isTravelOpen(outpost));
}

TEST_F(MapInfoTextTest, TravelLevels) {
    EXPECT_EQ(travelLevelOf(land(6003)), Level::kLandBattle);
    EXPECT_EQ(travelLevelOf(keep()), Level::kEnemyKeep);
    EXPECT_EQ(travelLevelOf(castle()), 3);
    // A mission index that names no level: the castle has nowhere to go.
    g().mainMissionIndex = 77;
    EXPECT_EQ(travelLevelOf(castle()), -1);
}

TEST_F(MapInfoTextTest, CastleAttackDueRefusesAllButHeldLandsAtPeace) {
    struct Case {
        int32_t daysHeld;
        int32_t underAttack;
        bool refused;
    };
    const Case cases[] = {{0, -1, true}, {2, -1, false}, {2, 3, true}, {2, 0, true}, {0, 1, true}};
    MapLandData& outpost = land(6002);
    state_.castleAttackDue = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.daysHeld) + " " + std::to_string(c.underAttack));
        outpost.daysHeld = c.daysHeld;
        outpost.underAttack = c.underAttack;
        EXPECT_EQ(isTravelRefused(outpost), c.refused);
    }
    // Not due (the game state weighs the castle's countdown, the endless
    // defence and test-name mode): nothing is refused, whatever the castle says.
    state_.castleAttackDue = false;
    castle().underAttack = 0;
    outpost.daysHeld = 0;
    EXPECT_FALSE(isTravelRefused(outpost));
}

TEST_F(MapInfoTextTest, AnOutpostsTextLeavesTheSynchronisedStreamAsItWas) {
    SyncDraws draws(99);
    randomInt(0, 100);
    randomInt(0, 100);
    const int32_t count = draws.count();
    MapLandData& outpost = land(6003);
    outpost.missionType = Level::kSiege;
    const std::string all = text(outpost);
    EXPECT_TRUE(contains(all, "Mission Type: Siege\nDifficulty: ")) << all;
    EXPECT_EQ(draws.count(), count);
    EXPECT_EQ(getRandomSeed(), 99);
    // The next draw is the one an untouched stream gives.
    const int32_t next = randomInt(0, 1000000);
    seedRandom(99);
    randomInt(0, 100);
    randomInt(0, 100);
    EXPECT_EQ(randomInt(0, 1000000), next);
    // The same land reads the same conditions each time.
    EXPECT_EQ(text(outpost), all);
}

}  // namespace keld::test::map_info_text_cases
