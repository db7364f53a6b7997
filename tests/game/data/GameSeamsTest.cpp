// The game's service seams: defaults that answer with nothing, installing and
// restoring them.
#include <gtest/gtest.h>

#include "game/services/ICampaign.h"
#include "game/services/IGameState.h"
#include "game/services/IGameWindows.h"
#include "support/GameDoubles.h"
#include "support/GameWindowsDouble.h"

namespace keld {
namespace {

TEST(GameSeams, DefaultsAnswerWithNothingAndNullRestoresThem) {
    IGameState& fallback = gameState();
    EXPECT_EQ(fallback.getDataById(1000), nullptr);
    EXPECT_EQ(fallback.getTeam(1), nullptr);
    EXPECT_FALSE(fallback.isInBattle());
    EXPECT_FALSE(fallback.freePurchaseSwitch());
    EXPECT_EQ(fallback.profileInt("difficulty"), 0);
    EXPECT_TRUE(fallback.heroList().empty());
    EXPECT_EQ(fallback.getExperienceForLevel(3, 1), 0);
    ICampaign& noCampaign = campaign();
    EXPECT_EQ(noCampaign.createHeroAchievement(1000, nullptr), nullptr);
    EXPECT_EQ(noCampaign.landDaysHeld(6001), 0);
    EXPECT_FALSE(noCampaign.isEndlessDefence());
    {
        test::TestGameState state;
        test::TestCampaign campaignDouble;
        EXPECT_EQ(&gameState(), &state);
        EXPECT_EQ(&campaign(), &campaignDouble);
        EXPECT_EQ(gameState().getExperienceForLevel(3, 1), 600);
        EXPECT_EQ(gameState().getExperienceForLevel(3, 2), 1200);
        EXPECT_EQ(gameState().getExperienceForLevel(0, 1), 0);
        EXPECT_EQ(gameState().getExperienceForLevel(2147483647, 2), INT64_MAX);
        EXPECT_EQ(gameState().getRaceName(101), "Goblin");
        EXPECT_EQ(gameState().getHeroClassName(9), "Hero");
        EXPECT_EQ(gameState().getStatModificationText("armorStat", 0, true, 0.4f), "+1 armorStat");
        EXPECT_EQ(gameState().getStatModificationText("criticalChance", 0, true, 0.25f), "+25% criticalChance");
        EXPECT_EQ(gameState().getStatModificationText("hpStat", 1, true, 1.5f), "+50% hpStat");
        EXPECT_EQ(gameState().getStatModificationText("blockTimeStat", 0, true, -0.5f), "-0.5s blockTimeStat");
        EXPECT_EQ(gameState().getStatModificationText("techDiscount", 0, true, 0.1f), "-10% techDiscount");
        for (int i = 0; i < 50; ++i) {
            const int32_t id = campaign().pickRandomPerkId(0, 1, 3);
            EXPECT_TRUE(id != 3 && id != 9 && id != 15 && id != 11 && id != 24 && id >= 0 && id <= 25) << id;
        }
    }
    EXPECT_EQ(&gameState(), &fallback);
    EXPECT_EQ(&campaign(), &noCampaign);

    IGameWindows& noWindows = gameWindows();
    noWindows.installWindowTransitions();
    {
        test::RecordingGameWindows windows;
        EXPECT_EQ(&gameWindows(), &windows);
        gameWindows().installWindowTransitions();
        EXPECT_EQ(windows.transitionsInstalled, 1);
    }
    EXPECT_EQ(&gameWindows(), &noWindows);
}

}  // namespace
}  // namespace keld
