// The campaign's services on the records' seam: which achievements it makes,
// the level it reports as being played, the selected hero's counts, and
// perks drawn on the stream their use needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/core/math/Random.h"
#include "framework/levels/GameLevel.h"
#include "game/campaign/achievements/Achievement.h"
#include "game/campaign/world/CampaignServices.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/heroes/HeroData.h"
#include "game/services/ICampaign.h"
#include "game/services/IPerk.h"
#include "tests/support/GameDoubles.h"

namespace keld::test::campaign_services_cases {

class CampaignServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        installCampaignServices();
        createLevels();
    }
    void TearDown() override {
        hero.reset();
        destroyLevels();
        setCampaign(nullptr);
        deleteDeferredObjects();
    }
    TestGameState state;
    std::unique_ptr<HeroData> hero;
};

TEST_F(CampaignServicesTest, HeroesGetTheTwentyOneAchievements) {
    hero = std::make_unique<HeroData>(0, false);
    ASSERT_EQ(hero->achievements.size(), 21u);
    EXPECT_EQ(hero->achievements.begin()->first, 1000);
    EXPECT_EQ(hero->achievements.rbegin()->first, 1020);
    EXPECT_NE(dynamic_cast<Achievement*>(hero->achievements.at(1009)), nullptr);
    for (int32_t outside : {999, 1021}) {
        EXPECT_EQ(campaign().createHeroAchievement(outside, hero.get()), nullptr) << outside;
    }
}

TEST_F(CampaignServicesTest, CountsReachTheSelectedHero) {
    hero = std::make_unique<HeroData>(0, false);
    hero->name = "Bram";
    state.selectedHero = hero.get();
    auto* kills = dynamic_cast<Achievement*>(hero->achievements.at(1009));
    ASSERT_NE(kills, nullptr);
    campaign().addHeroAchievementProgress(1009, 999.0f);
    EXPECT_TRUE(state.globalMessages.empty());
    campaign().addHeroAchievementProgress(1009, 1.0f);
    EXPECT_EQ(state.globalMessages,
              std::vector<std::string>{"Bram has completed an achievement! Talk to the Scribe to collect the reward!"});

    // The endless survival counts frame time, fractions kept.
    auto* endless = dynamic_cast<Achievement*>(hero->achievements.at(1017));
    campaign().addHeroAchievementCount(1017, false, 0.25f);
    EXPECT_FLOAT_EQ(endless->streak, 0.25f);
    campaign().resetHeroAchievementStreak(1017);
    EXPECT_FLOAT_EQ(endless->streak, 0.0f);
}

TEST_F(CampaignServicesTest, TheLevelBeingPlayedAndTheEndlessMission) {
    GameLevel::setCurrentLevel(11);  // a night wave
    const CurrentLevel* night = campaign().getCurrentLevel();
    ASSERT_NE(night, nullptr);
    EXPECT_TRUE(night->dark);
    EXPECT_EQ(night->missDistance0, 0.0f);
    GameLevel::setCurrentLevel(0);
    EXPECT_FALSE(campaign().getCurrentLevel()->dark);
    GameLevel::setCurrentLevel(-1);
    EXPECT_EQ(campaign().getCurrentLevel(), nullptr);

    state.missionLevel = 400;
    EXPECT_TRUE(campaign().isEndlessDefence());
    state.missionLevel = 49;
    EXPECT_FALSE(campaign().isEndlessDefence());
    state.missionLevel = 12345;  // no such level
    EXPECT_FALSE(campaign().isEndlessDefence());
}

TEST_F(CampaignServicesTest, RunesDrawOnTheBattlesStreamAndItemsOnTheLocalOne) {
    const int32_t sync = syncRandomDrawCount(), local = localRandomDrawCount();
    std::unique_ptr<IPerk> rune(campaign().createRunePerk(22, 3));
    ASSERT_NE(rune, nullptr);
    EXPECT_EQ(rune->perkId(), 22);
    EXPECT_GT(syncRandomDrawCount(), sync);
    EXPECT_EQ(localRandomDrawCount(), local);

    const int32_t syncAfter = syncRandomDrawCount();
    std::unique_ptr<IPerk> item(campaign().createPerk(22, 3, 0.0f));
    EXPECT_EQ(syncRandomDrawCount(), syncAfter);
    EXPECT_GT(localRandomDrawCount(), local);
    EXPECT_EQ(campaign().perkIdPool().size(), 26u);
}

TEST_F(CampaignServicesTest, PeopleSpeakTheirLines) {
    state.profile["mainMissionIndex"] = 2;
    EXPECT_EQ(campaign().pickSpokenLine(5024),
              "The sun is setting but no one can sleep... how are we supposed to sleep with those things at our "
              "doorstep!?");
}

}  // namespace keld::test::campaign_services_cases
