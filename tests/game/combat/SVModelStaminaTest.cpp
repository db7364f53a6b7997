// The combatant's shield, stamina, running and dodge dash: what raising and
// lowering refuse and rename, the block step's hold, drain and recovery,
// the run step's start, recovery, cost and clamps, the run's transitions
// by race and clip, the guard of a run, and the dash's distance, cost,
// recovery, sounds and shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Camera.h"
#include "tests/support/CombatAttackKit.h"
#include "tests/support/CombatStaminaKit.h"

namespace keld {
namespace {

using Lines = std::vector<std::string>;
using test::StaminaCombatant;

constexpr float kStaminaFrame = 1.0f / 60.0f;

class SVModelStaminaTest : public ::testing::Test {
protected:
    SVModelStaminaTest() { test::writeStaminaBundle(); }
    ~SVModelStaminaTest() override { SoundManager::stopAll(-1, true, true); }

    // Ready to move, facing its default way, with pools of 10 stamina and 2 s
    // of block time (maxStamina and maxBlockTime as the stats give them); a
    // use of the shield takes 0.5 s, a dash 4 stamina.
    StaminaCombatant* combatant(float x = 0.0f) {
        auto* c = h.readyToMove(h.place(new StaminaCombatant(), 1, x, 0.0f));
        // The stats agree with the pools, so the frame's stat copy keeps them.
        c->setStat("staminaStat", 10.0f);
        c->setStat("blockTimeStat", 2.0f);
        c->maxStamina = 10.0f;
        c->staminaPoints = 10.0f;
        c->maxBlockTime = 2.0f;
        c->blockTime = 2.0f;
        c->blockUseTimeStat = 0.5f;
        c->rollStaminaCostStat = 4.0f;
        c->lines.clear();
        return c;
    }
    // The block step then the run step, as the update runs them.
    static void frames(StaminaCombatant* c, int n, float dt = kStaminaFrame) {
        for (int i = 0; i < n; ++i) {
            c->updateBlock(dt);
            c->updateRun(dt);
        }
    }

