// The stand-in fighter loaded without a graphics back end, and the fighter
// harness: placement on the ground, scripted actions in their turns, the
// same battle twice from one seed and script, and the globals it puts back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ModelData.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterActions;
using test::FighterHarness;

TEST(StandInFighter, LoadsWithoutGraphicsKeepingItsCpuData) {
    ASSERT_EQ(graphicsFactory(), nullptr);
    FighterHarness h(1);
    for (const char* name : {"fighter.rkm2", "fighter_frames.rkm2"}) {
        SCOPED_TRACE(name);
        Model body(name);
        ASSERT_TRUE(body.modelData->loaded);
        for (const standin::FighterClip& clip : standin::fighterClips()) {
            EXPECT_TRUE(body.hasAnimationNamed(clip.name)) << clip.name;
            EXPECT_NEAR(body.getAnimationDuration(clip.name), clip.seconds, 0.002f) << clip.name;
        }
        EXPECT_TRUE(body.hasAttachPoint("shoot"));
        const KeldModelCollection& c = *body.modelData->collection;
        ASSERT_EQ(c.meshes.size(), 2u);
        for (const KeldModel* mesh : c.meshes) {
            EXPECT_FALSE(mesh->uploaded);
            EXPECT_EQ(mesh->vertexBuffer, nullptr);
            EXPECT_NE(mesh->attributes[KeldModel::kSlotPosition].data, nullptr);
            ASSERT_NE(mesh->indexBuffer, nullptr);
            EXPECT_EQ(mesh->indexBuffer->dataLength(), 36u * 2u);
        }
    }
    EXPECT_TRUE(Model("fighter.rkm2").hasSkeletalAnimation());
    EXPECT_FALSE(Model("fighter_frames.rkm2").hasSkeletalAnimation());
    EXPECT_TRUE(Model("part.rkm2").modelData->loaded);
}

TEST(StandInFighter, GroundHeightUnderARayDown) {
    FighterHarness h(1);
    struct Case {
        float x, z;
        bool hits;
        float height;
    };
    for (const Case& c : std::vector<Case>{{0, 0, true, 0},
                                           {100, 100, true, 10},
                                           {81, 119, true, 10},
                                           {79, 100, true, 0},
                                           {100, 121, true, 0},
                                           {-199, 199, true, 0},
                                           {201, 0, false, 0}}) {
        const float start[3] = {c.x, 1000.0f, c.z};
        const float down[3] = {0.0f, -1.0f, 0.0f};
        float hit[3] = {0.0f, 0.0f, 0.0f};
        const float distance = h.world().ground->raycast(start, down, hit, false, nullptr, -1, true);
        EXPECT_EQ(distance >= 0.0f, c.hits) << c.x << ", " << c.z;
        EXPECT_NEAR(hit[1], c.height, 0.01f) << c.x << ", " << c.z;
        EXPECT_NEAR(h.groundHeight(c.x, c.z), c.height, 0.01f) << c.x << ", " << c.z;
    }
}

TEST(FighterHarnessTest, SpawnedFightersStandOnTheGroundOnTheMeshInTheirTeam) {
    FighterHarness h(5);
    Game3DModel* a = h.spawn(1, 0.0f, 0.0f);
    Game3DModel* b = h.spawn(2, 100.0f, 100.0f);
    EXPECT_EQ(a->unitNumber, 100);
    EXPECT_EQ(b->unitNumber, 101);
    EXPECT_EQ(a->team, 1);
    EXPECT_EQ(b->team, 2);
    EXPECT_NEAR(a->y, 0.0f, 0.01f);
    EXPECT_NEAR(b->y, 10.0f, 0.01f);
    EXPECT_EQ(a->parent, &h.world());
    EXPECT_EQ(a->movement->navMesh, &h.navMesh());
    EXPECT_TRUE(a->isStunned());
    EXPECT_EQ(currentBattleWorld(), &h.world());
    EXPECT_EQ(h.world().groundModel()->modelName, "ground.rkm2");
    h.step(30);
    // The spawn pop is over within a second of turns.
    EXPECT_EQ(a->scaleX, 1.0f);
    EXPECT_EQ(a->scaleY, 1.0f);
}

TEST(FighterHarnessTest, ScriptedActionsRunAtTheEndOfTheirTurn) {
    FighterHarness h(5);
    Game3DModel* a = h.spawn(1, 0.0f, 0.0f);
    Game3DModel* b = h.spawn(1, 20.0f, 0.0f);
    // Player 2's line first: a turn runs its actions in player order.
    ASSERT_TRUE(h.actions().script("3 2 8 101 100\n"
                                   "3 1 1 100 7\n"
                                   "\n"
                                   "4 1 1 999 3\n"
                                   "5 1 77 100 0\n"));
    h.step(3);
    EXPECT_EQ(a->team, 1) << "turn 3 is the fourth frame's";
    h.step(1);
    EXPECT_EQ(a->team, 7);
    EXPECT_EQ(b->target, a);
    ASSERT_EQ(h.actions().executed.size(), 2u);
    EXPECT_EQ(h.actions().executed[0].playerNumber, 1);
    EXPECT_EQ(h.actions().executed[1].playerNumber, 2);
    EXPECT_EQ(h.actions().executed[1].turn, 3);
    h.step(2);
    // No fighter 999, no action 77: both skipped.
    EXPECT_EQ(h.actions().skipped, 2);
    EXPECT_EQ(h.checksums().size(), 6u);
    EXPECT_FALSE(h.lines().empty());
    EXPECT_FALSE(h.actions().script("1 2 x"));
}

