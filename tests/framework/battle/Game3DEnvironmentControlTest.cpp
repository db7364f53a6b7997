// Character control of the battle world: the stick as a move action, moves
// relative to the facing, attacks, the quick turn and the camera head-bob.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/scene/Camera.h"
#include "engine/ui/windows/Window.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/weapons/Game3DWeapon.h"
#include "tests/support/FighterHarness.h"

namespace keld {
namespace {

// Keeps every queued action with its flags.
class ControlLockstep : public ILockstep {
public:
    LockstepAction* queueAction(int actionId, int flags, float p0, float p1, float p2, float p3,
                                float p4) override {
        LockstepAction a;
        a.actionId = uint16_t(actionId);
        a.params[0] = p0;
        a.params[1] = p1;
        a.params[2] = p2;
        a.params[3] = p3;
        a.params[4] = p4;
        queued.push_back(a);
        flagsSeen.push_back(flags);
        return &queued.back();
    }
    std::deque<LockstepAction> queued;
    std::vector<int> flagsSeen;
};

// A fighter that records the steps it is asked to take and takes them or not.
class ControlStepFighter : public Game3DModel {
public:
    ControlStepFighter() : Game3DModel("fighter.rkm2", 0) {}
    bool moveByInput(bool sweep, float dx, float dy, float dz) override {
        steps.push_back({dx, dy, dz});
        sweeps.push_back(sweep);
        return acceptSteps;
    }
    bool acceptSteps = true;
    std::vector<Vector3> steps;
    std::vector<bool> sweeps;
};

// A weapon that counts its uses.
class ControlCountingWeapon : public Game3DWeapon {
public:
    bool use() override {
        ++uses;
        return Game3DWeapon::use();
    }
    int uses = 0;
};

struct ControlWorld {
    ControlWorld() : world(new Game3DEnvironment()) {}
    ~ControlWorld() {
        if (world) world->destroy();
    }
    Game3DEnvironment* operator->() const { return world; }
    Game3DEnvironment* world;
};

// A fighter of the world facing along (x, 0, z), ready to move.
template <class F>
F* controlFighterFacing(test::FighterHarness& h, F* f, float x, float z, float px = 0.0f) {
    h.place(f, 1, px, 0.0f);
    h.readyToMove(f);
    f->setDirection(x, 0.0f, z);
    return f;
}

// The animations advanced in frames of 1/60 s.
void controlAdvance(float seconds) {
    const int frames = int(std::lround(seconds * 60.0f));
    for (int i = 0; i < frames; ++i) globalAnimator().advanceBy(1.0f / 60.0f);
}

int controlLinesWith(const test::FighterHarness& h, const std::string& text) {
    int n = 0;
    for (const std::string& line : h.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

TEST(Game3DEnvironmentControl, ADeflectedStickIsSentAsAForcedMoveOfTheControlledCharacter) {
    ControlLockstep turns;
    test::FighterHarness h(5, 30.0f, nullptr, &turns);
    ControlWorld w;
    Game3DModel* me = h.readyToMove(h.spawn(1, 0, 0));
    w->setControlledCharacter(me);
    applicationEvents().setFloatProperty("moveX", 0.0f);
    applicationEvents().setFloatProperty("moveY", 0.0f);
    turns.queued.clear();
    applicationEvents().setIntProperty("moved", 1, true);
    w->update();
    ASSERT_EQ(turns.queued.size(), 1u);
    const LockstepAction& a = turns.queued[0];
    EXPECT_EQ(a.actionId, 100);
    EXPECT_EQ(a.intParam, me->unitNumber);
    EXPECT_EQ(turns.flagsSeen[0], ILockstep::QUEUE_FORCE);
    EXPECT_EQ(a.params[0], 0.0001f);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(a.params[i], 0.0f) << i;
    applicationEvents().setIntProperty("moved", 0);
}

TEST(Game3DEnvironmentControl, AnOpenWindowOrAStunStillSendsAZeroMove) {
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window);
        ControlLockstep turns;
        test::FighterHarness h(5, 30.0f, nullptr, &turns);
        ControlWorld w;
        Game3DModel* me = h.readyToMove(h.spawn(1, 0, 0));
        w->setControlledCharacter(me);
        const int32_t windows = Window::openWindowCount;
        if (window) {
            Window::openWindowCount = 1;
        } else {
            me->stun(5.0f, false);
        }
        applicationEvents().setFloatProperty("moveX", 0.5f);
        applicationEvents().setFloatProperty("moveY", 0.5f);
        turns.queued.clear();
        w->moveInput[0] = w->moveInput[1] = 0.3f;
        w->moveChanged = false;
        applicationEvents().setIntProperty("moved", 1, true);
        Window::openWindowCount = windows;
        EXPECT_TRUE(w->moveChanged);
        w->update();
        ASSERT_EQ(turns.queued.size(), 1u);
        EXPECT_EQ(turns.queued[0].params[0], 0.0f);
        EXPECT_EQ(turns.queued[0].params[1], 0.0f);
        applicationEvents().setFloatProperty("moveX", 0.0f);
        applicationEvents().setFloatProperty("moveY", 0.0f);
        applicationEvents().setIntProperty("moved", 0);
    }
}

TEST(Game3DEnvironmentControl, AMoveStepsAlongTheFacingAtTheMovementsSpeed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float fx, fz, speed, dx, dy;
        bool accept, stunned;
        bool stepped;
        Vector3 step;
        int32_t moving;
        float lastX, lastY;
    };
    const Case cases[] = {
        {"forward z", 0, 1, 4, 1, 0.5f, true, false, true, {-4, 0, 2}, 2, 1, 0.5f},
        {"forward x", 1, 0, 2, 0, 1, true, false, true, {2, 0, 0}, 2, 0, 1},
        {"sideways of x", 1, 0, 2, 1, 0, true, false, true, {0, 0, 2}, 2, 1, 0},
        {"no input", 0, 1, 4, 0, 0, true, false, false, {}, 0, 0, 0},
        {"no speed", 0, 1, 0, 1, 1, true, false, false, {}, 0, 0, 0},
        {"cannot move", 0, 1, 4, 1, 1, true, true, false, {}, 0, 0, 0},
        // Refused: stopped, and the head-bob's zero move stores no input.
        {"refused", 0, 1, 4, 0, 1, false, false, true, {0, 0, 4}, 0, 0, 0},
        // A peer's numbers that are not usable change nothing at all.
        {"nan", 0, 1, 4, nan, 1, true, false, false, {}, 7, 9, 9},
        {"infinite", 0, 1, 4, 1, -inf, true, false, false, {}, 7, 9, 9},
        {"huge", 0, 1, 4, 1e30f, 0, true, false, false, {}, 7, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FighterHarness h(5);
        ControlWorld w;
        auto* f = controlFighterFacing(h, new ControlStepFighter(), c.fx, c.fz);
        const Vector3 forward = f->getForwardVector();
        ASSERT_NEAR(forward.x, c.fx, 1e-4f);
        ASSERT_NEAR(forward.z, c.fz, 1e-4f);
        w->addPlayerCharacter(f, 2);
        f->movement->moveSpeed = c.speed;
        f->acceptSteps = c.accept;
        if (c.stunned) f->stun(5.0f, false);
        f->movement->setIntProperty("moving", 7);
        f->lastMoveInput[0] = f->lastMoveInput[1] = 9.0f;
        w->moveCharacter(f, c.dx, c.dy);
        ASSERT_EQ(f->steps.size(), c.stepped ? 1u : 0u);
        if (c.stepped) {
            EXPECT_NEAR(f->steps[0].x, c.step.x, 1e-4f);
            EXPECT_NEAR(f->steps[0].y, c.step.y, 1e-4f);
            EXPECT_NEAR(f->steps[0].z, c.step.z, 1e-4f);
            EXPECT_TRUE(f->sweeps[0]);
        }
        EXPECT_EQ(f->movement->moving, c.moving);
        EXPECT_EQ(f->moving, c.moving);
        EXPECT_EQ(f->lastMoveInput[0], c.lastX);
        EXPECT_EQ(f->lastMoveInput[1], c.lastY);
    }
}

TEST(Game3DEnvironmentControl, TheControlledCharacterWalksWhereItFacesAndStops) {
    test::FighterHarness h(5);
    ControlWorld w;
    Game3DModel* me = controlFighterFacing(h, h.spawn(1, 0, 0), 0, 1);
    w->setControlledCharacter(me);
    w->sweepInputMoves = false;
    const float z0 = me->z;
    for (int i = 0; i < 5; ++i) {
        w->moveCharacter(me, 0.0f, 1.0f);
        h.step(1);
    }
    EXPECT_GT(me->z, z0 + 1.0f);
    EXPECT_NEAR(me->x, 0.0f, 1e-3f);
    EXPECT_EQ(me->moving, 2);
    w->moveCharacter(me, 0.0f, 0.0f);
    EXPECT_EQ(me->moving, 0);
    const float z1 = me->z;
    h.step(3);
    EXPECT_NEAR(me->z, z1, 1e-3f);
}

TEST(Game3DEnvironmentControl, AnAttackUsesOnlyAWeaponThatKeepsTheSelection) {
    struct Case {
        int32_t useKind;
        bool used;
    };
    for (const Case c : {Case{-1, true}, Case{133, true}, Case{135, true}, Case{129, false}, Case{131, false},
                         Case{134, false}}) {
        SCOPED_TRACE(c.useKind);
        test::FighterHarness h(5);
        ControlWorld w;
        Game3DModel* f = h.readyToMove(h.spawn(1, 0, 0));
        w->addPlayerCharacter(f, 1);
        auto* weapon = new ControlCountingWeapon();
        weapon->setName("sling");
        weapon->useKind = c.useKind;
        f->addWeapon(weapon, false);
        ASSERT_EQ(f->currentWeapon, weapon);
        w->attack(f, 0.5f, -1.0f);
        EXPECT_EQ(weapon->uses, c.used ? 1 : 0);
        const std::string line = ">> " + std::to_string(f->unitNumber) +
                                 ": shoot action with sling -- dx = 0.500000, dy = -1.000000";
        EXPECT_EQ(controlLinesWith(h, line), c.used ? 1 : 0);
    }
    // Without a weapon nothing happens.
    test::FighterHarness h(5);
    ControlWorld w;
    Game3DModel* bare = h.spawn(1, 0, 0);
    w->attack(bare, 0.0f, 0.0f);
    w->attack(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(controlLinesWith(h, "shoot action"), 0);
}

TEST(Game3DEnvironmentControl, AttackingIsAllowedOnlyForAReadyControlledCharacter) {
    struct Case {
        const char* name;
        bool controlled, dead, stunned, attacking, weapon;
        int32_t useKind;
        bool pauseOpen;
        bool allowed;
    };
    const Case cases[] = {
        {"ready", true, false, false, false, true, -1, false, true},
        {"aura weapon", true, false, false, false, true, 133, false, true},
        {"no character", false, false, false, false, true, -1, false, false},
        {"dead", true, true, false, false, true, -1, false, false},
        {"stunned", true, false, true, false, true, -1, false, false},
        {"attacking", true, false, false, true, true, -1, false, false},
        {"no weapon", true, false, false, false, false, -1, false, false},
        {"ability at a point", true, false, false, false, true, 129, false, false},
        {"pause window open", true, false, false, false, true, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FighterHarness h(5);
        ControlWorld w;
        Game3DModel* me = h.readyToMove(h.spawn(1, 0, 0));
        if (c.controlled) w->setControlledCharacter(me);
        if (c.weapon) {
            auto* weapon = new Game3DWeapon();
            weapon->useKind = c.useKind;
            me->addWeapon(weapon, false);
        }
        me->dead = c.dead ? 1 : 0;
        if (c.stunned) me->stun(5.0f, false);
        me->attackCount = c.attacking ? 1 : 0;
        GamePauseWindow* pause = nullptr;
        if (c.pauseOpen) {
            pause = new GamePauseWindow();
            pause->opened = 1;
        }
        EXPECT_EQ(w->canAttack(), c.allowed);
        if (pause) {
            pause->opened = 0;
            pause->destroy();
            deleteDeferredObjects();
        }
        me->attackCount = 0;
        me->dead = 0;
    }
}

TEST(Game3DEnvironmentControl, ASecondQuickTurnWithinItsTimeIsNotQueued) {
    ControlLockstep turns;
    test::FighterHarness h(5, 30.0f, nullptr, &turns);
    ControlWorld w;
    Game3DModel* me = h.readyToMove(h.spawn(1, 0, 0));
    w->setControlledCharacter(me);
    turns.queued.clear();
    w->quickTurn();
    w->quickTurn();
    ASSERT_EQ(turns.queued.size(), 1u);
    const LockstepAction& a = turns.queued[0];
    EXPECT_EQ(a.actionId, 110);
    EXPECT_EQ(a.intParam, me->unitNumber);
    EXPECT_EQ(turns.flagsSeen[0], ILockstep::QUEUE_FORCE);
    for (float p : a.params) EXPECT_EQ(p, 0.0f);
    globalDelayObject().advance(0.1f);
    w->quickTurn();
    EXPECT_EQ(turns.queued.size(), 1u);
    globalDelayObject().advance(0.15f);
    w->quickTurn();
    EXPECT_EQ(turns.queued.size(), 2u);

    // Nothing for a dead character or one that cannot move.
    globalDelayObject().advance(0.25f);
    me->stun(5.0f, false);
    w->quickTurn();
    me->endStun();
    me->dead = 1;
    w->quickTurn();
    me->dead = 0;
    EXPECT_EQ(turns.queued.size(), 2u);
}

TEST(Game3DEnvironmentControl, AQuickTurnTurnsTheCharacterAboutAndBlocksForItsTime) {
    ControlLockstep turns;
    test::FighterHarness h(5, 30.0f, nullptr, &turns);
    ControlWorld w;
    Game3DModel* me = h.readyToMove(h.spawn(1, 0, 0));
    Game3DModel* other = h.readyToMove(h.spawn(1, 30, 0));
    w->setControlledCharacter(me);
    w->addPlayerCharacter(other, 2);
    me->setRotation(0.0f, 30.0f, 0.0f);
    w->lookVelocity[0] = w->lookVelocity[1] = 2.0f;
    w->quickTurnCharacter(me);
    EXPECT_TRUE(w->isQuickTurning());
    EXPECT_EQ(w->lookVelocity[0], 0.0f);
    EXPECT_EQ(w->lookVelocity[1], 0.0f);
    turns.queued.clear();
    w->quickTurn();
    EXPECT_TRUE(turns.queued.empty());
    globalAnimator().advanceBy(0.1f);
    EXPECT_NEAR(me->rotationY, 120.0f, 0.5f);
    globalAnimator().advanceBy(0.15f);
    EXPECT_NEAR(me->rotationY, 210.0f, 1e-3f);
    globalDelayObject().advance(0.25f);
    EXPECT_FALSE(w->isQuickTurning());

    // Another player's character turns, and the block stays this device's.
    const float yaw = other->rotationY;
    w->quickTurnCharacter(other);
    EXPECT_FALSE(w->isQuickTurning());
    globalAnimator().advanceBy(0.25f);
    EXPECT_NEAR(other->rotationY, yaw + 180.0f, 1e-3f);

    // Dead, or unable to move: nothing.
    other->dead = 1;
    w->quickTurnCharacter(other);
    other->dead = 0;
    other->stun(5.0f, false);
    w->quickTurnCharacter(other);
    w->quickTurnCharacter(nullptr);
    globalAnimator().advanceBy(0.25f);
    EXPECT_NEAR(other->rotationY, yaw + 180.0f, 1e-3f);

    // A character deleted halfway through its turn is left alone.
    other->endStun();
    w->quickTurnCharacter(other);
    globalAnimator().advanceBy(0.05f);
    other->destroy(true);
    deleteDeferredObjects();
    globalAnimator().advanceBy(0.25f);
}

// Walks the controlled character for `frames` frames of 1/60 s; each frame
// advances the animations and then executes the move, as a turn does.
struct ControlBobSample {
    float offset[3];
    float tilt[3];
};

std::vector<ControlBobSample> controlWalk(Game3DEnvironment* w, Game3DModel* me, int frames, float dx = 0.0f,
                                          float dy = 1.0f) {
    std::vector<ControlBobSample> out;
    for (int i = 0; i < frames; ++i) {
        if (i > 0) globalAnimator().advanceBy(1.0f / 60.0f);
        w->moveCharacter(me, dx, dy);
        ControlBobSample s;
        for (int k = 0; k < 3; ++k) {
            s.offset[k] = w->bobOffset[k];
            s.tilt[k] = w->bobTilt[k];
        }
        out.push_back(s);
    }
    return out;
}

TEST(Game3DEnvironmentControl, TheWalkingHeadBobRisesEachHalfSecondWithItsDerivedValues) {
    test::FighterHarness h(5);
    ControlWorld w;
    auto* me = controlFighterFacing(h, new ControlStepFighter(), 0, 1);
    w->setControlledCharacter(me);
    const std::vector<ControlBobSample> walk = controlWalk(w.world, me, 91);
    EXPECT_EQ(w->bobState, 1);
    float peakOffset = 0.0f, peakTilt = 0.0f;
    for (size_t i = 0; i < walk.size(); ++i) {
        SCOPED_TRACE(i);
        const ControlBobSample& s = walk[i];
        // bobOffset[0]: 0 -> 1 over each half second.
        const float phase = std::fmod(float(i) / 60.0f, 0.5f) / 0.5f;
        const bool wrap = phase < 1e-3f && i > 0;
        if (!wrap) {
            EXPECT_NEAR(s.offset[0], phase, 2e-3f);
        } else {
            EXPECT_TRUE(std::fabs(s.offset[0]) < 2e-3f || std::fabs(s.offset[0] - 1.0f) < 2e-3f) << s.offset[0];
        }
        // bobOffset[1]: the triangle over it that peaks at 1.66 halfway.
        EXPECT_NEAR(s.offset[1], 1.66f * (0.5f - std::fabs(s.offset[0] - 0.5f)) / 0.5f, 1e-4f);
        // bobTilt[1] rises over the half second too; [0] peaks at 0.5; [2] follows.
        if (!wrap) EXPECT_NEAR(s.tilt[1], phase, 2e-3f);
        EXPECT_NEAR(s.tilt[0], 0.5f * (0.5f - std::fabs(s.tilt[1] - 0.5f)) / 0.5f, 1e-4f);
        EXPECT_NEAR(s.tilt[2], -0.75f * s.tilt[1], 1e-5f);
        EXPECT_EQ(s.offset[2], 0.0f);
        peakOffset = std::max(peakOffset, s.offset[1]);
        peakTilt = std::max(peakTilt, s.tilt[0]);
    }
    EXPECT_NEAR(peakOffset, 1.66f, 2e-3f);
    EXPECT_NEAR(peakTilt, 0.5f, 2e-3f);

    // Standing still with no rest amplitude stops the bob where it is.
    w->moveCharacter(me, 0.0f, 0.0f);
    EXPECT_EQ(w->bobState, 0);
    const float held = w->bobOffset[0];
    globalAnimator().advanceBy(0.2f);
    EXPECT_EQ(w->bobOffset[0], held);
    // Another player's character never moves the camera.
    auto* other = controlFighterFacing(h, new ControlStepFighter(), 0, 1, 40.0f);
    w->addPlayerCharacter(other, 2);
    controlWalk(w.world, other, 10);
    EXPECT_EQ(w->bobState, 0);
    EXPECT_EQ(w->bobOffset[0], held);
}

TEST(Game3DEnvironmentControl, SettingsAndTheZoomRestartTheWalk) {
    struct Case {
        const char* name;
        float walkOffset, scale, zoom;
        bool followsInput;
        float dy;
        // The state the change leaves; the next walk starts from 0 values.
        int32_t stateAfterChange;
        bool fromZero;
        // bobOffset[0] after 0.25 s of walking, the peak of bobOffset[1]
        // and of |bobTilt[2]| (-1: not checked).
        float quarter, peak, tilt;
    };
    const Case cases[] = {
        {"defaults", 1.66f, 1, 1, false, 1, 0, true, 0.5f, 1.66f, 0.75f},
        {"walk offset 2", 2, 1, 1, false, 1, -1, true, 1.0f, 2.0f, 0.75f},
        {"scale 2", 1.66f, 2, 1, false, 1, -1, true, 1.0f, 3.32f, 1.5f},
        // With all amplitudes 0 whatever the first walk left goes to rest.
        {"scale 0", 1.66f, 0, 1, false, 1, -1, false, 0, -1, -1},
        {"zoomed", 1.66f, 1, 2, false, 1, 1, false, 0, -1, -1},
        // Half a stick: half speed once the animations have started.
        {"follows a half stick", 1.66f, 1, 1, true, 0.5f, 0, true, (1.0f / 60 + 14.0f / 120) / 0.5f, 1.66f,
         0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FighterHarness h(5);
        ControlWorld w;
        auto* me = controlFighterFacing(h, new ControlStepFighter(), 0, 1);
        w->setControlledCharacter(me);
        w->bobFollowsInput = c.followsInput;
        controlWalk(w.world, me, 20);
        if (c.walkOffset != 1.66f) {
            w->setWalkBobOffset(c.walkOffset);
            EXPECT_EQ(w->walkBobOffset[0], c.walkOffset);
            EXPECT_EQ(w->walkBobOffset[1], c.walkOffset);
        }
        if (c.scale != 1.0f) w->setBobScale(c.scale);
        if (c.zoom != 1.0f) w->camera()->setZoom(c.zoom);
        if (c.stateAfterChange == 0) w->moveCharacter(me, 0.0f, 0.0f);
        EXPECT_EQ(w->bobState, c.stateAfterChange);
        if (c.fromZero) {
            w->bobOffset[0] = w->bobOffset[1] = 0.0f;
            for (float& t : w->bobTilt) t = 0.0f;
        }
        const std::vector<ControlBobSample> walk = controlWalk(w.world, me, 61, 0.0f, c.dy);
        EXPECT_EQ(w->bobState, 1);
        EXPECT_EQ(w->bobZoomed, c.zoom != 1.0f);
        EXPECT_NEAR(walk[15].offset[0], c.quarter, 2e-3f);
        float peak = 0.0f, tilt = 0.0f;
        for (const ControlBobSample& s : walk) {
            peak = std::max(peak, s.offset[1]);
            tilt = std::max(tilt, std::fabs(s.tilt[2]));
        }
        if (c.peak >= 0.0f) EXPECT_NEAR(peak, c.peak, 5e-3f);
        // Sampled each 1/60 s, the saw's top may fall between two samples.
        if (c.tilt >= 0.0f) EXPECT_NEAR(tilt, c.tilt, 0.05f * c.tilt);
        if (c.peak < 0.0f) {
            for (float v : walk.back().offset) EXPECT_NEAR(v, 0.0f, 1e-4f);
            for (float v : walk.back().tilt) EXPECT_NEAR(v, 0.0f, 1e-4f);
        }
    }
}

TEST(Game3DEnvironmentControl, TheRestingBobBreathesAndAWalkEndsItAtOnce) {
    test::FighterHarness h(5);
    ControlWorld w;
    auto* me = controlFighterFacing(h, new ControlStepFighter(), 0, 1);
    w->setControlledCharacter(me);
    w->bobRestAmplitude = 0.4f;
    controlWalk(w.world, me, 12);
    w->moveCharacter(me, 0.0f, 0.0f);
    EXPECT_EQ(w->bobState, 0);
    globalAnimator().advanceBy(0.3f);
    EXPECT_NEAR(w->bobOffset[0], 0.0f, 1e-4f);
    EXPECT_NEAR(w->bobOffset[1], 0.0f, 1e-4f);
    for (float t : w->bobTilt) EXPECT_NEAR(t, 0.0f, 1e-4f);
    // Then bobOffset[1] rises to the rest amplitude each 1.5 s.
    controlAdvance(0.75f);
    EXPECT_NEAR(w->bobOffset[1], 0.2f, 2e-3f);
    controlAdvance(1.5f);
    EXPECT_NEAR(w->bobOffset[1], 0.2f, 2e-3f);
    // A second zero move changes nothing.
    w->moveCharacter(me, 0.0f, 0.0f);
    controlAdvance(0.3f);
    EXPECT_NEAR(w->bobOffset[1], 0.28f, 2e-3f);

    // Walking again before the breath has begun: it never begins.
    w->moveCharacter(me, 0.0f, 1.0f);
    w->moveCharacter(me, 0.0f, 0.0f);
    globalAnimator().advanceBy(0.1f);
    const std::vector<ControlBobSample> walk = controlWalk(w.world, me, 40);
    for (const ControlBobSample& s : walk) {
        EXPECT_NEAR(s.offset[1], 1.66f * (0.5f - std::fabs(s.offset[0] - 0.5f)) / 0.5f, 1e-4f);
    }
    globalAnimator().advanceBy(1.0f / 60.0f);
    EXPECT_NEAR(w->bobOffset[1], walk.back().offset[1], 1e-4f);

    // Zoomed, the rest amplitude counts 0.04 of its value.
    w->camera()->setZoom(2.0f);
    w->bobRestAmplitude = 10.0f;
    w->moveCharacter(me, 0.0f, 0.0f);
    controlAdvance(0.3f + 0.75f);
    EXPECT_NEAR(w->bobOffset[1], 0.2f, 2e-3f);
    w->camera()->setZoom(1.0f);
}

TEST(Game3DEnvironmentControl, NoHeadBobWithoutTheCameraBob) {
    test::FighterHarness h(5);
    ControlWorld w;
    auto* me = controlFighterFacing(h, new ControlStepFighter(), 0, 1);
    w->setControlledCharacter(me);
    w->cameraBob = false;
    controlWalk(w.world, me, 20);
    EXPECT_EQ(w->bobState, -1);
    EXPECT_EQ(w->bobOffset[0], 0.0f);
    // A refused step with no camera bob keeps the input it was given.
    me->acceptSteps = false;
    w->moveCharacter(me, 0.5f, 1.0f);
    EXPECT_EQ(me->lastMoveInput[0], 0.5f);
    EXPECT_EQ(me->moving, 0);
}

TEST(Game3DEnvironmentControl, ABobRunningWhenTheWorldGoesIsDropped) {
    test::FighterHarness h(5);
    auto* w = new Game3DEnvironment();
    auto* me = controlFighterFacing(h, new ControlStepFighter(), 0, 1);
    w->setControlledCharacter(me);
    w->bobRestAmplitude = 1.0f;
    controlWalk(w, me, 5);
    w->moveCharacter(me, 0.0f, 0.0f);
    w->destroy();
    deleteDeferredObjects();
    globalAnimator().advanceBy(0.5f);
    SUCCEED();
}

}  // namespace
}  // namespace keld
