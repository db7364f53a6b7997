// The headless battle alone: the world, the player characters and the
// script; the same battle again from a reset, once with the recording
// effects and once with the default ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/particles/ParticleRecords.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/progress/ProgressBar.h"
#include "support/FighterEffectsDouble.h"
#include "support/HeadlessBattle.h"

namespace keld {
namespace {

using test::HeadlessBattle;

TEST(HeadlessBattle, BothTeamsStandInTheBattleWorldWithOnePlayerCharacterEach) {
    HeadlessBattle b;
    b.begin({4, 100});
    Game3DEnvironment& world = b.world();
    EXPECT_EQ(Game3DEnvironment::current(), &world);
    EXPECT_EQ(b.app().sceneLayer3D(), &world);
    // Fighters numbered from 100, team by team; each team's first is its
    // player's character.
    EXPECT_EQ(b.playerUnit(1), 100);
    EXPECT_EQ(b.playerUnit(2), 104);
    ASSERT_EQ(world.playerCharacters.size(), 2u);
    EXPECT_EQ(world.playerCharacters.at(100)->playerNumber, 1);
    EXPECT_EQ(world.playerCharacters.at(104)->playerNumber, 2);
    EXPECT_EQ(world.controlledCharacter(), world.playerCharacters.at(100));
    // A revive marker (itself a model) stands by each of the two player characters.
    EXPECT_EQ(world.reviveMarkers.size(), 2u);
    EXPECT_EQ(test::FighterHarness::liveFighters().size(), 8u + world.reviveMarkers.size());
    // The player characters carry every weapon kind; the others one each.
    Game3DModel* player = world.playerCharacters.at(100);
    for (int32_t id : {HeadlessBattle::kBlade, HeadlessBattle::kBow, HeadlessBattle::kLob, HeadlessBattle::kChain}) {
        EXPECT_NE(player->findWeaponById(id, false), nullptr) << id;
    }
    EXPECT_EQ(world.groundModel(), world.worldModel);
}

TEST(HeadlessBattle, TheScriptActsEveryThreeToSevenTurnsWithEveryKindOfAction) {
    const int32_t players[2] = {100, 110};
    const std::string script = HeadlessBattle::makeScript(7, 600, players);
    EXPECT_EQ(script, HeadlessBattle::makeScript(7, 600, players));
    EXPECT_NE(script, HeadlessBattle::makeScript(8, 600, players));
    std::istringstream in(script);
    std::set<int> ids, actors;
    int previous = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        int turn = 0, player = 0, id = 0, unit = 0;
        ASSERT_TRUE(fields >> turn >> player >> id >> unit) << line;
        EXPECT_GE(turn - previous, 3) << line;
        EXPECT_LE(turn - previous, 7) << line;
        EXPECT_LE(turn, 600);
        EXPECT_EQ(unit, players[player - 1]) << line;
        previous = turn;
        ids.insert(id);
        actors.insert(player);
    }
    EXPECT_EQ(ids, (std::set<int>{100, 105, 108, 109, 110, 111, 114}));
    EXPECT_EQ(actors, (std::set<int>{1, 2}));
}

TEST(HeadlessBattle, RunsItsTurnsThroughTheWorldAndKeepsChecksumsLinesAndRecords) {
    HeadlessBattle b;
    b.begin({4, 120});
    b.step(120);
    EXPECT_EQ(b.turn, 120);
    EXPECT_EQ(b.checksums().size(), 120u);
    EXPECT_FALSE(b.lines().empty());
    ASSERT_EQ(b.snapshots.size(), 3u);
    EXPECT_NE(b.snapshots[0], b.snapshots[2]);
    EXPECT_GT(b.queued, 0);
    EXPECT_EQ(Game3DEnvironment::frameCounter, 120);
    // Alone every script line up to the last turn went in.
    const int32_t players[2] = {b.playerUnit(1), b.playerUnit(2)};
    const std::string script = HeadlessBattle::makeScript(HeadlessBattle::kSeed, 120, players);
    EXPECT_EQ(b.queued, int(std::count(script.begin(), script.end(), '\n')));
    // Alone both players' chat is sent here and shown as this device's own.
    ASSERT_EQ(b.chatSent.size(), 1u);
}

// The world presents its fighters after the step in one pass over its
// table: each bar and blob shows the fighter as the step left it, and the
// fighters' own updates wrote none of it.
TEST(HeadlessBattle, TheWorldsPassShowsEachFighterAsTheStepLeftIt) {
    HeadlessBattle b;
    b.begin({4, 200});
    for (Game3DModel* f : test::FighterHarness::liveFighters()) f->showHealthBar = 1;
    ASSERT_TRUE(b.world().ownFighterTable()->presentsFighters());
    int hurt = 0, checked = 0;
    for (int step = 0; step < 90; ++step) {
        b.step(1);
        for (Game3DModel* f : test::FighterHarness::liveFighters()) {
            if (f->fighterTable() != b.world().ownFighterTable() || !f->parent) continue;
            SCOPED_TRACE(f->unitNumber);
            ASSERT_NE(f->healthBar, nullptr);
            EXPECT_EQ(f->healthBar->getValue(), double(f->hp));
            auto* holder = f->healthBarHolder.as<Layout>();
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->x, f->x);
            EXPECT_EQ(holder->z, f->z);
            if (f->showShadow && !f->shadowBlobs.empty()) {
                EXPECT_EQ(f->shadowBlobs[0]->x, f->x + f->shadowOffsets[0].x) << "standing or walking";
            }
            hurt += f->hp < f->maxHp ? 1 : 0;
            ++checked;
        }
    }
    EXPECT_GT(hurt, 0) << "some fighters took damage";
    EXPECT_GT(checked, 8 * 80);
    // A fighter of no world's table presents itself in its update.
    b.world().ownFighterTable()->setPresentsFighters(false);
    Game3DModel* f = Game3DModel::findByUnitNumber(b.playerUnit(1));
    f->hp = f->maxHp * 0.5f;
    f->update();
    EXPECT_EQ(f->healthBar->getValue(), double(f->hp));
    b.world().ownFighterTable()->setPresentsFighters(true);
}