TEST(FighterHarnessTest, TestsAddTheirOwnActions) {
    FighterHarness h(5);
    Game3DModel* a = h.spawn(1, 0.0f, 0.0f);
    h.actions().on(40, [](const LockstepAction& action, Game3DModel* f) { f->radius = action.params[2]; });
    ASSERT_TRUE(h.actions().script("0 1 40 100 0 0 4.5"));
    h.step(1);
    EXPECT_EQ(a->radius, 4.5f);
}

// 20 fighters of two teams changing sides, stunned, held, made invulnerable,
// aiming at each other, moved and one destroyed, over 300 turns.
struct FighterBattleRun {
    std::vector<int32_t> checksums;
    std::string digest;
    size_t lines = 0;
};

FighterBattleRun runScriptedFighterBattle(int32_t seed, int32_t variation, int steps = 300) {
    std::string script;
    for (int turn = 5, k = 0; turn < 290; turn += 7, ++k) {
        const int unit = 100 + (k * 7 + variation) % 20;
        const int other = 100 + (k * 3 + 5) % 20;
        const int player = 1 + k % 2;
        char line[160];
        std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d\n", turn, player, FighterActions::kSetTeam, unit,
                      1 + k % 3, 0, 0);
        script += line;
        std::snprintf(line, sizeof line, "%d %d %d %d %d %.2f\n", turn, 3 - player, FighterActions::kSetTeamDelayed,
                      other, 2 - k % 2, 0.5 + 0.1 * (k % 4));
        script += line;
        std::snprintf(line, sizeof line, "%d %d %d %d %d\n", turn + 2, player, FighterActions::kTarget, unit, other);
        script += line;
        std::snprintf(line, sizeof line, "%d %d %d %d %.2f 1\n", turn + 3, player, FighterActions::kStun, other,
                      0.2 * (k % 5));
        script += line;
        std::snprintf(line, sizeof line, "%d %d %d %d 1 1 %.2f\n", turn + 4, player, FighterActions::kSetInvulnerable,
                      unit, 0.3 * (k % 3));
        script += line;
        std::snprintf(line, sizeof line, "%d %d %d %d %d %d\n", turn + 5, player, FighterActions::kPlace, other,
                      -150 + 15 * (k % 20), 90 - 9 * (k % 20));
        script += line;
        std::snprintf(line, sizeof line, "%d %d %d %d 0.4\n", turn + 6, player, FighterActions::kHold, unit);
        script += line;
    }
    script += "150 1 5 107\n";

    FighterHarness h(seed);
    for (int i = 0; i < 20; ++i) h.spawn(1 + i % 2, -180.0f + 18.0f * float(i), float(i % 5) * 30.0f - 60.0f);
    EXPECT_TRUE(h.actions().script(script));
    h.step(steps);
    // Only the actions on the destroyed fighter are skipped.
    EXPECT_LT(h.actions().skipped, 10);
    return {h.checksums(), h.digest(), h.lines().size()};
}

TEST(FighterHarnessTest, OneSeedAndScriptRunTheSameBattleTwice) {
    const FighterBattleRun first = runScriptedFighterBattle(2024, 0);
    const FighterBattleRun second = runScriptedFighterBattle(2024, 0);
    ASSERT_EQ(first.checksums.size(), 300u);
    EXPECT_EQ(first.checksums, second.checksums);
    EXPECT_EQ(first.digest, second.digest);
    EXPECT_EQ(first.lines, second.lines);
    // 19 fighters are left, each on a line of its own.
    EXPECT_EQ(std::count(first.digest.begin(), first.digest.end(), '\n'), 19);
    EXPECT_EQ(first.digest.find("107 pos"), std::string::npos);

    // Either input changed shows in the record within a few dozen turns.
    const FighterBattleRun shortRun = runScriptedFighterBattle(2024, 0, 40);
    EXPECT_TRUE(std::equal(shortRun.checksums.begin(), shortRun.checksums.end(), first.checksums.begin()));
    const FighterBattleRun otherScript = runScriptedFighterBattle(2024, 1, 40);
    EXPECT_NE(shortRun.checksums, otherScript.checksums);
    EXPECT_NE(shortRun.digest, otherScript.digest);
    const FighterBattleRun otherSeed = runScriptedFighterBattle(2025, 0, 40);
    EXPECT_NE(shortRun.checksums, otherSeed.checksums);
}

TEST(FighterHarnessTest, PutsTheGlobalsBack) {
    ILockstep* before = &lockstep();
    {
        FighterHarness h(9);
        h.spawn(1, 0.0f, 0.0f);
        h.step(3);
        EXPECT_EQ(&lockstep(), &h.turns());
        EXPECT_NE(KeldApplication::current(), nullptr);
    }
    EXPECT_EQ(&lockstep(), before);
    EXPECT_EQ(currentBattleWorld(), nullptr);
    EXPECT_EQ(KeldApplication::current(), nullptr);
    EXPECT_TRUE(FighterHarness::liveFighters().empty());
    EXPECT_EQ(Game3DModel::nextUnitNumber(), Game3DModel::kFirstUnitNumber);
    EXPECT_EQ(GameBehaviorRegistry::updateCount(), 0);
    EXPECT_EQ(frameCounter(), 0u);
}

}  // namespace
}  // namespace keld
