// The game's service seams: defaults that answer with nothing, installing and
// restoring them.
#include <gtest/gtest.h>

#include "game/services/IBattleHud.h"
#include "game/services/IBattleState.h"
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
    EXPECT_TRUE(fallback.teamNumbers().empty());
    EXPECT_EQ(fallback.spawningPlayer(), 0);
    fallback.registerTeamContribution(nullptr);
    EXPECT_FALSE(fallback.isInBattle());
    EXPECT_FALSE(fallback.freePurchaseSwitch());
    EXPECT_EQ(fallback.profileInt("difficulty"), 0);
    EXPECT_TRUE(fallback.heroList().empty());
    EXPECT_EQ(fallback.getExperienceForLevel(3, 1), 0);
    // Damage intake's settings: no New Game+ team, nothing to withdraw.
    EXPECT_EQ(fallback.battleMode(), 0);
    EXPECT_FALSE(fallback.isNetworkBattle());
    EXPECT_EQ(fallback.newGamePlusCount(), 0);
    EXPECT_FALSE(fallback.isNewGamePlusBuffActive());
    EXPECT_EQ(fallback.newGamePlusBuffTeam(), IGameState::kNoBuffTeam);
    fallback.withdrawTeamContribution(nullptr);
    // Spawn points: no player's shared hero list, no hero made.
    EXPECT_EQ(fallback.playerHeroRecord(1, 0), nullptr);
    EXPECT_EQ(fallback.createHeroModel(nullptr, true, true), nullptr);
    battleState().addDeadEnemy();
    EXPECT_EQ(battleState().deadEnemyCount(), 0);
    battleHud().showTutorialHint(9, nullptr);
    battleHud().setResearchButtonGreen(true);
    EXPECT_FALSE(battleHud().isResearchButtonGreen());
    campaign().addHeroAchievementCount(1014, false, 1);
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

// Outside a battle no frame is the second's tick, no fly-by sound is due and
// no point lies behind a wall; no HUD makes no labels.
TEST(GameSeams, BattleStateAndHudDefaultsAnswerWithNothing) {
    Game3DModel hero;
    IBattleState& noBattle = battleState();
    EXPECT_EQ(noBattle.secondTick(), -1);
    EXPECT_EQ(noBattle.findHeroOfPlayer(1), nullptr);
    EXPECT_EQ(noBattle.flyByBudget(), 0.0f);
    noBattle.spendFlyByBudget(0.5f);
    EXPECT_EQ(noBattle.flyByBudget(), 0.0f);
    EXPECT_FALSE(noBattle.hasTeamCastle(1));
    EXPECT_EQ(noBattle.getBehindWallTeam(&hero, 1, 400.0f), 0);
    EXPECT_EQ(noBattle.getBehindWallTeamAt(0.0f, 0.0f, 0.0f, 0.0f), 0);
    IBattleHud& noHud = battleHud();
    EXPECT_EQ(noHud.makeScreenLabel(&hero, ScreenLabelKind::Player, "Aldric", 40.0f), nullptr);
    EXPECT_EQ(noHud.makeWorldLabel(&hero, "enemyLabel", 50.0f, 1400.0f, 1600.0f), nullptr);
    EXPECT_EQ(noHud.makeHealthBar(&hero, -1, "", true, 20.0f, 2.0f, 1.0f), nullptr);
    {
        test::RecordingBattleState state;
        test::RecordingBattleHud hud;
        EXPECT_EQ(&battleState(), &state);
        EXPECT_EQ(&battleHud(), &hud);
        state.heroes[2].reset(&hero);
        EXPECT_EQ(battleState().findHeroOfPlayer(2), &hero);
        WorldLabel* label = battleHud().makeWorldLabel(&hero, "enemyLabel", 50.0f, 1400.0f, 1600.0f);
        ASSERT_NE(label, nullptr);
        label->setText("45");
        label->release();
        EXPECT_EQ(hud.labels[0]->calls, (std::vector<std::string>{"setText 45", "release"}));
    }
    EXPECT_EQ(&battleState(), &noBattle);
    EXPECT_EQ(&battleHud(), &noHud);
}

}  // namespace
}  // namespace keld