    test::CombatHarness h{207};
};

// --- The shield --------------------------------------------------------------------

TEST_F(SVModelStaminaTest, RaisingNeedsMoreBlockTimeThanOneUseAndRenamesTheClips) {
    struct Row {
        const char* name;
        float blockTime;
        bool freeBlock;
        bool raised;
        float left;
    };
    for (const Row& row : {Row{"exactly one use", 0.5f, false, false, 0.5f},
                           Row{"a little more", 0.51f, false, true, 0.01f},
                           Row{"free, with none", 0.0f, true, true, 0.0f}}) {
        auto* c = combatant();
        c->blockTime = row.blockTime;
        c->freeBlock = row.freeBlock ? 1 : 0;
        c->raiseShield(true);
        EXPECT_EQ(c->blocking != 0, row.raised) << row.name;
        EXPECT_TRUE(c->blockRequested) << row.name;
        EXPECT_NEAR(c->blockTime, row.left, 1e-6f) << row.name;
        if (row.raised) {
            EXPECT_EQ(c->idleAnimationName, "block_idle") << row.name;
            EXPECT_EQ(c->walkAnimationName, "block_walk") << row.name;
            EXPECT_EQ(c->strafeAnimationName, "block_strafe") << row.name;
            EXPECT_EQ(c->turnAnimationName, "block_strafe") << row.name;
            EXPECT_EQ(c->lines, Lines{"play block 0"}) << row.name;
            EXPECT_EQ(c->minimumBlockHold, SVModel::kMinimumBlockHold) << row.name;
        } else {
            EXPECT_EQ(c->idleAnimationName, "idle") << row.name;
            EXPECT_TRUE(c->lines.empty()) << row.name;
        }
    }
}

TEST_F(SVModelStaminaTest, RaisingIsRefusedWhileTheCombatantCannotBlock) {
    struct Row {
        const char* name;
        void (*set)(StaminaCombatant&);
    };
    for (const Row& row : {
             Row{"stunned", [](StaminaCombatant& c) { c.stun(5.0f, true); }},
             Row{"mounted", [](StaminaCombatant& c) { c.mountedCount = 1; }},
             Row{"dashing", [](StaminaCombatant& c) { c.dashing = 1; }},
             Row{"running", [](StaminaCombatant& c) { c.running = 1; }},
             Row{"a weapon in use", [](StaminaCombatant& c) { c.attackingCounter = 1; }},
         }) {
        auto* c = combatant();
        row.set(*c);
        c->raiseShield(true);
        EXPECT_FALSE(c->blocking) << row.name;
        EXPECT_EQ(c->blockTime, 2.0f) << row.name;
        EXPECT_TRUE(c->savedIdleAnimationName.empty()) << row.name;
        // The request stays: the step tries again once it may.
        EXPECT_TRUE(c->blockRequested) << row.name;
    }
}

TEST_F(SVModelStaminaTest, TheLastOfTheBlockTimeDropsTheShieldAndStartsTheRecoveryDelay) {
    auto* c = combatant();
    c->blockTime = 0.51f;
    c->blockRecoveryDelayStat = 1.5f;
    // Raised by the game's rules (no request, no hold).
    c->raiseShield(false);
    ASSERT_TRUE(c->blocking);
    EXPECT_NEAR(c->blockTime, 0.01f, 1e-6f);
    c->updateBlock(0.005f);
    EXPECT_TRUE(c->blocking);
    c->updateBlock(0.01f);
    EXPECT_FALSE(c->blocking);
    EXPECT_EQ(c->blockRecoveryDelay, 1.5f);
    EXPECT_EQ(c->idleAnimationName, "idle");
    EXPECT_EQ(c->walkAnimationName, "walk");
    EXPECT_EQ(c->strafeAnimationName, "strafe");
    EXPECT_EQ(c->turnAnimationName, "strafe");
    // The delay keeps the block time at 0, then it refills a second a second.
    c->updateRun(0.0f);
    frames(c, 2, 0.75f);
    EXPECT_EQ(c->blockTime, 0.0f);
    frames(c, 1, 0.5f);
    EXPECT_EQ(c->blockTime, 0.5f);
}

TEST_F(SVModelStaminaTest, ARequestedRaiseReleasedAtOnceStaysUpAQuarterSecond) {
    auto* c = combatant();
    c->raiseShield(true);
    c->lowerShield(true);
    EXPECT_TRUE(c->blocking);
    EXPECT_FALSE(c->blockRequested);
    frames(c, 1, 0.125f);
    EXPECT_TRUE(c->blocking);
    frames(c, 1, 0.125f);
    EXPECT_FALSE(c->blocking);
    EXPECT_EQ(c->lines, (Lines{"play block 0", "play block -1"}));
    // The use and the first frame: the frame that lowers it drains nothing.
    EXPECT_NEAR(c->blockTime, 1.375f, 1e-6f);
}

TEST_F(SVModelStaminaTest, AFreeBlockStaysUpAndCostsNothing) {
    auto* c = combatant();
    c->freeBlock = 1;
    c->blockTime = 0.0f;
    c->raiseShield(true);
    frames(c, 600);
    EXPECT_TRUE(c->blocking);
    EXPECT_EQ(c->blockTime, 0.0f);
    c->lowerShield(true);
    EXPECT_FALSE(c->blocking);
}

TEST_F(SVModelStaminaTest, HeldWithAnEmptyBlockTimeNothingRefillsUntilReleased) {
    auto* c = combatant();
    c->blockTime = 0.0f;
    c->raiseShield(true);
    ASSERT_FALSE(c->blocking);
    frames(c, 120);
    EXPECT_EQ(c->blockTime, 0.0f);
    EXPECT_FALSE(c->blocking);
    c->lowerShield(true);
    frames(c, 1, 0.25f);
    EXPECT_EQ(c->blockTime, 0.25f);
    frames(c, 1, 0.25f);
    EXPECT_EQ(c->blockTime, 0.5f);
    // Held again: raised by the step once there is more than one use.
    c->raiseShield(true);
    EXPECT_FALSE(c->blocking);
    frames(c, 1, 0.25f);
    EXPECT_TRUE(c->blocking);
}

TEST_F(SVModelStaminaTest, LoweringAfterAnImpactDropsTheQueueElsePlaysTheRaiseBackward) {
    for (bool impact : {false, true}) {
        auto* c = combatant();
        c->raiseShield(false);
        if (impact) c->playOneShot("block_impact", false, 0.0f);
        c->queueOneShot("block_idle", false, 0.0f);
        c->lines.clear();
        c->lowerShield(false);
        EXPECT_FALSE(c->blocking);
        EXPECT_EQ(c->lines, impact ? Lines{} : Lines{"play block -1"}) << impact;
        if (impact) {
            EXPECT_TRUE(c->oneShotQueue.empty());
        }
    }
}

TEST_F(SVModelStaminaTest, OnlyTheControlledHeroHearsItsShield) {
    for (bool hero : {false, true}) {
        auto* c = combatant();
        h.asDevice(1, hero ? c : nullptr);
        c->raiseShield(false);
        EXPECT_EQ(h.playingSounds(), hero ? Lines{"raise_shield.wav"} : Lines{}) << hero;
        SoundManager::stopAll(-1, true, true);
        c->lowerShield(false);
        EXPECT_EQ(h.playingSounds(), hero ? Lines{"lower_shield.wav"} : Lines{}) << hero;
        SoundManager::stopAll(-1, true, true);
    }
    h.asDevice(1, nullptr);
}

// --- Running -------------------------------------------------------------------------

TEST_F(SVModelStaminaTest, StartingARunRenamesTheClipsAndPlaysTheRaceTransition) {
    struct Row {
        const char* name;
        int32_t race;
        bool moving;
        const char* playing;
        float speed;
        std::vector<std::string> missing;
        Lines lines;
    };
    for (const Row& row : {
             Row{"walking", 0, true, "walk", 1.0f, {}, {"play idle_to_run 0"}},
             Row{"strafing left", 0, true, "strafe", 1.0f, {}, {"play walk_left_to_run_left 0"}},
             Row{"strafing right", 0, true, "strafe", -1.0f, {}, {"play walk_right_to_run_right 0"}},
             Row{"strafing, no side clip", 0, true, "strafe", 1.0f, {"walk_left_to_run_left"},
                 {"play idle_to_run 0"}},
             Row{"an elf strafing", 2, true, "strafe", 1.0f, {}, {"play idle_to_run 0"}},
             Row{"standing", 0, false, "idle", 1.0f, {}, {"restart"}},
         }) {
        test::RecordingParticles dust;
        auto* c = combatant();
        c->raceTypeId = row.race;
        c->missing.insert(row.missing.begin(), row.missing.end());
        c->moving = row.moving ? 1 : 0;
        if (!row.moving) c->updateAnimationState(false);
        else c->playOneShot(row.playing, false, row.speed);
        c->lines.clear();
        c->startRun(true);
        EXPECT_TRUE(c->running) << row.name;
        EXPECT_EQ(c->walkAnimationName, "run") << row.name;
        EXPECT_EQ(c->strafeAnimationName, "run_left") << row.name;
        EXPECT_EQ(c->strafeOtherAnimationName, "run_right") << row.name;
        EXPECT_EQ(c->turnAnimationName, "run_left") << row.name;
        EXPECT_EQ(c->idleExitAnimationName, "idle_to_run") << row.name;
        EXPECT_EQ(c->idleEnterAnimationName, "run_to_idle") << row.name;
        EXPECT_EQ(c->lines, row.lines) << row.name;
        EXPECT_EQ(dust.bursts.size(), row.moving ? 1u : 0u) << row.name;
    }
}

TEST_F(SVModelStaminaTest, StoppingARunPlaysTheClipOfItsSideWhenTheBodyHasIt) {
    struct Row {
        const char* name;
        int32_t race;
        const char* playing;
        std::vector<std::string> missing;
        const char* played;
    };
    for (const Row& row : {
             Row{"running right", 0, "run_right", {}, "run_right_to_walk_right"},
             Row{"running left", 0, "run_left", {}, "run_left_to_walk_left"},
             Row{"running right, no side clip", 0, "run_right", {"run_right_to_walk_right"}, "run_to_walk"},
             Row{"running on", 0, "run", {}, "run_to_walk"},
             Row{"no run to walk", 0, "run", {"run_to_walk"}, "run_to_idle"},
             Row{"a dwarf running right", 1, "run_right", {}, "run_to_idle"},
         }) {
        auto* c = combatant();
        c->raceTypeId = row.race;
        c->missing.insert(row.missing.begin(), row.missing.end());
        c->moving = 1;
        c->startRun(true);
        c->playOneShot(row.playing, false, 0.0f);
        c->lines.clear();
        c->stopRun(true);
        EXPECT_FALSE(c->running) << row.name;
        EXPECT_FALSE(c->runRequested) << row.name;
        EXPECT_EQ(c->lines.at(0), std::string("play ") + row.played + " 0") << row.name;
        EXPECT_EQ(c->walkAnimationName, "walk") << row.name;
        EXPECT_EQ(c->strafeAnimationName, "strafe") << row.name;
        EXPECT_EQ(c->turnAnimationName, "strafe") << row.name;
        EXPECT_EQ(c->strafeOtherAnimationName, "") << row.name;
        EXPECT_EQ(c->idleExitAnimationName, "") << row.name;
        EXPECT_EQ(c->idleEnterAnimationName, "") << row.name;
    }
}

TEST_F(SVModelStaminaTest, AStoppedRunEndsItsSkillAtOnceAndTheChargesASecondLater) {
    auto* c = combatant();
    c->moving = 1;
    c->startRun(true);
    c->lines.clear();
    c->stopRun(true);
    EXPECT_EQ(c->linesWithout("play "), Lines{"end 611"});
    c->lines.clear();
    h.step(54);
    EXPECT_TRUE(c->lines.empty());
    h.step(12);
    EXPECT_EQ(c->lines, Lines{"endCharges"});
    // Not running: nothing to stop, nothing ends.
    c->lines.clear();
    c->stopRun(true);
    h.step(66);
    EXPECT_TRUE(c->lines.empty());
}

TEST_F(SVModelStaminaTest, TheRunStepStartsAHeldRunOnlyWhileItMayRun) {
    struct Row {
        const char* name;
        void (*set)(StaminaCombatant&);
        bool runs;
    };
    for (const Row& row : {
             Row{"moving", [](StaminaCombatant&) {}, true},
             Row{"standing", [](StaminaCombatant& c) { c.moving = 0; }, false},
             Row{"no stamina", [](StaminaCombatant& c) { c.staminaPoints = 0.0f; }, false},
             Row{"tireless, no stamina",
                 [](StaminaCombatant& c) {
                     c.staminaPoints = 0.0f;
                     c.unlimitedStamina = 1;
                 },
                 true},
             Row{"hindered", [](StaminaCombatant& c) { c.runDisabledTime = 1.0f; }, false},
             Row{"stunned", [](StaminaCombatant& c) { c.stun(5.0f, true); }, false},
         }) {
        auto* c = combatant();
        c->moving = 1;
        row.set(*c);
        c->startRun(true);
        c->running = 0;
        c->updateRun(kStaminaFrame);
        EXPECT_EQ(c->running != 0, row.runs) << row.name;
    }
}

TEST_F(SVModelStaminaTest, StaminaRecoversAtRestAndARunPaysForEveryMovingSecond) {
    struct Row {
        const char* name;
        bool inBattle;
        bool tireless;
        bool moving;
        bool run;
        float expected;
        bool dashing = false;
        bool attacking = false;
    };
    // 3 stamina a second back at rest (2 x mobility 1.5, doubled by skill
    // 624, halved by 703), 3 a second to run; from 5, one second.
    for (const Row& row : {
             Row{"resting", true, false, false, false, 8.0f},
             Row{"walking", true, false, true, false, 8.0f},
             Row{"running", true, false, true, true, 2.0f},
             Row{"running on the spot", true, false, false, true, 8.0f},
             Row{"running, tireless", true, true, true, true, 5.0f},
             Row{"running outside a battle", false, false, true, true, 5.0f},
             Row{"dashing", true, false, false, false, 5.0f, true},
             Row{"attacking", true, false, false, false, 5.0f, false, true},
         }) {
        auto* c = combatant();
        h.state.inBattle = row.inBattle;
        c->staminaPoints = 5.0f;
        c->staminaRecoveryPerSecStat = 2.0f;
        c->mobilityStat = 1.5f;
        c->runStaminaCostPerSecStat = 3.0f;
        c->factors = {{624, 2.0f}, {703, 0.5f}};
        c->unlimitedStamina = row.tireless ? 1 : 0;
        c->moving = row.moving ? 1 : 0;
        c->dashing = row.dashing ? 1 : 0;
        c->attackCount = row.attacking ? 1 : 0;
        if (row.run) c->startRun(true);
        frames(c, 4, 0.25f);
        EXPECT_NEAR(c->staminaPoints, row.expected, 1e-4f) << row.name;
        EXPECT_EQ(c->running != 0, row.run) << row.name;
        c->dashing = 0;
        c->attackCount = 0;
    }
    h.state.inBattle = true;
}

TEST_F(SVModelStaminaTest, RunningOutOfStaminaStopsTheRunAndTheDelayHoldsTheRecovery) {
    auto* c = combatant();
    c->staminaPoints = 1.0f;
    c->runStaminaCostPerSecStat = 4.0f;
    c->staminaRecoveryPerSecStat = 1.0f;
    c->staminaRecoveryDelayStat = 1.0f;
    c->moving = 1;
    c->startRun(true);
    frames(c, 1, 0.125f);
    EXPECT_TRUE(c->running);
    frames(c, 1, 0.25f);
    EXPECT_FALSE(c->running);
    EXPECT_EQ(c->staminaPoints, 0.0f);
    // Still held and moving: no recovery and no new run at 0.
    frames(c, 10);
    EXPECT_EQ(c->staminaPoints, 0.0f);
    EXPECT_FALSE(c->running);
    c->stopRun(true);
    c->startStaminaRecoveryDelay();
    frames(c, 1, 0.5f);
    frames(c, 1, 0.5f);
    EXPECT_EQ(c->staminaPoints, 0.0f);
    frames(c, 1, 0.5f);
    EXPECT_EQ(c->staminaPoints, 0.5f);
    // Nothing comes back while "canRecoverStamina" is at 0, or beyond the pool.
    c->staminaRecovery = 0.0f;
    frames(c, 1, 0.5f);
    EXPECT_EQ(c->staminaPoints, 0.5f);
    c->staminaRecovery = 1.0f;
    frames(c, 1, 20.0f);
    EXPECT_EQ(c->staminaPoints, 10.0f);
}

TEST_F(SVModelStaminaTest, TheStepsKeepThePoolsWithinTheirSizesAndCountTheStandingTime) {
    auto* c = combatant();
    c->staminaPoints = 50.0f;
    c->blockTime = -3.0f;
    c->updateRun(0.5f);
    EXPECT_EQ(c->staminaPoints, 10.0f);
    EXPECT_EQ(c->blockTime, 0.0f);
    c->staminaPoints = std::nanf("");
    c->updateRun(0.0f);
    EXPECT_EQ(c->staminaPoints, 0.0f);
    EXPECT_EQ(c->standingStillTime, 0.5f);
    c->moving = 1;
    c->updateRun(0.5f);
    EXPECT_EQ(c->standingStillTime, 0.0f);
}

TEST_F(SVModelStaminaTest, ARunGuardsOnlyWhileMovingWithTheShield) {
    struct Row {
        const char* name;
        bool running, moving, shield, always;
        float skillParam;  // < 0: not learned
        float runningTime;
        bool guarding;
    };
    for (const Row& row : {
             Row{"always, running and moving", true, true, true, true, -1.0f, 0.0f, true},
             Row{"always, running on the spot", true, false, true, true, -1.0f, 0.0f, false},
             Row{"always, no shield", true, true, false, true, -1.0f, 0.0f, false},
             Row{"always, walking", false, true, true, true, -1.0f, 0.0f, false},
             Row{"the skill, long enough", true, true, true, false, 0.5f, 0.6f, true},
             Row{"the skill, just its time", true, true, true, false, 0.5f, 0.5f, false},
             Row{"neither", true, true, true, false, -1.0f, 9.0f, false},
         }) {
        auto* c = combatant();
        c->running = row.running ? 1 : 0;
        c->moving = row.moving ? 1 : 0;
        c->hasShield = row.shield ? 1 : 0;
        c->blocksWhileRunning = row.always ? 1 : 0;
        if (row.skillParam >= 0.0f) c->learn(611, row.skillParam);
        c->runningTime = row.runningTime;
        EXPECT_EQ(c->isGuarding(), row.guarding) << row.name;
    }
    auto* c = combatant();
    c->blocking = 1;
    EXPECT_TRUE(c->isGuarding());
}

TEST_F(SVModelStaminaTest, AMovingRunAppliesTheRunningSkillsAndCountsItsTime) {
    auto* c = combatant();
    c->moving = 1;
    c->startRun(true);
    c->lines.clear();
    c->updateRun(0.25f);
    EXPECT_EQ(c->lines, (Lines{"skill 628", "skill 612", "skill 718", "skill 668", "skill 677", "skill 611"}));
    EXPECT_EQ(c->runningTime, 0.25f);
}

TEST_F(SVModelStaminaTest, StaminaIsPaidOnlyInABattleByTheTiredAndNeverBelowZero) {
    struct Row {
        const char* name;
        bool inBattle, tireless;
        float amount;
        bool paid;
        float left;
    };
    for (const Row& row : {
             Row{"some", true, false, 4.0f, true, 6.0f},
             Row{"all", true, false, 10.0f, true, 0.0f},
             Row{"too much", true, false, 11.0f, false, 0.0f},
             Row{"nothing", true, false, 0.0f, true, 10.0f},
             Row{"a refund", true, false, -3.0f, true, 10.0f},
             Row{"not a number", true, false, std::nanf(""), true, 10.0f},
             Row{"tireless", true, true, 11.0f, true, 10.0f},
             Row{"outside a battle", false, false, 11.0f, true, 10.0f},
         }) {
        auto* c = combatant();
        h.state.inBattle = row.inBattle;
        c->unlimitedStamina = row.tireless ? 1 : 0;
        EXPECT_EQ(c->consumeStamina(row.amount), row.paid) << row.name;
        EXPECT_EQ(c->staminaPoints, row.left) << row.name;
    }
    h.state.inBattle = true;
}

// --- The dash ---------------------------------------------------------------------------

class SVModelDashTest : public SVModelStaminaTest {
protected:
    // Along +x from the origin by the distance; the body has no dash clip, so
    // the move lasts the recovery time. The x travelled once it is over.
    float dashAndTravel(StaminaCombatant* c, float distance, float recovery = 0.1f) {
        const float from = c->x;
        if (c->dash(1.0f, 0.0f, 0.0f, distance, recovery) == 0.0f && !c->dashing) return 0.0f;
        h.step(12);
        return c->x - from;
    }
};

TEST_F(SVModelDashTest, ShortStaminaCutsTheDistanceToNoLessThanAQuarter) {
    struct Row {
        const char* name;
        float stamina;
        bool tireless;
        float mobility;
        float travelled;
        float left;
    };
    for (const Row& row : {
             Row{"enough", 10.0f, false, 1.0f, 80.0f, 0.0f},
             Row{"half", 5.0f, false, 1.0f, 40.0f, 0.0f},
             Row{"a tenth", 1.0f, false, 1.0f, 20.0f, 0.0f},
             Row{"a tenth, tireless", 1.0f, true, 1.0f, 80.0f, 1.0f},
             Row{"none, tireless", 0.0f, true, 1.0f, 80.0f, 0.0f},
             Row{"enough, mobile", 10.0f, false, 1.25f, 100.0f, 0.0f},
         }) {
        auto* c = combatant(-100.0f);
        c->rollStaminaCostStat = 10.0f;
        c->staminaPoints = row.stamina;
        c->unlimitedStamina = row.tireless ? 1 : 0;
        c->mobilityStat = row.mobility;
        // The frames after the dash recover nothing: what is left is what it cost.
        c->staminaRecovery = 0.0f;
        EXPECT_NEAR(dashAndTravel(c, 80.0f), row.travelled, 0.01f) << row.name;
        EXPECT_EQ(c->staminaPoints, row.left) << row.name;
    }
}

TEST_F(SVModelDashTest, TheRecoveryIsTheSkilledTimeInABattleAndTwoSecondsOutside) {
    for (bool inBattle : {true, false}) {
        auto* c = combatant();
        h.state.inBattle = inBattle;
        c->factors = {{639, 2.0f}};
        ASSERT_GT(c->dash(1.0f, 0.0f, 0.0f, 20.0f, 0.25f), 0.0f);
        EXPECT_EQ(c->dashCooldown, inBattle ? 0.5f : 2.0f) << inBattle;
        EXPECT_NEAR(c->dashCooldownLeft(), inBattle ? 0.5f : 2.0f, 1e-4f) << inBattle;
        EXPECT_FALSE(c->canDash());
        h.step(inBattle ? 31 : 121);
        EXPECT_TRUE(c->canDash()) << inBattle;
    }
    h.state.inBattle = true;
}

TEST_F(SVModelDashTest, ADashNeedsStaminaOrQuicknessAndNoHindrance) {
    struct Row {
        const char* name;
        float stamina;
        bool quickness;
        float runDisabled;
        bool dashes;
    };
    for (const Row& row : {Row{"some stamina", 0.5f, false, 0.0f, true},
                           Row{"none", 0.0f, false, 0.0f, false},
                           Row{"none, quick", 0.0f, true, 0.0f, true},
                           Row{"hindered", 5.0f, false, 1.0f, false}}) {
        auto* c = combatant();
        c->staminaPoints = row.stamina;
        c->quickness = row.quickness;
        c->runDisabledTime = row.runDisabled;
        c->rollStaminaCostStat = 10.0f;
        EXPECT_EQ(c->dash(1.0f, 0.0f, 0.0f, 20.0f, 0.1f) > 0.0f, row.dashes) << row.name;
        // Quickness lasts the one dash.
        EXPECT_FALSE(c->unlimitedStamina) << row.name;
        EXPECT_EQ(c->lines.at(0), "skill 697") << row.name;
    }
}

TEST_F(SVModelDashTest, ARefusedDashCostsNothingAndIsNotHeard) {
    for (float bad : {std::nanf(""), INFINITY, 0.0f}) {
        auto* c = combatant();
        h.asDevice(1, c);
        h.world().camera()->shake(0, 0.0f, 0.0f);
        test::RecordingParticles dust;
        if (bad == 0.0f) {
            // No room: the fighter's own dash refuses an end behind it.
            c->blockedAhead = true;
            EXPECT_EQ(c->dash(1.0f, 0.0f, 0.0f, 20.0f, 0.1f), 0.0f);
        } else {
            c->dashVoices = {"dash_voice1.wav"};
            EXPECT_EQ(c->dash(bad, 0.0f, 0.0f, 20.0f, 0.1f), 0.0f) << bad;
            EXPECT_EQ(c->dash(1.0f, 0.0f, 0.0f, bad, 0.1f), 0.0f) << bad;
            EXPECT_EQ(c->dash(1.0f, 0.0f, 0.0f, 20.0f, bad), 0.0f) << bad;
            EXPECT_TRUE(h.playingSounds().empty()) << bad;
        }
        EXPECT_FALSE(c->dashing) << bad;
        EXPECT_TRUE(c->canDash()) << bad;
        EXPECT_EQ(c->staminaPoints, 10.0f) << bad;
        EXPECT_TRUE(dust.bursts.empty()) << bad;
        EXPECT_FALSE(h.world().camera()->isShaking()) << bad;
        const Lines heard = h.playingSounds();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "dash1.wav"), 0) << bad;
    }
    h.asDevice(1, nullptr);
}

