// The scripted battle of heroes, units and buildings in one process: it
// sets up both sides, spawns its waves, runs the game's actions and chat,
// and run twice from the same seed (the game's effects recorded once, left
// silent once) keeps the same checksum after every turn and the same records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/actions/ActionController.h"
#include "game/buildings/Building.h"
#include "support/CombatBattle.h"

namespace keld {
namespace {

using test::CombatBattle;

constexpr int kCombatBattleTurns = 200;

struct CombatBattleRun {
    std::vector<int32_t> checksums;
    std::vector<std::string> lines;
    std::vector<std::string> snapshots;
    std::vector<std::string> chat;
    int64_t standing1 = 0, standing2 = 0;
    int32_t effectsCalls = 0;
};

CombatBattleRun runCombatBattle(CombatBattle& b, bool recordEffects) {
    CombatBattle::Setup setup;
    setup.perTeam = 6;
    setup.turns = kCombatBattleTurns;
    setup.recordEffects = recordEffects;
    b.effects.calls.clear();
    b.begin(setup);
    b.step(kCombatBattleTurns);
    CombatBattleRun run;
    run.checksums = b.checksums();
    run.lines = b.lines();
    run.snapshots = b.snapshots;
    run.chat = b.chatShown();
    run.standing1 = test::FighterHarness::standing(1);
    run.standing2 = test::FighterHarness::standing(2);
    run.effectsCalls = int32_t(b.effects.calls.size());
    return run;
}

TEST(CombatBattle, SetsUpBothSidesWithHeroesBuildingsAndTheirWaves) {
    CombatBattle b;
    CombatBattle::Setup setup;
    setup.perTeam = 4;
    setup.turns = 30;
    b.begin(setup);
    // Each side: its heart, its player's hero, its first wave; team 1 also
    // the wall (three sections), the two towers; team 2 its AI hero.
    EXPECT_EQ(test::FighterHarness::standing(1), 1 + 1 + 4 + 3 + 2);
    EXPECT_EQ(test::FighterHarness::standing(2), 1 + 1 + 4 + 1);
    ASSERT_NE(b.playerHero(1), nullptr);
    ASSERT_NE(b.playerHero(2), nullptr);
    EXPECT_EQ(b.world().controlledCharacter(), b.playerHero(1));
    EXPECT_EQ(b.playerHero(2)->playerNumber, 2);
    // The waves' kinds carry their AI.
    int withAi = 0;
    for (Game3DModel* f : test::FighterHarness::liveFighters()) {
        auto* m = dynamic_cast<SVModel*>(f);
        if (m && test::combatBattleKind(m->typeId)) withAi += m->hasAI(test::combatBattleKind(m->typeId)->ai);
    }
    EXPECT_EQ(withAi, 8);
    b.step(30);
    EXPECT_EQ(b.checksums().size(), 30u);
    EXPECT_FALSE(b.decided());
}

TEST(CombatBattle, ABuildOfAPlayersSideSpawnsAtItsPointAndAnotherSidesIsRefused) {
    CombatBattle b;
    CombatBattle::Setup setup;
    setup.perTeam = 2;
    setup.turns = 100;
    setup.scripted = false;
    b.begin(setup);
    b.step(2);
    const int64_t before1 = test::FighterHarness::standing(1), before2 = test::FighterHarness::standing(2);
    b.script("3 1 209 1 1 1003\n"   // player 1 builds for its own side
             "3 2 209 2 1 1003\n"   // player 2 for the other side: refused
             "4 2 200 2 2 1004\n"   // player 2's flagged build
             "5 1 209 1 1 150\n");  // a kind the battle does not make
    b.step(4);
    EXPECT_EQ(test::FighterHarness::standing(1), before1 + 1);
    EXPECT_EQ(test::FighterHarness::standing(2), before2 + 1);
    EXPECT_EQ(b.teamGame.builds, 3);
    const std::vector<std::string>& lines = b.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "player 1 action: build unit 1003 for team 1"), lines.end());
    EXPECT_EQ(std::count(b.hud.paneCalls.begin(), b.hud.paneCalls.end(), "quickBuildToFront 1"), 1);
}

