// The fighter's animation: one-shots with variants, the knock and get-up
// rules and the queue; the state machine's walking rule, the running walk
// cycle, the stun with its transitions and the slow factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/SkeletalController.h"
#include "support/FighterHarness.h"
#include "support/FighterRecordingGraphics.h"
#include "support/GraphicsDoubles.h"

namespace keld {
namespace {

using test::FighterHarness;

// Logs each action state set and each one-shot started, in order.
struct LoggingFighter : Game3DModel {
    explicit LoggingFighter(const std::string& body) : Game3DModel(body, 0) {}
    void setActionState(int32_t state) override {
        log.push_back("action " + std::to_string(state));
        Game3DModel::setActionState(state);
    }
    bool playOneShot(const std::string& name, bool pickVariant, float speed) override {
        const bool played = Game3DModel::playOneShot(name, pickVariant, speed);
        if (played) log.push_back("play " + currentAnimationName());
        return played;
    }
    std::vector<std::string> log;
};

// (animation state, clip, direction) each time one of them changes.
struct StateTrail {
    void note(Game3DModel* f) {
        const std::string entry = std::to_string(f->animationState) + " " + f->currentAnimationName() +
                                  (f->playbackSpeed < 0.0f ? " back" : "");
        if (entries.empty() || entries.back() != entry) {
            entries.push_back(entry);
            turns.push_back(turn);
        }
        ++turn;
    }
    std::vector<std::string> entries;
    std::vector<int> turns;
    int turn = 0;
};

class FighterAnimationTest : public ::testing::Test {
protected:
    // A still fighter (the spawn stun ended) whose animation steps each turn.
    Game3DModel* fighter(const std::string& body = "fighter.rkm2") {
        Game3DModel* f = h.spawn(1, 0.0f, 0.0f, body);
        f->endStun();
        stepped.push_back(f);
        return f;
    }
    // The fighter moved since the last turn by a step at `degrees` from
    // its facing (positive towards its side vector).
    static void movedAt(Game3DModel* f, float degrees) {
        const Vector3 forward = f->getForwardVector();
        const float side[2] = {-forward.z, forward.x};
        const float a = degrees * 3.14159265f / 180.0f;
        const float dx = std::cos(a) * forward.x + std::sin(a) * side[0];
        const float dz = std::cos(a) * forward.z + std::sin(a) * side[1];
        // Both: the next update moves currentPosition into previousPosition.
        f->previousPosition[0] = f->currentPosition[0] = f->x - dx;
        f->previousPosition[1] = f->currentPosition[1] = f->y;
        f->previousPosition[2] = f->currentPosition[2] = f->z - dz;
    }
    // The states a visible stun walks through: `held` turns stunned, then
    // `after` turns once it ends.
    StateTrail stunTrail(Game3DModel* f, int held, int after) {
        StateTrail trail;
        f->stun(100.0f, true);
        for (int i = 0; i < held; ++i) {
            h.step(1);
            trail.note(f);
        }
        f->endStun();
        for (int i = 0; i < after; ++i) {
            h.step(1);
            trail.note(f);
        }
        return trail;
    }
    FighterHarness h{21};
    std::vector<Game3DModel*> stepped;
};

TEST_F(FighterAnimationTest, VariantsArePickedWithOneSynchronisedDraw) {
    Game3DModel* f = fighter();
    std::set<std::string> picked;
    for (int i = 0; i < 40; ++i) {
        const int32_t draws = syncRandomDrawCount();
        ASSERT_TRUE(f->playOneShot("hit", true, 0.0f));
        EXPECT_EQ(syncRandomDrawCount(), draws + 1);
        picked.insert(f->currentAnimationName());
    }
    EXPECT_EQ(picked, (std::set<std::string>{"hit", "hit1", "hit2"})) << "the search stops at the missing hit3";

    struct Case {
        const char* name;
        bool pickVariant;
        bool played;
        const char* clip;
    };
    for (const Case& c : std::vector<Case>{{"cheer", true, true, "cheer1"},
                                           {"cheer", false, false, "cheer1"},
                                           {"missing", true, false, "cheer1"},
                                           {"", true, false, "cheer1"},
                                           {"hit4", false, true, "hit4"}}) {
        SCOPED_TRACE(c.name);
        const int32_t draws = syncRandomDrawCount();
        EXPECT_EQ(f->playOneShot(c.name, c.pickVariant, 0.0f), c.played);
        EXPECT_EQ(f->currentAnimationName(), c.clip);
        EXPECT_EQ(syncRandomDrawCount(), draws);
    }
}

TEST_F(FighterAnimationTest, AOneShotPlaysOnceAtItsSpeedAndClearsTheQueue) {
    Game3DModel* f = fighter("fighter_frames.rkm2");
    f->timeScale = 0.5f;
    ASSERT_TRUE(f->playOneShot("attack", false, 2.0f));
    EXPECT_EQ(f->playbackSpeed, 1.0f);
    EXPECT_NE(f->stopAtEnd, 0);
    EXPECT_EQ(f->stateAnimationActive, 0);
    EXPECT_EQ(f->animationState, 0);
    f->queueOneShot("hit", false, 0.0f);
    ASSERT_EQ(f->oneShotQueue.size(), 1u);
    // A missing clip changes nothing; a played one empties the queue.
    EXPECT_FALSE(f->playOneShot("missing", false, 0.0f));
    EXPECT_EQ(f->oneShotQueue.size(), 1u);
    EXPECT_EQ(f->currentAnimationName(), "attack");
    f->animationSpeed = 1.25f;
    ASSERT_TRUE(f->playOneShot("death", false, 0.0f));
    EXPECT_EQ(f->playbackSpeed, 1.25f);
    EXPECT_TRUE(f->oneShotQueue.empty());
    // Backwards: from the end.
    ASSERT_TRUE(f->playOneShot("getup", false, -1.0f));
    EXPECT_EQ(f->playbackSpeed, -0.5f);
    EXPECT_EQ(f->frameTime, float(f->lastFrame));
    // Dead fighters play nothing.
    f->dead = 1;
    EXPECT_FALSE(f->playOneShot("hit", false, 0.0f));
}

TEST_F(FighterAnimationTest, AQueuedOneShotFollowsTheRunningOneAfterNormalState) {
    for (const char* body : {"fighter.rkm2", "fighter_frames.rkm2"}) {
        SCOPED_TRACE(body);
        auto* f = h.place(new LoggingFighter(body), 1, 0.0f, 0.0f);
        f->endStun();
        stepped = {f};
        h.step(1);
        // Only a state animation runs: at once.
        f->queueOneShot("attack", false, 0.0f);
        EXPECT_EQ(f->currentAnimationName(), "attack");
        EXPECT_TRUE(f->oneShotQueue.empty());
        f->setActionState(Game3DModel::ACTION_HIT_REACTION);
        f->queueOneShot("hit", false, 0.0f);
        f->queueOneShot("", false, 0.0f);
        f->queueOneShot("dash", false, 0.0f);
        ASSERT_EQ(f->oneShotQueue.size(), 2u);
        // "attack" lasts 0.6 s (18 turns), "hit" 0.4 s (12 turns).
        for (const auto& [clip, length] : std::vector<std::pair<std::string, int>>{{"hit", 18}, {"dash", 12}}) {
            f->log.clear();
            int turns = 0;
            while (f->log.empty() && turns < 40) {
                h.step(1);
                ++turns;
            }
            EXPECT_GE(turns, length - 1) << clip;
            EXPECT_LE(turns, length + 2) << clip;
            EXPECT_EQ(f->log, (std::vector<std::string>{"action 105", "play " + clip}));
        }
        EXPECT_TRUE(f->oneShotQueue.empty());
        // At its end the state machine takes over again.
        h.step(15);
        EXPECT_EQ(f->stateAnimationActive, 1);
        EXPECT_EQ(f->animationState, 103);
        EXPECT_EQ(f->currentAnimationName(), "idle");
        f->destroy(true);
        h.step(1);
    }
}

TEST_F(FighterAnimationTest, AFallUnderWayIsNotRestarted) {
    Game3DModel* frames = fighter("fighter_frames.rkm2");
    ASSERT_TRUE(frames->playOneShot("knockdown", false, 0.0f));
    frames->setActionState(Game3DModel::ACTION_KNOCKED_DOWN);
    const float start = float(frames->firstFrame);
    h.step(2);
    // Not yet a quarter of 24 frames in: started again.
    ASSERT_TRUE(frames->playOneShot("knockdown", false, 0.0f));
    EXPECT_EQ(frames->frameTime, start);
    h.step(8);
    const float under = frames->frameTime;
    ASSERT_GT(under, start + 6.0f);
    EXPECT_TRUE(frames->playOneShot("death", false, 0.0f));
    EXPECT_EQ(frames->frameTime, under);
    EXPECT_EQ(frames->currentAnimationName(), "knockdown");
    // A knocked-down fighter stays in its fall when it ends.
    h.step(30);
    EXPECT_EQ(frames->actionState, Game3DModel::ACTION_KNOCKED_DOWN);
    EXPECT_EQ(frames->stateAnimationActive, 0);

    Game3DModel* skeletal = fighter();
    ASSERT_TRUE(skeletal->playOneShot("knockdown", false, 0.0f));
    skeletal->setActionState(Game3DModel::ACTION_KNOCKED_DOWN);
    h.step(1);
    EXPECT_TRUE(skeletal->playOneShot("knockdown", false, 0.0f));
    EXPECT_GT(skeletal->boneController->currentTrack().elapsed, 0.0f) << "not restarted";
}

TEST_F(FighterAnimationTest, AFallDuringGetUpStartsWhereTheGetUpHasGot) {
    Game3DModel* f = fighter("fighter_frames.rkm2");
    ASSERT_TRUE(f->playOneShot("getup", false, 0.0f));
    f->setActionState(Game3DModel::ACTION_GETTING_UP);
    f->setFrame(float(f->firstFrame) + 0.4f * float(f->lastFrame - f->firstFrame));
    ASSERT_TRUE(f->playOneShot("knockdown", false, 0.0f));
    const float expected = float(f->firstFrame) + 0.6f * float(f->lastFrame - f->firstFrame);
    EXPECT_NEAR(f->frameTime, expected, 0.01f);
    // In any other state a fall starts at its beginning.
    f->setActionState(Game3DModel::ACTION_NORMAL);
    ASSERT_TRUE(f->playOneShot("knockdown", false, 0.0f));
    EXPECT_EQ(f->frameTime, float(f->firstFrame));
}

TEST_F(FighterAnimationTest, TheWalkingRuleFollowsTheAngleToTheFacing) {
    Game3DModel* f = fighter();
    f->rotationY = 30.0f;
    f->animationSpeed = 1.5f;
    struct Case {
        float degrees;
        const char* strafe;
        const char* strafeOther;
        bool dashing;
        const char* clip;
        float speed;
    };
    const std::vector<Case> cases = {
        {0.0f, "strafe", "", false, "walk", 1.5f},        {55.0f, "strafe", "", false, "walk", 1.5f},
        {-90.0f, "strafe", "", false, "strafe", 1.5f},    {90.0f, "strafe", "", false, "strafe", -1.5f},
        {90.0f, "none", "strafe", false, "strafe", 1.5f}, {-90.0f, "none", "strafe", false, "strafe", -1.5f},
        {90.0f, "none", "", false, "walk", 1.5f},         {150.0f, "strafe", "", false, "walk", -1.5f},
        {-150.0f, "strafe", "", false, "walk", -1.5f},    {150.0f, "strafe", "", true, "walk", 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " " + c.strafe + " " + c.strafeOther);
        f->strafeAnimationName = c.strafe;
        f->strafeOtherAnimationName = c.strafeOther;
        f->dashing = c.dashing ? 1 : 0;
        f->moving = 0;
        f->updateAnimationState(true);
        ASSERT_EQ(f->animationState, 103);
        f->moving = 1;
        movedAt(f, c.degrees);
        EXPECT_TRUE(f->updateAnimationState(false));
        EXPECT_EQ(f->animationState, 101);
        EXPECT_EQ(f->currentAnimationName(), c.clip);
        EXPECT_FLOAT_EQ(f->playbackSpeed, c.speed);
    }
    // 90 degrees one side forwards, the other backwards: the sides differ.
}

TEST_F(FighterAnimationTest, ARunningWalkCycleEndsBeforeTheSideStep) {
    Game3DModel* f = fighter("fighter_frames.rkm2");
    f->moving = 1;
    movedAt(f, 0.0f);
    ASSERT_TRUE(f->updateAnimationState(false));
    ASSERT_EQ(f->currentAnimationName(), "walk");
    h.step(5);
    StateTrail trail;
    for (int i = 0; i < 30; ++i) {
        movedAt(f, -90.0f);
        h.step(1);
        trail.note(f);
    }
    ASSERT_EQ(trail.entries, (std::vector<std::string>{"101 walk", "101 strafe"}));
    // The 24-frame walk had 5 turns behind it when the heading changed.
    EXPECT_GE(trail.turns[1], 17);
    EXPECT_LE(trail.turns[1], 20);
    // With keepWalkAnimationRunning a running cycle is not touched at all.
    f->keepWalkAnimationRunning = 1;
    movedAt(f, 0.0f);
    EXPECT_FALSE(f->updateAnimationState(false));
}

TEST_F(FighterAnimationTest, AVisibleStunEntersHoldsAndLeavesThroughItsTransitions) {
    for (const char* body : {"fighter_frames.rkm2", "fighter.rkm2"}) {
        SCOPED_TRACE(body);
        Game3DModel* f = fighter(body);
        h.step(1);
        const StateTrail trail = stunTrail(f, 20, 20);
        EXPECT_EQ(trail.entries, (std::vector<std::string>{"106 idle_to_stun", "104 stun", "107 stun_to_idle",
                                                           "103 idle"}));
        if (std::string(body) == "fighter_frames.rkm2") {
            // The 9-frame transitions play out.
            EXPECT_GE(trail.turns[1], 8);
            EXPECT_GE(trail.turns[3] - trail.turns[2], 8);
        }
        stepped.clear();
        f->destroy(true);
        h.step(1);
    }
}

TEST_F(FighterAnimationTest, WithoutIdleToStunTheOtherTransitionPlaysBackwards) {
    Game3DModel* f = fighter("fighter_frames.rkm2");
    f->idleToStunAnimationName = "none";
    h.step(1);
    const StateTrail trail = stunTrail(f, 20, 15);
    EXPECT_EQ(trail.entries,
              (std::vector<std::string>{"106 stun_to_idle back", "104 stun", "107 stun_to_idle", "103 idle"}));
    // Backwards through all its 9 frames.
    EXPECT_GE(trail.turns[1], 8);
}

TEST_F(FighterAnimationTest, TheSlowFactorSlowsStateAnimations) {
    Game3DModel* f = fighter();
    f->animationSpeed = 1.2f;
    struct Case {
        uint8_t affects;
        float factor;
        float speed;
    };
    for (const Case& c : std::vector<Case>{{1, 0.5f, 0.6f}, {0, 0.5f, 1.2f}, {1, 1.0f, 1.2f}}) {
        f->slowAffectsAnimation = c.affects;
        f->slowFactor = c.factor;
        f->updateAnimationState(true);
        EXPECT_FLOAT_EQ(f->playbackSpeed, c.speed);
        // Steady: the same speed on every later turn.
        h.step(3);
        EXPECT_FLOAT_EQ(f->playbackSpeed, c.speed);
    }
    f->slowFactor = 1.0f;
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

// A skeletal and a frame-animated fighter through one script of one-shots,
// queued ones, moves at angles, stuns and a fall; per turn each fighter's
// action state, animation state, clip and playback position.
std::vector<std::string> runScriptedAnimations(int turns) {
    FighterHarness h(31);
    std::vector<Game3DModel*> fighters = {h.spawn(1, 0.0f, 0.0f), h.spawn(1, 30.0f, 0.0f, "fighter_frames.rkm2")};
    static const char* const kClips[] = {"attack", "hit", "knockdown", "getup", "dash"};
    h.actions().on(50, [](const LockstepAction& a, Game3DModel* f) {
        f->playOneShot(kClips[int(a.params[0])], a.params[1] != 0.0f, a.params[2]);
    });
    h.actions().on(51, [](const LockstepAction& a, Game3DModel* f) {
        f->queueOneShot(kClips[int(a.params[0])], a.params[1] != 0.0f, a.params[2]);
    });
    h.actions().on(52, [](const LockstepAction& a, Game3DModel* f) {
        f->moving = a.params[0] != 0.0f ? 1 : 0;
        f->rotationY = a.params[1];
        f->previousPosition[0] = f->currentPosition[0] = f->x - a.params[2];
        f->previousPosition[2] = f->currentPosition[2] = f->z - a.params[3];
    });
    h.actions().on(53, [](const LockstepAction& a, Game3DModel* f) {
        f->endStun();
        f->setActionState(int32_t(a.params[0]));
    });
    std::string script;
    for (int unit : {100, 101}) {
        char lines[900];
        std::snprintf(lines, sizeof lines,
                      "12 1 53 %d 105\n14 1 50 %d 0 0\n16 1 51 %d 1 1\n18 1 51 %d 4 0 1.5\n"
                      "40 1 52 %d 1 20 0 1\n55 1 52 %d 1 20 1 0\n62 1 52 %d 1 20 0 -1\n70 1 52 %d 0 0\n"
                      "74 1 3 %d 100 1\n90 1 53 %d 105\n104 1 50 %d 2 0 0\n106 1 53 %d 102\n"
                      "110 1 50 %d 3 0\n114 1 53 %d 103\n116 1 50 %d 2 0\n",
                      unit, unit, unit, unit, unit, unit, unit, unit, unit, unit, unit, unit, unit, unit, unit);
        script += lines;
    }
    EXPECT_TRUE(h.actions().script(script));
    std::vector<std::string> record;
    for (int t = 0; t < turns; ++t) {
        h.step(1);
        for (Game3DModel* f : fighters) {
            const float at = f->hasSkeletalAnimation() && f->boneController
                                 ? f->boneController->currentTrack().elapsed
                                 : f->frameTime;
            char line[160];
            std::snprintf(line, sizeof line, "%d %d action %d state %d %s %.4f %.3f", t, f->unitNumber,
                          f->actionState, f->animationState, f->currentAnimationName().c_str(), double(at),
                          double(f->playbackSpeed));
            record.push_back(line);
        }
    }
    return record;
}

TEST(FighterAnimationDeterminism, TheSameStatesWithAndWithoutGraphics) {
    const std::vector<std::string> headless = runScriptedAnimations(130);
    std::vector<std::string> drawn;
    {
        test::FighterRecordingGraphics graphics;
        drawn = runScriptedAnimations(130);
    }
    ASSERT_EQ(headless.size(), drawn.size());
    for (size_t i = 0; i < headless.size(); ++i) ASSERT_EQ(headless[i], drawn[i]) << i;
    // The script reached every kind of state.
    std::string all;
    for (const std::string& line : headless) all += line + "\n";
    for (const char* seen : {"state 101 walk", "state 101 strafe", "state 106 idle_to_stun", "state 104 stun",
                             "state 107 stun_to_idle", "state 0 attack", "action 102 state 0 knockdown",
                             "action 103 state 0 getup", "state 0 dash"}) {
        EXPECT_NE(all.find(seen), std::string::npos) << seen;
    }
}

}  // namespace
}  // namespace keld
