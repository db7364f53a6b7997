// The combatant's locomotion states on the race bodies: start and stop with
// and without transitions, the direction of a step against the facing with
// the strafes, turning on the spot, the stun sequence and its fallbacks, the
// bow stance, the walking and running transitions with the clip queued
// behind them, the speed and its multipliers, one-shots the machine waits
// for, the run's stop, and one script alike with and without graphics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/movement/Game3DMovement.h"
#include "game/combat/SVModel.h"
#include "support/CombatHarness.h"
#include "support/FighterRecordingGraphics.h"
#include "tools/item_models/ItemModels.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::StandIn;
using test::StandInCombatant;

// "state clip" and " back" when it plays backward, each time it changes.
struct LocomotionTrail {
    static std::string entry(const SVModel* c) {
        return std::to_string(c->animationState) + " " + c->currentAnimationName() +
               (c->playbackSpeed < 0.0f ? " back" : "");
    }
    void note(const SVModel* c) {
        const std::string e = entry(c);
        if (entries.empty() || entries.back() != e) {
            entries.push_back(e);
            frames.push_back(0);
        }
        ++frames.back();
    }
    // The frames the entry `clip` lasted (the first such entry), 0 for none.
    int framesOf(const std::string& clip) const {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == clip) return frames[i];
        }
        return 0;
    }
    std::vector<std::string> entries;
    std::vector<int> frames;
};

// A transition spans 5 frame steps at 30 a second: 10 turns at 60.
constexpr int kTransitionTurns = 10;

class SVModelLocomotionTest : public ::testing::Test {
protected:
    // A still combatant of the race (0 human, 1 dwarf, 2 elf) facing -z whose
    // state machine runs.
    StandInCombatant* combatant(const std::string& body = "dwarf.rkm2", int32_t race = 1) {
        StandInCombatant* c = h.readyToMove(h.spawn(StandIn::Melee, 1, 0.0f, 0.0f, body));
        c->raceTypeId = race;
        c->setRotation(0.0f, 0.0f, 0.0f);
        c->updateAnimationState(true);
        return c;
    }
    // The combatant moved since the last frame by a step at `degrees` from
    // its facing, towards (-forward.z, forward.x) for positive ones: the
    // cross product of facing and step then points down (side < 0).
    static void movedAt(SVModel* c, float degrees) {
        const Vector3 f = c->getForwardVector();
        const float a = degrees * 3.14159265f / 180.0f;
        const float dx = std::cos(a) * f.x - std::sin(a) * f.z;
        const float dz = std::cos(a) * f.z + std::sin(a) * f.x;
        stepped(c, dx, dz);
    }
    // Both: the next update moves currentPosition into previousPosition.
    static void stepped(SVModel* c, float dx, float dz) {
        c->previousPosition[0] = c->currentPosition[0] = c->x - dx;
        c->previousPosition[1] = c->currentPosition[1] = c->y;
        c->previousPosition[2] = c->currentPosition[2] = c->z - dz;
    }
    // n frames, the trail noted after each.
    void run(SVModel* c, int n, LocomotionTrail& trail) {
        for (int i = 0; i < n; ++i) {
            h.step(1);
            trail.note(c);
        }
    }
    // The names startRun gives while running.
    static void runningNames(SVModel* c) {
        c->running = 1;
        // Tireless: the frame's run step keeps the run going.
        c->unlimitedStamina = 1;
        c->walkAnimationName = "run";
        c->strafeAnimationName = "run_left";
        c->strafeOtherAnimationName = "run_right";
        c->turnAnimationName = "run_left";
        c->idleExitAnimationName = "idle_to_run";
        c->idleEnterAnimationName = "run_to_idle";
    }
    CombatHarness h{41};
};