// The battle is decided by the first heart to fall, for the side whose
// heart still stands; a fallen wall decides nothing.
TEST(CombatBattle, TheFirstHeartToFallDecidesTheBattleForTheOtherSide) {
    for (const int32_t fallen : {1, 2}) {
        SCOPED_TRACE(fallen);
        CombatBattle b;
        CombatBattle::Setup setup;
        setup.perTeam = 2;
        setup.turns = 20;
        setup.scripted = false;
        b.begin(setup);
        b.step(2);
        for (Game3DModel* f : test::FighterHarness::liveFighters()) {
            if (f->typeId == Building::kWall && f->team == 1) {
                f->die();
                break;
            }
        }
        b.step(1);
        EXPECT_FALSE(b.decided());
        EXPECT_EQ(b.winner(), 0);
        ASSERT_NE(b.heart(fallen), nullptr);
        b.heart(fallen)->die();
        b.step(1);
        EXPECT_TRUE(b.decided());
        EXPECT_EQ(b.winner(), 3 - fallen);
    }
}

// A heart is struck only by those who come to it: a sword's reach to it
// (the sword, its radius and the striker's) stays off the other side's
// ground, off the castle's wall and towers, and within the field.
TEST(CombatBattle, EachHeartsReachStaysOnItsOwnSideOfTheWall) {
    CombatBattle b;
    CombatBattle::Setup setup;
    setup.perTeam = 0;
    setup.turns = 1;
    setup.scripted = false;
    b.begin(setup);
    constexpr float kSword = 40.0f, kWallInside = -80.0f, kWallOutside = -100.0f;
    const auto reach = [](const Building* h) { return h->radius + kSword + SkirmishLayout::kUnitRadius; };
    const Building* one = b.heart(1);
    const Building* two = b.heart(2);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Team 1's keep inside the wall, out of reach of the ground before it;
    // team 2's out of reach of the castle's inside.
    EXPECT_GT(one->z - reach(one), kWallOutside);
    EXPECT_LT(two->z + reach(two), kWallInside + 10.0f);
    EXPECT_LE(std::fabs(one->x) + one->radius, CombatBattle::kField);
    for (Game3DModel* f : test::FighterHarness::liveFighters()) {
        if (f == one || f == two || !dynamic_cast<Building*>(f)) continue;
        SCOPED_TRACE(f->typeId);
        for (const Building* h : {one, two}) {
            EXPECT_GT(std::hypot(f->x - h->x, f->z - h->z), h->radius + 20.0f) << "a keep over a building";
        }
    }
}

TEST(CombatBattle, TwiceInOneProcessWithEffectsRecordedOrSilentKeepsTheSameTurns) {
    CombatBattle b;
    const CombatBattleRun recorded = runCombatBattle(b, true);
    const CombatBattleRun silent = runCombatBattle(b, false);
    ASSERT_EQ(recorded.checksums.size(), size_t(kCombatBattleTurns));
    EXPECT_EQ(recorded.checksums, silent.checksums);
    EXPECT_TRUE(recorded.lines == silent.lines) << "the trace";
    ASSERT_EQ(recorded.snapshots.size(), 3u);
    EXPECT_TRUE(recorded.snapshots == silent.snapshots);
    EXPECT_NE(recorded.snapshots[0], recorded.snapshots[2]);
    EXPECT_EQ(recorded.standing1, silent.standing1);
    EXPECT_EQ(recorded.standing2, silent.standing2);
    // The effects were asked for only where recorded; the battle fought.
    EXPECT_GT(recorded.effectsCalls, 0);
    EXPECT_EQ(silent.effectsCalls, 0);
    // Chat every 97 turns, both players alone here: "You: " for player 1's.
    EXPECT_EQ(recorded.chat.size(), size_t(kCombatBattleTurns / CombatBattle::kChatEvery));
    EXPECT_EQ(recorded.chat, silent.chat);
}

}  // namespace
}  // namespace keld