TEST_F(SVModelDashTest, TheHerosDashShoutsSoundsShakesAndRaisesDustDrawingOnlyLocally) {
    for (bool hero : {false, true}) {
        auto* c = combatant();
        c->dashVoices = {"dash_voice1.wav", "dash_voice2.wav"};
        h.asDevice(1, hero ? c : nullptr);
        Camera* camera = h.world().camera();
        camera->shake(0, 0.0f, 0.0f);
        test::RecordingParticles dust;
        int32_t local = 0;
        const int32_t synced = test::CombatHarness::syncDraws([&] {
            local = test::CombatHarness::localDraws([&] { c->dash(1.0f, 0.0f, 0.0f, 20.0f, 0.1f); });
        });
        EXPECT_EQ(synced, 0) << hero;
        // The voice and the dust's shade; the hero's shake draws its own.
        if (hero) {
            EXPECT_GT(local, 3);
        } else {
            EXPECT_EQ(local, 2);
        }
        Lines sounds = h.playingSounds();
        std::sort(sounds.begin(), sounds.end());
        ASSERT_EQ(sounds.size(), 2u) << hero;
        EXPECT_EQ(sounds[0], "dash1.wav") << hero;
        EXPECT_EQ(sounds[1].rfind("dash_voice", 0), 0u) << hero;
        EXPECT_EQ(camera->isShaking(), hero) << hero;
        ASSERT_EQ(dust.bursts.size(), 1u) << hero;
        // At the first foot, strength 0.6 of the radius.
        EXPECT_EQ(dust.bursts[0].size, 0.6f * c->radius) << hero;
        SoundManager::stopAll(-1, true, true);
        // Its end: dust again and Shimmer (besides the frames' dash dust).
        c->lines.clear();
        h.step(12);
        const auto ownDust = std::count_if(dust.bursts.begin(), dust.bursts.end(),
                                           [&](const auto& b) { return b.size != 0.4f * c->radius; });
        EXPECT_EQ(ownDust, 2) << hero;
        EXPECT_EQ(c->lines, Lines{"skill 639"}) << hero;
    }
    h.asDevice(1, nullptr);
}

