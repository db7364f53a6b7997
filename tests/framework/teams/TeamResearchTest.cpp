// A side's research queue: each player's first entry counts down with the
// updates, a finished entry hands over on the next update, refusals take
// nothing, finished techs get their order in the group and the local side
// is told; and the queue's readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/currency/GameCurrency.h"
#include "framework/teams/GameTeam.h"
#include "support/FrameworkTestSupport.h"
#include "support/ServiceDoubles.h"
#include "support/TeamDoubles.h"

namespace keld {
namespace {

class TeamResearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameCurrency::resetModule();
        GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
        team = new GameTeam(0, false);  // the local side: 100 gold
        team->addPlayer(1);
        team->addPlayer(2);
    }
    void TearDown() override {
        team->destroy();
        GameCurrency::resetModule();
        deleteDeferredObjects();
    }
    test::TeamRecordDouble& tech(int32_t id) { return *static_cast<test::TeamRecordDouble*>(team->getTech(id)); }
    int64_t gold(int32_t player) { return team->getGold(player); }
    void step() {
        sim.frames(1);
        team->update();
    }

    test::SimStepper sim{30.0f};
    test::TeamGameDouble game;
    test::TeamGameScope scope{&game};
    test::RecordingTopLayer top;
    test::TopLayerScope topScope{&top};
    GameTeam* team = nullptr;
};

TEST_F(TeamResearchTest, EachPlayersFirstEntryCountsDownAndHandsOverNextUpdate) {
    ASSERT_TRUE(team->startResearch(3000, 1));
    ASSERT_TRUE(team->startResearch(3005, 2));
    ASSERT_TRUE(team->startResearch(3010, 1));
    EXPECT_EQ(gold(1), 80);
    EXPECT_EQ(gold(2), 90);
    step();
    EXPECT_LT(team->getResearchTimeLeft(3000), 20.0f);
    EXPECT_EQ(team->getResearchTimeLeft(3005), team->getResearchTimeLeft(3000)) << "together";
    EXPECT_EQ(team->getResearchTimeLeft(3010), 20.0f) << "waits";
    EXPECT_EQ(team->getResearchOf(1), team->getTech(3000));

    int updates = 1;
    while (team->getResearchTimeLeft(3000) >= 0.0f && updates < 700) {
        step();
        ++updates;
    }
    EXPECT_GE(updates, 599);
    EXPECT_LE(updates, 601);
    EXPECT_LT(team->getResearchTimeLeft(3005), 0.0f) << "both finish on one update";
    EXPECT_EQ(team->getResearchTimeLeft(3010), 20.0f) << "starts on the next update";
    EXPECT_EQ(tech(3000).calls, (std::vector<std::string>{"applyToSide 0"}));
    step();
    EXPECT_LT(team->getResearchTimeLeft(3010), 20.0f);

    // Nothing counts before the battle starts.
    game.started = false;
    const float left = team->getResearchTimeLeft(3010);
    step();
    EXPECT_EQ(team->getResearchTimeLeft(3010), left);
}

TEST_F(TeamResearchTest, InstantResearchAndRefusals) {
    tech(3001).setBuildTime(0.0f);
    EXPECT_TRUE(team->startResearch(3001, 1));
    EXPECT_EQ(team->countQueuedResearch(0, -1), 0);
    EXPECT_EQ(tech(3001).order(), 0);
    EXPECT_TRUE(top.calls.empty()) << "no notification for instant research";

    ASSERT_TRUE(team->startResearch(3002, 1));
    const int64_t before = gold(1);
    EXPECT_FALSE(team->startResearch(3002, 2)) << "queued already";
    EXPECT_FALSE(team->startResearch(3007, 1)) << "player 1's limit of 2 reached";
    EXPECT_FALSE(team->hasResearchRoom(3007, 1)) << "one finished, one queued";
    EXPECT_FALSE(team->startResearch(3003, 9)) << "no such player";
    GameCurrency::setAmount("gold", 5, 2);
    EXPECT_FALSE(team->canResearch(3003, 2));
    EXPECT_FALSE(team->startResearch(3003, 2)) << "unaffordable";
    EXPECT_EQ(gold(1), before);
    EXPECT_EQ(gold(2), 5);
    EXPECT_TRUE(team->canResearch(3003, -1)) << "the side itself pays nothing";

    EXPECT_FALSE(team->cancelResearch(3004, -1));
    EXPECT_TRUE(team->cancelResearch(3002, 1));
    EXPECT_EQ(gold(1), before) << "nothing refunded";
    EXPECT_EQ(team->getResearchTimeLeft(3002), -1.0f);

    tech(3004).unlocked = true;
    tech(3004).currentLevel = 1;
    EXPECT_FALSE(team->canResearch(3004, -1)) << "at its maximum level";
    EXPECT_FALSE(team->canResearch(2999, -1));
    EXPECT_FALSE(team->startResearch(2999, -1));
}

TEST_F(TeamResearchTest, FinishingCountsTheGroupAndTellsTheLocalSide) {
    EXPECT_EQ(team->getResearchTier(-1), 1);
    team->finishResearch(3002, 1);  // group 2
    team->finishResearch(3007, 1);  // group 2
    EXPECT_EQ(tech(3002).order(), 0);
    EXPECT_EQ(tech(3007).order(), 1);
    EXPECT_EQ(team->getPlayer(1)->researchTier, 2);
    EXPECT_EQ(team->getResearchTier(1), 3);
    EXPECT_EQ(top.calls, (std::vector<std::string>{"message Finished researching Tech 3002! 105 5.0",
                                                   "message Finished researching Tech 3007! 105 5.0"}));
    team->finishResearch(3003, -1);  // group 3
    EXPECT_EQ(team->getResearchTier(-1), 4);
    EXPECT_EQ(team->countResearch(2, -1, false), 2);

    // Another side finishes quietly.
    top.calls.clear();
    GameTeam* other = new GameTeam(1, true);
    other->finishResearch(3002, -1);
    EXPECT_TRUE(top.calls.empty());
    other->destroy();
}

TEST_F(TeamResearchTest, EntriesAndCountsReadFinishedThenQueued) {
    tech(3004).setBuildTime(0.0f);
    ASSERT_TRUE(team->startResearch(3004, 1));
    ASSERT_TRUE(team->startResearch(3002, 1));
    EXPECT_EQ(team->getResearchEntry(0, 1), team->getTech(3004));
    EXPECT_EQ(team->getResearchEntry(1, 1), team->getTech(3002));
    EXPECT_EQ(team->getResearchEntry(2, 1), nullptr);
    EXPECT_EQ(team->getResearchEntry(0, -1), team->getTech(3004)) << "order 0";
    EXPECT_EQ(team->getResearchEntry(1, -1), team->getTech(3002)) << "then the queue";
    EXPECT_EQ(team->countResearch(0, 1, true), 2);
    EXPECT_EQ(team->countResearch(4, -1, true), 1);
    EXPECT_EQ(team->countResearch(2, -1, true), 1);
    EXPECT_EQ(team->countQueuedResearch(2, 1), 1);
    EXPECT_TRUE(team->isResearching(1, 3002));
    EXPECT_TRUE(team->isResearchingGroup(1, 2));
    EXPECT_FALSE(team->isResearchingGroup(2, 2));

    struct Target : Object {};
    Target target;
    team->applyTechs(&target);
    EXPECT_EQ(tech(3024).calls, (std::vector<std::string>{"applyToTarget"}));
}

}  // namespace
}  // namespace keld