TEST_F(SVModelLocomotionTest, EveryRaceBodyHasTheLocomotionClips) {
    const char* clips[] = {"idle", "walk", "run", "strafe", "run_left", "run_right", "idle_to_run", "run_to_idle",
                           "idle_to_walk", "walk_to_idle", "run_to_walk", "run_left_to_run", "run_right_to_run_left",
                           "walk_left_to_run_left", "walk_right_to_run_right", "run_left_to_walk_left",
                           "run_right_to_walk_right", "block", "block_idle", "block_walk", "block_strafe",
                           "block_impact", "idle_to_stun", "stun", "stun_to_idle", "bow_idle", "idle_to_bow",
                           "bow_to_idle", "dash", "sheath", "sheath_big"};
    for (const std::string& file : itemmodels::bodyFiles()) {
        SCOPED_TRACE(file);
        auto* body = new Model(file);
        for (const char* clip : clips) {
            EXPECT_TRUE(body->hasAnimationNamed(clip)) << clip;
            EXPECT_GT(body->getAnimationDuration(clip), 0.1f) << clip;
            // No clip shares a frame with another: the playing one is read
            // back from the frame.
            body->playAnimationLooping(clip, true, 0.0f);
            EXPECT_EQ(body->getAnimationNameAtFrame(body->frameTime), clip);
            EXPECT_EQ(body->getAnimationNameAtFrame(float(body->lastFrame)), clip);
        }
        body->destroy();
    }
}