TEST_F(SVModelDashTest, AForcedDashMovesSilentlyForFreeAndDustsEveryFoot) {
    auto* c = combatant(-100.0f);
    c->staminaPoints = 0.0f;
    c->staminaRecovery = 0.0f;
    c->rollStaminaCostStat = 5.0f;
    c->mobilityStat = 1.5f;
    c->dashVoices = {"dash_voice1.wav"};
    h.asDevice(1, c);
    test::RecordingParticles dust;
    c->lines.clear();
    // What is not a number moves nothing and keeps the recovery time.
    EXPECT_EQ(c->forcedDash(1.0f, 0.0f, 0.0f, 40.0f, std::nanf("")), 0.0f);
    EXPECT_EQ(c->dashCooldown, 2.0f);
    EXPECT_TRUE(dust.bursts.empty());
    EXPECT_EQ(c->forcedDash(1.0f, 0.0f, 0.0f, 40.0f, 0.1f), 0.1f);
    EXPECT_EQ(c->dashAnimationName, "dash");
    EXPECT_FALSE(c->unlimitedStamina);
    EXPECT_FALSE(c->forcedDashing);
    EXPECT_TRUE(c->silentDash);
    EXPECT_EQ(dust.bursts.size(), size_t(test::kStaminaFeet));
    EXPECT_TRUE(h.playingSounds().empty());
    EXPECT_FALSE(h.world().camera()->isShaking());
    h.step(12);
    EXPECT_NEAR(c->x, -100.0f + 60.0f, 0.01f);
    EXPECT_EQ(c->staminaPoints, 0.0f);
    // Its end skips Shimmer; the next ordinary dash is heard again.
    EXPECT_EQ(c->linesWithout("play "), Lines{});
    h.step(1);
    c->staminaPoints = 10.0f;
    ASSERT_GT(c->dash(1.0f, 0.0f, 0.0f, 20.0f, 0.1f), 0.0f);
    EXPECT_FALSE(c->silentDash);
    EXPECT_EQ(h.playingSounds().size(), 2u);
    h.asDevice(1, nullptr);
}

}  // namespace
}  // namespace keld