TEST(HeadlessBattle, ScriptLinesActOnlyOnTheirOwnPlayersCharacter) {
    struct Case {
        const char* name;
        const char* line;  // turn player id unit p0 p1
        bool moves;
    };
    const Case cases[] = {
        {"own dash", "5 1 111 100 1 0", true},
        {"the other player's", "5 2 111 100 1 0", false},
        {"no such unit", "5 1 111 150 1 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessBattle b;
        HeadlessBattle::Setup setup;
        setup.perTeam = 1;
        setup.turns = 40;
        setup.scripted = false;
        b.begin(setup);
        Game3DModel* mine = b.world().playerCharacters.at(100);
        const float x = mine->x;
        ASSERT_TRUE(b.script(c.line));
        b.step(40);
        EXPECT_EQ(b.queued, 1);
        EXPECT_EQ(mine->x > x + 1.0f, c.moves) << mine->x << " from " << x;
    }
}

// The battle alone: every turn's checksum.
std::vector<int32_t> runHeadlessAlone(HeadlessBattle& b, int perTeam, int turns) {
    b.turns().logging = false;
    b.begin({perTeam, turns});
    b.step(turns);
    return b.checksums();
}

TEST(HeadlessBattle, TwiceInOneProcessWithRecordingEffectsAndWithoutGivesTheSameTurns) {
    constexpr int kPerTeam = 6, kTurns = 240;
    HeadlessBattle b;
    const std::vector<int32_t> first = runHeadlessAlone(b, kPerTeam, kTurns);
    const std::vector<std::string> firstRecords = b.snapshots;
    std::vector<int32_t> recorded;
    std::vector<std::string> recordedRecords;
    {
        test::RecordingFighterEffects effects;
        effects.makeEffects = true;
        recorded = runHeadlessAlone(b, kPerTeam, kTurns);
        recordedRecords = b.snapshots;
        EXPECT_FALSE(effects.log.empty());
    }
    ASSERT_EQ(first.size(), size_t(kTurns));
    EXPECT_EQ(first, recorded);
    EXPECT_EQ(firstRecords, recordedRecords);
    // A third time, the default seam again after the recording one.
    EXPECT_EQ(runHeadlessAlone(b, kPerTeam, kTurns), first);
}

}  // namespace
}  // namespace keld