TEST_F(SVModelLocomotionTest, StartAndStopGoStraightOnWithoutTheirTransitions) {
    struct Row {
        const char* name;
        const char* start;
        const char* stop;
        std::vector<std::string> states;
    };
    const Row rows[] = {
        {"neither", "", "", {"103", "101", "103"}},
        {"both", "idle_to_run", "run_to_idle", {"103", "100", "101", "102", "103"}},
        {"a start transition the body lacks", "idle_to_jog", "", {"103", "101", "103"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* c = combatant();
        c->idleExitAnimationName = row.start;
        c->idleEnterAnimationName = row.stop;
        std::vector<std::string> states = {std::to_string(c->animationState)};
        const auto note = [&] {
            if (states.back() != std::to_string(c->animationState)) states.push_back(std::to_string(c->animationState));
        };
        c->moving = 1;
        for (int i = 0; i < 30; ++i) {
            movedAt(c, 0.0f);
            h.step(1);
            note();
        }
        c->moving = 0;
        for (int i = 0; i < 30; ++i) {
            h.step(1);
            note();
        }
        EXPECT_EQ(states, row.states);
        c->destroy();
    }
}

TEST_F(SVModelLocomotionTest, TheStepAgainstTheFacingPicksTheMoveOrAStrafe) {
    struct Row {
        const char* name;
        float degrees;
        const char* left;
        const char* right;
        const char* clip;
        bool backward;
    };
    const Row rows[] = {
        {"ahead", 0.0f, "strafe", "", "walk", false},
        {"150 degrees", 150.0f, "strafe", "", "walk", true},
        {"-150 degrees", -150.0f, "strafe", "", "walk", true},
        {"90, side < 0, both", -90.0f, "strafe", "run_right", "strafe", false},
        {"90, side > 0, both", 90.0f, "strafe", "run_right", "run_right", false},
        {"90, side < 0, only strafe right", -90.0f, "", "run_right", "run_right", true},
        {"90, side > 0, only strafe left", 90.0f, "strafe", "", "strafe", true},
        {"110, side < 0, both", -110.0f, "strafe", "run_right", "strafe", false},
        {"90 without strafes", -90.0f, "", "", "walk", false},
        {"90 with strafes the body lacks", -90.0f, "sidestep", "", "walk", false},
    };
    // Negative degrees are a step to the facing's left: the left of facing f
    // with y up is up x f.
    {
        StandInCombatant* c = combatant();
        c->rotationY = 30.0f;
        const Vector3 f = c->getForwardVector();
        const float leftX = f.z, leftZ = -f.x;
        const float a = -90.0f * 3.14159265f / 180.0f;
        EXPECT_NEAR(std::cos(a) * f.x - std::sin(a) * f.z, leftX, 1e-5f);
        EXPECT_NEAR(std::cos(a) * f.z + std::sin(a) * f.x, leftZ, 1e-5f);
        c->destroy();
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* c = combatant();
        c->strafeAnimationName = row.left;
        c->strafeOtherAnimationName = row.right;
        c->moving = 1;
        movedAt(c, row.degrees);
        h.step(1);
        EXPECT_EQ(c->animationState, 101);
        EXPECT_EQ(c->currentAnimationName(), row.clip);
        EXPECT_EQ(c->playbackSpeed < 0.0f, row.backward) << c->playbackSpeed;
        c->destroy();
    }
}

TEST_F(SVModelLocomotionTest, ExactlySixtyDegreesIsForward) {
    StandInCombatant* c = combatant();
    const Vector3 f = c->getForwardVector();
    ASSERT_EQ(f.x, 0.0f);
    ASSERT_EQ(f.z, -1.0f);
    // (sqrt 3, 0, -1) normalises exactly: the cosine to -z is 0.5.
    c->moving = 1;
    stepped(c, std::sqrt(3.0f), -1.0f);
    h.step(1);
    EXPECT_EQ(c->currentAnimationName(), "walk");
    EXPECT_GT(c->playbackSpeed, 0.0f);
    // Just past it, the strafe.
    stepped(c, std::sqrt(3.0f), -0.99f);
    h.step(1);
    EXPECT_EQ(c->currentAnimationName(), "strafe");
}

TEST_F(SVModelLocomotionTest, TurningOnTheSpotFromTheThresholdOn) {
    struct Row {
        const char* name;
        float rotationSpeed;
        float rateOfThreshold;
        int32_t state;
        bool backward;
    };
    const Row rows[] = {
        {"rate equal to the threshold", 12.0f, 1.0f, 105, false},
        {"below it", 12.0f, 0.99f, 103, false},
        {"negative, at it", 12.0f, -1.0f, 105, true},
        {"no turn with a threshold of 0", 0.0f, 0.0f, 103, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* c = combatant();
        c->movement->rotationSpeed = row.rotationSpeed;
        c->movement->lastTurnDelta = row.rateOfThreshold * c->movement->getTurnSpeed();
        c->updateAnimationState(false);
        EXPECT_EQ(c->animationState, row.state);
        EXPECT_EQ(c->currentAnimationName(), row.state == 105 ? "strafe" : "idle");
        EXPECT_EQ(c->playbackSpeed < 0.0f, row.backward);
        c->destroy();
    }
}

TEST_F(SVModelLocomotionTest, TheStunEntersHoldsAndLeavesWithItsFallbacks) {
    struct Row {
        const char* name;
        const char* into;
        const char* stun;
        const char* outOf;
        std::vector<std::string> trail;
    };
    const Row rows[] = {
        {"every clip", "idle_to_stun", "stun", "stun_to_idle",
         {"103 idle", "106 idle_to_stun", "104 stun", "107 stun_to_idle", "103 idle"}},
        {"no stun", "idle_to_stun", "daze", "stun_to_idle",
         {"103 idle", "106 idle_to_stun", "104 idle", "107 stun_to_idle", "103 idle"}},
        {"only stun_to_idle", "", "stun", "stun_to_idle",
         {"103 idle", "106 stun_to_idle back", "104 stun", "107 stun_to_idle", "103 idle"}},
        {"only idle_to_stun", "idle_to_stun", "stun", "",
         {"103 idle", "106 idle_to_stun", "104 stun", "107 idle_to_stun back", "103 idle"}},
        {"no transitions", "", "", "", {"103 idle", "106 idle", "104 idle", "103 idle"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* c = combatant();
        c->idleToStunAnimationName = row.into;
        c->stunAnimationName = row.stun;
        c->stunToIdleAnimationName = row.outOf;
        LocomotionTrail trail;
        trail.note(c);
        c->stun(100.0f, true);
        run(c, 30, trail);
        c->endStun();
        run(c, 30, trail);
        EXPECT_EQ(trail.entries, row.trail);
        c->destroy();
    }
}

TEST_F(SVModelLocomotionTest, TheBowIsLoweredForATurnAndRaisedAfterIt) {
    StandInCombatant* c = combatant("elf_ranged.rkm2", 2);
    c->idleAnimationName = "bow_idle";
    c->updateAnimationState(true);
    LocomotionTrail trail;
    trail.note(c);
    // The movement clears its turn rate at the end of each of its updates:
    // the body's frames and the machine run here, the rate held between.
    const auto turnFrames = [&](float rate, int n) {
        for (int i = 0; i < n; ++i) {
            c->movement->lastTurnDelta = rate;
            if (c->playing) c->advanceFrames(false, 1.0f / 60.0f);
            c->updateAnimationState(false);
            trail.note(c);
        }
    };
    turnFrames(c->movement->getTurnSpeed(), 30);
    turnFrames(0.0f, 30);
    EXPECT_EQ(trail.entries, (std::vector<std::string>{"103 bow_idle", "109 bow_to_idle", "105 strafe",
                                                        "108 idle_to_bow", "103 bow_idle"}));
}

TEST_F(SVModelLocomotionTest, TheSameClipAndStateNextFrameOnlySetTheSpeed) {
    struct Row {
        const char* name;
        bool running;
        float move;
        float run;
        float mobility;
        float slow;
        float speed;
    };
    const Row rows[] = {
        {"walking", false, 2.0f, 3.0f, 1.0f, 1.0f, 2.0f},
        {"running", true, 2.0f, 3.0f, 1.0f, 1.0f, 3.0f},
        {"mobility below the cap", false, 2.0f, 3.0f, 1.2f, 1.0f, 2.4f},
        {"mobility above the cap", false, 2.0f, 3.0f, 2.0f, 1.0f, 2.7f},
        {"slowed", true, 2.0f, 3.0f, 1.0f, 0.5f, 1.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* c = combatant();
        c->moving = 1;
        movedAt(c, 0.0f);
        h.step(1);
        ASSERT_EQ(c->animationState, 101);
        ASSERT_EQ(c->currentAnimationName(), "walk");
        const float frame = c->frameTime;
        c->running = row.running ? 1 : 0;
        c->moveAnimSpeedMultiplier = row.move;
        c->runAnimSpeedMultiplier = row.run;
        c->mobilityStat = row.mobility;
        c->slowFactor = row.slow;
        EXPECT_FALSE(c->updateAnimationState(false));
        EXPECT_FLOAT_EQ(c->playbackSpeed, row.speed);
        EXPECT_EQ(c->frameTime, frame);
        EXPECT_EQ(c->animationState, 101);
        c->slowFactor = 1.0f;
        c->destroy();
    }
}

TEST_F(SVModelLocomotionTest, WalkingHumansStartAndStopThroughTheirTransitions) {
    struct Row {
        const char* name;
        const char* body;
        int32_t race;
        float degrees;
        std::vector<std::string> trail;
    };
    const Row rows[] = {
        {"forward", "human.rkm2", 0, 0.0f,
         {"103 idle", "101 idle_to_walk", "101 walk", "103 walk_to_idle", "103 idle"}},
        {"backward", "human.rkm2", 0, 180.0f,
         {"103 idle", "101 walk_to_idle back", "101 walk back", "103 walk_to_idle", "103 idle"}},
        {"an elf", "elf.rkm2", 2, 0.0f, {"103 idle", "101 walk", "103 idle"}},
        {"a human with a bow's idle", "human_ranged.rkm2", 0, 0.0f, {"103 bow_idle", "101 walk", "103 bow_idle"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* c = combatant(row.body, row.race);
        if (std::string(row.body) == "human_ranged.rkm2") {
            c->idleAnimationName = "bow_idle";
            c->updateAnimationState(true);
        }
        LocomotionTrail trail;
        trail.note(c);
        c->moving = 1;
        for (int i = 0; i < 40; ++i) {
            movedAt(c, row.degrees);
            h.step(1);
            trail.note(c);
        }
        c->moving = 0;
        run(c, 30, trail);
        EXPECT_EQ(trail.entries, row.trail);
        // Each transition plays to its end before its clip.
        for (size_t i = 1; i + 1 < trail.entries.size(); ++i) {
            if (trail.entries[i].find("_to_") != std::string::npos) {
                EXPECT_GE(trail.frames[i], kTransitionTurns) << trail.entries[i];
            }
        }
        c->destroy();
    }
}

TEST_F(SVModelLocomotionTest, RunningStrafesChangeThroughTheLeftAndRightTransitions) {
    struct Row {
        const char* name;
        const char* body;
        int32_t race;
        float from;
        float to;
        std::vector<std::string> trail;
    };
    // Negative degrees step to the facing's left: strafe left's side (side < 0).
    const Row rows[] = {
        {"right to left", "human.rkm2", 0, 90.0f, -90.0f,
         {"101 run_right", "101 run_right_to_run_left", "101 run_left"}},
        {"left to right", "human.rkm2", 0, -90.0f, 90.0f,
         {"101 run_left", "101 run_right_to_run_left back", "101 run_right"}},
        {"left to ahead", "elf.rkm2", 2, -90.0f, 0.0f, {"101 run_left", "101 run_left_to_run", "101 run"}},
        {"ahead to left", "human.rkm2", 0, 0.0f, -90.0f, {"101 run", "101 run_left_to_run back", "101 run_left"}},
        {"right to ahead: at once", "human.rkm2", 0, 90.0f, 0.0f, {"101 run_right", "101 run"}},
        {"a dwarf: at once", "dwarf.rkm2", 1, 90.0f, -90.0f, {"101 run_right", "101 run_left"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInCombatant* c = combatant(row.body, row.race);
        runningNames(c);
        c->moving = 1;
        LocomotionTrail trail;
        for (int i = 0; i < 30; ++i) {
            movedAt(c, row.from);
            h.step(1);
        }
        trail.note(c);
        for (int i = 0; i < 30; ++i) {
            movedAt(c, row.to);
            h.step(1);
            trail.note(c);
        }
        EXPECT_EQ(trail.entries, row.trail);
        if (trail.entries.size() == 3) EXPECT_GE(trail.frames[1], kTransitionTurns) << trail.entries[1];
        c->destroy();
    }
}

TEST_F(SVModelLocomotionTest, TheMachineWaitsForAOneShotAndTheRunStopPlaysOne) {
    StandInCombatant* c = combatant();
    ASSERT_TRUE(c->playOneShot("block_impact", false, 0.0f));
    // Restarted or not, nothing changes while it plays.
    EXPECT_FALSE(c->updateAnimationState(true));
    EXPECT_FALSE(c->updateAnimationState(false));
    EXPECT_EQ(c->currentAnimationName(), "block_impact");
    h.step(30);
    EXPECT_EQ(LocomotionTrail::entry(c), "103 idle");

    // Stopping: a one-shot "run_to_idle" only while running.
    for (const bool isRunning : {false, true}) {
        SCOPED_TRACE(isRunning ? "running" : "walking");
        c->running = isRunning ? 1 : 0;
        c->setMoving(1);
        movedAt(c, 0.0f);
        h.step(1);
        c->setMoving(0);
        EXPECT_EQ(c->currentAnimationName(), isRunning ? "run_to_idle" : "walk");
        EXPECT_EQ(c->stateAnimationActive, isRunning ? 0 : 1);
        h.step(30);
        EXPECT_EQ(LocomotionTrail::entry(c), "103 idle");
    }
}

TEST_F(SVModelLocomotionTest, AHumanWalkingIntoARunFinishesTheTransition) {
    StandInCombatant* c = combatant("human.rkm2", 0);
    runningNames(c);
    c->moving = 1;
    movedAt(c, 0.0f);
    // The run's start played it as a one-shot; a restart comes meanwhile.
    ASSERT_TRUE(c->playOneShot("walk_left_to_run_left", false, 0.0f));
    h.step(20);
    EXPECT_EQ(LocomotionTrail::entry(c), "101 run");
    // With a target and the stomping AI it walks standing still.
    StandInCombatant* d = combatant();
    StandInCombatant* enemy = h.spawn(StandIn::Melee, 2, 200.0f, 0.0f);
    d->addAI(14, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    d->target = enemy;
    d->updateAnimationState(false);
    EXPECT_EQ(LocomotionTrail::entry(d), "101 walk");
    d->target = nullptr;
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

// Two combatants (a human and an elf) through one script of moves at angles,
// a run, turns, a visible stun and a one-shot; per turn each one's state,
// clip, frame and speed.
std::vector<std::string> runLocomotionScript(int turns) {
    test::CombatHarness h(43);
    std::vector<SVModel*> cs = {h.spawn(StandIn::Melee, 1, 0.0f, 0.0f, "human.rkm2"),
                                h.spawn(StandIn::Bow, 1, 40.0f, 0.0f, "elf_ranged.rkm2")};
    cs[1]->raceTypeId = 2;
    cs[1]->idleAnimationName = "bow_idle";
    for (SVModel* c : cs) c->endStun();
    h.step(1);
    for (SVModel* c : cs) {
        c->setRotation(0.0f, 0.0f, 0.0f);
        c->updateAnimationState(true);
    }
    std::vector<std::string> record;
    // Phases of 20 turns: still, walking ahead, still, walking at 90
    // degrees, running at 170, still; a stun at 125, a one-shot at 170.
    for (int t = 0; t < turns; ++t) {
        const int phase = t / 20;
        for (SVModel* c : cs) {
            c->moving = phase == 1 || phase == 3 || phase == 4 ? 1 : 0;
            c->running = phase == 4 ? 1 : 0;
            c->walkAnimationName = c->running ? "run" : "walk";
            if (c->moving) {
                const float degrees = phase == 1 ? 0.0f : phase == 3 ? 90.0f : 170.0f;
                const Vector3 f = c->getForwardVector();
                const float a = degrees * 3.14159265f / 180.0f;
                c->previousPosition[0] = c->currentPosition[0] = c->x - (std::cos(a) * f.x - std::sin(a) * f.z);
                c->previousPosition[1] = c->currentPosition[1] = c->y;
                c->previousPosition[2] = c->currentPosition[2] = c->z - (std::cos(a) * f.z + std::sin(a) * f.x);
            }
            if (t == 125) c->stun(0.5f, true);
            if (t == 170) c->playOneShot("block_impact", false, 0.0f);
        }
        h.step(1);
        for (SVModel* c : cs) {
            char line[200];
            std::snprintf(line, sizeof line, "%d %d state %d %s %.4f %.3f", t, c->unitNumber, c->animationState,
                          c->currentAnimationName().c_str(), double(c->frameTime), double(c->playbackSpeed));
            record.push_back(line);
        }
    }
    return record;
}

TEST(SVModelLocomotionDeterminism, TheSameStatesAndFramesWithAndWithoutGraphics) {
    const std::vector<std::string> headless = runLocomotionScript(200);
    std::vector<std::string> drawn;
    {
        test::FighterRecordingGraphics graphics;
        drawn = runLocomotionScript(200);
    }
    ASSERT_EQ(headless.size(), drawn.size());
    for (size_t i = 0; i < headless.size(); ++i) ASSERT_EQ(headless[i], drawn[i]) << i;
    std::string all;
    for (const std::string& line : headless) all += line + "\n";
    for (const char* seen : {"state 101 idle_to_walk", "state 101 walk", "state 101 strafe", "state 101 run",
                             "state 103 walk_to_idle", "state 108 idle_to_bow", "state 106 idle_to_stun",
                             "state 104 stun", "state 107 stun_to_idle", "state 0 block_impact"}) {
        EXPECT_NE(all.find(seen), std::string::npos) << seen;
    }
}

}  // namespace
}  // namespace keld
