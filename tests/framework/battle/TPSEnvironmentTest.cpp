// The third-person battle world: camera modes and the follow camera, the
// look drag and its inertia, the move-and-look action with its turn
// prediction, the quick turn, the damage shake, the death rules and the
// auto-aim.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <limits>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/data/DataCollection.h"
#include "engine/input/SwipeGesture.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/core/math/Angles.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/profile/GamePlayer.h"
#include "framework/weapons/Game3DWeapon.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/progress/ProgressBar.h"
#include "tests/support/FighterHarness.h"

namespace keld {
namespace {

// Keeps every queued action; refuses them all while `refuse` is set.
class TpsLockstep : public ILockstep {
public:
    LockstepAction* queueAction(int actionId, int flags, float p0, float p1, float p2, float p3,
                                float p4) override {
        if (refuse) return nullptr;
        LockstepAction a;
        a.turn = currentTurn();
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
    int count(int id) const {
        int n = 0;
        for (const LockstepAction& a : queued) n += a.actionId == id ? 1 : 0;
        return n;
    }
    bool refuse = false;
    std::deque<LockstepAction> queued;
    std::vector<int> flagsSeen;
};

class TpsMatchNetwork : public IGameNetwork {
public:
    bool isInMatch() override { return true; }
};

// Counts the application events the world dispatches.
class TpsEvents : public Object {
public:
    TpsEvents() {
        applicationEvents().addEventListener(Game3DEnvironment::kBattleLost,
                                             SpecificFunctor<TpsEvents, Event*>(this, &TpsEvents::on));
    }
    ~TpsEvents() override { applicationEvents().removeEventListenersOf(this); }
    void on(Event*) { ++lost; }
    int lost = 0;
};

// A GamePlayer made current for the test; the settings are its properties.
struct TpsProfile {
    TpsProfile() : player(new GamePlayer()) { Profile::setSingleton(player); }
    ~TpsProfile() { Profile::setSingleton(nullptr); }
    void setInt(const char* name, int32_t v) { player->addIntProperty(name, v, true); }
    void setFloat(const char* name, float v) { player->addFloatProperty(name, v, true); }
    GamePlayer* player;
};

struct TpsWorld {
    TpsWorld() : world(new TPSEnvironment()) {}
    ~TpsWorld() {
        if (world) world->destroy();
    }
    TPSEnvironment* operator->() const { return world; }
    TPSEnvironment* world;
};

LockstepAction tpsAction(int id, const Game3DModel* f, float p0 = 0, float p1 = 0, float p2 = 0, float p3 = 0,
                         float p4 = 0, int turn = 0) {
    LockstepAction a;
    a.actionId = uint16_t(id);
    a.intParam = f ? f->unitNumber : -1;
    a.playerNumber = uint16_t(f ? f->playerNumber : 0);
    a.turn = turn;
    a.params[0] = p0;
    a.params[1] = p1;
    a.params[2] = p2;
    a.params[3] = p3;
    a.params[4] = p4;
    return a;
}

InputEvent tpsEvent(int type, float dx, float dy, int index = 0) {
    InputEvent e;
    e.set(kInputDeviceTouch, type, false, 100.0f, 100.0f);
    e.index = index;
    e.deltaX = dx;
    e.deltaY = dy;
    return e;
}

// A swipe of finger along the unit direction (x, y), recorded for it.
void tpsSwipe(int finger, float x, float y) {
    SwipeGesture gesture;
    gesture.init();
    InputEvent press = tpsEvent(kInputPress, 0.0f, 0.0f, finger);
    press.x = 200.0f;
    press.y = 200.0f;
    press.timeSeconds = 5;
    press.timeMicroseconds = 0;
    InputEvent drag = press;
    drag.type = kInputDrag;
    drag.x += 30.0f * x;
    drag.y += 30.0f * y;
    gesture.feed(press);
    gesture.feed(drag);
}

void tpsAdvance(float seconds) {
    const int frames = int(std::lround(seconds * 60.0f));
    for (int i = 0; i < frames; ++i) {
        globalAnimator().advanceBy(1.0f / 60.0f);
        globalDelayObject().advance(1.0f / 60.0f);
    }
}

TEST(TPSEnvironment, StartsInModeZeroWithAnUnlitFlashLightAndTheStickProperties) {
    test::FighterHarness h(5);
    TpsWorld w;
    EXPECT_EQ(w->getClassName(), "TPSEnvironment");
    EXPECT_EQ(w->cameraMode, 0);
    EXPECT_EQ(w->cameraDistance, 120.0f);
    EXPECT_EQ(w->cameraAngle, 20.0f);
    EXPECT_EQ(w->cameraSmoothing, 0.25f);
    ASSERT_NE(w->flashLight, nullptr);
    EXPECT_EQ(w->flashLight->type(), Light::Point);
    EXPECT_FALSE(w->flashLight->isActive());
    EXPECT_EQ(w->flashLight->priority, -100);
    EXPECT_FLOAT_EQ(w->flashLight->ambientStrength, 0.4f);
    EXPECT_EQ(w->flashLight->fadeStart(), 150.0f);
    EXPECT_EQ(w->flashLight->fadeEnd(), 200.0f);
    // Objects that only touch its range are lit: 20 past the range with a
    // radius of 25 is in, with a radius of 15 out.
    const float near[3] = {220.0f, 0.0f, 0.0f};
    float priority = 0.0f, distance = 0.0f;
    w->flashLight->setPosition(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(w->flashLight->inRange(near, 25.0f, 1.0f, priority, distance));
    EXPECT_FALSE(w->flashLight->inRange(near, 15.0f, 1.0f, priority, distance));
    EXPECT_EQ(applicationEvents().getIntProperty("moveFinger"), -1);
    EXPECT_EQ(applicationEvents().getIntProperty("attackFinger"), -1);
    // The attack stick's properties reach the attack input.
    applicationEvents().setIntProperty("attacked", 1, true);
    EXPECT_EQ(w->attackInput, 1);
    applicationEvents().setIntProperty("attacked", 0, true);
    applicationEvents().setIntProperty("autoAimAttacked", 1, true);
    EXPECT_EQ(w->attackInput, 1);
    applicationEvents().setIntProperty("autoAimAttacked", 0, true);
}

TEST(TPSEnvironment, CameraModesSetTheirValuesAndTheLastNormalMode) {
    struct Case {
        int32_t mode;
        float distance, angle, pitchMin, pitchMax;
        int32_t lastNormal;
    };
    test::FighterHarness h(5);
    TpsWorld w;
    w->setControlledCharacter(h.spawn(1, 0, 0));
    w->setCameraMode(1, 0.0f);
    for (const Case c : {Case{0, 120, 20, 0, 0, 0}, Case{1, 375, 35, 0, 0, 1}, Case{2, 350, 50, -60, 60, 1},
                         Case{3, 375, 35, 0, 0, 1}}) {
        SCOPED_TRACE(c.mode);
        w->cameraPitchOffset = 7.0f;
        w->setCameraMode(c.mode, 0.0f);
        EXPECT_EQ(w->cameraMode, c.mode);
        EXPECT_EQ(w->cameraDistance, c.distance);
        EXPECT_EQ(w->cameraAngle, c.angle);
        EXPECT_EQ(w->pitchMin, c.pitchMin);
        EXPECT_EQ(w->pitchMax, c.pitchMax);
        // Free look keeps the player's pitch.
        EXPECT_EQ(w->cameraPitchOffset, c.mode == 2 ? 7.0f : 0.0f);
        EXPECT_EQ(w->lastNormalMode, c.lastNormal);
        if (c.mode == 2) EXPECT_EQ(w->modeBeforeFreeLook, 1);
    }
    // Another mode is only stored.
    w->setCameraMode(9, 0.0f);
    EXPECT_EQ(w->cameraMode, 9);
    EXPECT_EQ(w->cameraDistance, 375.0f);
}

TEST(TPSEnvironment, AModeTransitionEasesAndReappliesTheFocusUntilItEnds) {
    test::FighterHarness h(5);
    TpsWorld w;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    w->setCameraMode(1, 0.5f);
    EXPECT_TRUE(w->cameraTransitionRunning);
    tpsAdvance(0.25f);
    EXPECT_GT(w->cameraDistance, 120.0f);
    EXPECT_LT(w->cameraDistance, 375.0f);
    // Quadratic ease-out: past halfway at half the time.
    EXPECT_GT(w->cameraDistance, 120.0f + (375.0f - 120.0f) * 0.5f);
    w->update();
    const float d = std::hypot(w->cameraOffset[1], w->cameraOffset[2]);
    EXPECT_NEAR(d, w->cameraDistance, 0.01f);
    tpsAdvance(0.3f);
    EXPECT_FALSE(w->cameraTransitionRunning);
    EXPECT_EQ(w->cameraDistance, 375.0f);
}

TEST(TPSEnvironment, TheFocusOfModeZeroSitsAboveAndBehind) {
    test::FighterHarness h(5);
    TpsWorld w;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    w->setCameraFocus(0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(w->cameraOffset[1], 41.04f, 0.01f);
    EXPECT_NEAR(std::hypot(w->cameraOffset[0], w->cameraOffset[2]), 112.76f, 0.01f);
    EXPECT_EQ(w->cameraBaseRotation[0], 20.0f);
    // Placed at once, behind the character's facing.
    const Vector3 p = w->camera()->getPosition();
    const Vector3 f = me->getForwardVector();
    EXPECT_NEAR(p.y - me->y, 41.04f, 0.01f);
    EXPECT_NEAR((p.x - me->x) * f.x + (p.z - me->z) * f.z, -112.76f, 0.02f);
    EXPECT_NEAR(w->camera()->rotationX(), 20.0f, 0.001f);
    // Without a distance: three times the character's height, else 60.
    w->cameraDistance = 0.0f;
    w->setCameraFocus(0.0f, 5.0f, 0.0f);
    const float d = std::hypot(w->cameraOffset[1] - 5.0f, w->cameraOffset[2]);
    EXPECT_GT(d, 0.0f);
    EXPECT_EQ(w->cameraFocus[1], 5.0f);
}

TEST(TPSEnvironment, TheCameraFollowsTheCharactersYawAndTheTurnsStillOnTheirWay) {
    for (float yaw : {0.0f, 90.0f, -135.0f}) {
        SCOPED_TRACE(yaw);
        test::FighterHarness h(5);
        TpsWorld w;
        Game3DModel* me = h.spawn(1, 30, -20);
        w->setControlledCharacter(me);
        me->setRotation(0.0f, yaw, 0.0f);
        w->pendingYaw = 25.0f;
        w->setCameraFocus(0.0f, 0.0f, 0.0f);
        Camera* cam = w->camera();
        EXPECT_NEAR(wrapAngleRange(cam->rotationY() - (yaw + 25.0f), -180.0f, 180.0f), 0.0f, 0.01f);
        // Behind the facing the camera will have once the turn arrives.
        me->setRotation(0.0f, yaw + 25.0f, 0.0f);
        const Vector3 f = me->getForwardVector();
        const Vector3 p = cam->getPosition();
        EXPECT_NEAR((p.x - me->x) * f.x + (p.z - me->z) * f.z, -112.76f, 0.05f);
        EXPECT_NEAR((p.x - me->x) * f.z - (p.z - me->z) * f.x, 0.0f, 0.05f);
    }
}

TEST(TPSEnvironment, TheCameraEasesByTheSmoothingAndTakesTheShortWayRound) {
    test::FighterHarness h(5);
    TpsWorld w;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    Camera* cam = w->camera();
    const Vector3 start = cam->getPosition();
    me->setPosition(40.0f, me->y, 0.0f);
    me->setRotation(0.0f, 170.0f, 0.0f);
    cam->setRotation(20.0f, -170.0f, 0.0f);
    w->updateCamera();
    // The character's position is published for effect code.
    EXPECT_EQ(Game3DEnvironment::sharedCharacterPosition[0], 40.0f);
    EXPECT_EQ(Game3DEnvironment::sharedCharacterPosition[1], me->y);
    EXPECT_EQ(Game3DEnvironment::sharedCharacterPosition[2], 0.0f);
    // A quarter of the way, and 20 degrees the short way round is 5.
    const Vector3 p = cam->getPosition();
    EXPECT_GT(p.x, start.x);
    EXPECT_NEAR(cam->rotationY(), 185.0f, 0.01f);
    // The head-bob's tilt: roll, and a screen rotation while it tilts.
    w->bobTilt[2] = 3.0f;
    w->bobTilt[0] = 2.0f;
    w->updateCamera();
    EXPECT_EQ(cam->rotationZ(), 3.0f);
}

TEST(TPSEnvironment, ADragTurnsAndPitchesByTheSensitivity) {
    struct Case {
        float sensitivity, zoom;
        int inverseX, inverseY;
        float turn, pitch;
    };
    for (const Case c : {Case{1.0f, 1.0f, 0, 0, 6.0f, 3.0f}, Case{2.0f, 1.0f, 0, 0, 12.0f, 6.0f},
                         Case{1.0f, 2.0f, 0, 0, 1.5f, 0.75f}, Case{1.0f, 1.0f, 1, 1, -6.0f, -3.0f}}) {
        SCOPED_TRACE(c.sensitivity * 10 + c.zoom + c.inverseX);
        test::FighterHarness h(5);
        TpsProfile profile;
        profile.setFloat("sensitivity", c.sensitivity);
        profile.setInt("inverseLookX", c.inverseX);
        profile.setInt("inverseLookY", c.inverseY);
        TpsWorld w;
        w->setControlledCharacter(h.spawn(1, 0, 0));
        w->camera()->setZoom(c.zoom);
        InputEvent drag = tpsEvent(kInputDrag, 10.0f, -5.0f);
        EXPECT_TRUE(w->dispatchInput(drag));
        EXPECT_TRUE(w->looking);
        EXPECT_FLOAT_EQ(w->turnInput, c.turn);
        EXPECT_FLOAT_EQ(w->pitchInput, c.pitch);
        EXPECT_FLOAT_EQ(w->lookDragDistance, std::fabs(c.turn));
    }
}

TEST(TPSEnvironment, LookInputThatCannotApplyIsIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    test::FighterHarness h(5);
    TpsWorld w;
    w->setControlledCharacter(h.spawn(1, 0, 0));
    applicationEvents().setIntProperty("moveFinger", 2, true);
    InputEvent onStick = tpsEvent(kInputDrag, 10.0f, 0.0f, 2);
    w->dispatchInput(onStick);
    EXPECT_FALSE(w->looking);
    applicationEvents().setIntProperty("moveFinger", -1, true);
    for (const auto& [dx, dy] : {std::pair{nan, 1.0f}, std::pair{1.0f, inf}, std::pair{-inf, 0.0f}}) {
        InputEvent bad = tpsEvent(kInputDrag, dx, dy);
        w->dispatchInput(bad);
    }
    EXPECT_EQ(w->turnInput, 0.0f);
    EXPECT_EQ(w->pitchInput, 0.0f);
    EXPECT_FALSE(w->looking);
    InputEvent badTap = tpsEvent(kInputTap, 0.0f, 0.0f);
    badTap.x = nan;
    w->looking = true;
    w->dispatchInput(badTap);
    EXPECT_TRUE(w->looking);
    // Suspended control looks at nothing.
    w->controlEnabled = false;
    InputEvent drag = tpsEvent(kInputDrag, 10.0f, 0.0f);
    w->dispatchInput(drag);
    EXPECT_EQ(w->turnInput, 0.0f);
}

TEST(TPSEnvironment, TheAnalogLookActionIsSquaredAndScaled) {
    test::FighterHarness h(5);
    TpsWorld w;
    w->setControlledCharacter(h.spawn(1, 0, 0));
    InputEvent e;
    e.setNamed("Look", 0, kInputDeviceGamePad, kInputPadAxis, true, 0.5f, 0.0f);
    e.deltaX = 0.5f;
    e.deltaY = 0.0f;
    // Without a registered "Look" action the axis is nobody's look.
    w->dispatchInput(e);
    EXPECT_EQ(w->turnInput, 0.0f);
    auto* layer = new ActionLayer(8);
    layer->addAction("Look", 0, 0, 1);
    layer->addAction("Quick Turn", 0, 0, 1);
    registerActionLayer(8, layer);
    postProcessInputActions();
    w->dispatchInput(e);
    EXPECT_NEAR(w->turnInput, 1.05f, 1e-5f);
    EXPECT_EQ(w->pitchInput, 0.0f);
    InputEvent up = e;
    up.type = kInputPadAxis;
    up.deltaX = 0.0f;
    up.deltaY = -0.5f;
    w->dispatchInput(up);
    EXPECT_NEAR(w->pitchInput, 0.6f, 1e-5f);
    // The pad's "Look" button ends the look; "Quick Turn" asks for a turn.
    InputEvent lookUp;
    lookUp.setNamed("Look", 0, kInputDeviceGamePad, kInputPadButtonUp, false, 0.0f, 0.0f);
    w->dispatchInput(lookUp);
    EXPECT_FALSE(w->looking);
    EXPECT_EQ(w->lookDragDistance, 0.0f);
    resetInputActions();
}

TEST(TPSEnvironment, ADeadCharactersDragTurnsTheCameraOnly) {
    TpsLockstep turns;
    test::FighterHarness h(5, 30.0f, nullptr, &turns);
    TpsWorld w;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    w->loseWhenTeamDead = false;
    w->setCameraMode(2, 0.0f);
    me->dead = 1;
    Camera* cam = w->camera();
    cam->setRotation(10.0f, 40.0f, 0.0f);
    InputEvent drag = tpsEvent(kInputDrag, 10.0f, -5.0f);
    w->dispatchInput(drag);
    EXPECT_FLOAT_EQ(cam->rotationX(), 13.0f);
    EXPECT_FLOAT_EQ(cam->rotationY(), 46.0f);
    EXPECT_EQ(w->turnInput, 0.0f);
    EXPECT_EQ(w->pitchInput, 0.0f);
    EXPECT_NEAR(w->lookDragDistance, std::sqrt(45.0f), 1e-4f);
    // Clamped to the mode's pitch.
    InputEvent far = tpsEvent(kInputDrag, 0.0f, -200.0f);
    w->dispatchInput(far);
    EXPECT_EQ(cam->rotationX(), 60.0f);
    turns.queued.clear();
    w->update();
    EXPECT_EQ(turns.count(TPSEnvironment::kMoveAndLookAction), 0);
}

// After its behaviours the world brings its table up to date and shows its
// fighters; their own updates left that to it.
TEST(TPSEnvironment, AStepBringsTheFightersRowsUpToDateAndShowsTheirBars) {
    TpsLockstep turns;
    test::FighterHarness h(5, 30.0f, nullptr, &turns);
    TpsWorld w;
    Game3DModel* f = h.spawn(1, 0, 0);
    ASSERT_EQ(f->fighterTable(), w->ownFighterTable());
    f->showHealthBar = 1;
    f->hp = f->maxHp * 0.5f;
    w->update();
    f->setPosition(30.0f, 0.0f, -20.0f);
    w->update();
    ASSERT_NE(f->healthBar, nullptr);
    EXPECT_EQ(f->healthBar->getValue(), double(f->hp));
    EXPECT_EQ(f->healthBarHolder.as<Layout>()->x, 30.0f);
    EXPECT_EQ(w->ownFighterTable()->x[size_t(f->fighterRow())], 30.0f);
    EXPECT_EQ(w->ownFighterTable()->firstStaleRow(), -1);
}

TEST(TPSEnvironment, ReleasedLookKeepsTurningWithInertia) {
    test::FighterHarness h(5);
    TpsWorld w;
    w->setControlledCharacter(h.spawn(1, 0, 0));
    w->controlEnabled = false;
    InputEvent release = tpsEvent(kInputRelease, 0.0f, 0.0f);
    w->dispatchInput(release);
    w->controlEnabled = true;
    EXPECT_FALSE(w->looking);
    w->lookVelocity[1] = 10.0f;
    std::vector<float> seen;
    float speed = 10.0f;
    for (int i = 0; i < 40 && speed > 0.0f; ++i) {
        w->turnInput = 0.0f;
        w->update();
        speed = w->lookVelocity[1];
        seen.push_back(speed);
    }
    ASSERT_GE(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 8.0f);
    EXPECT_FLOAT_EQ(seen[1], 6.4f);
    EXPECT_EQ(seen.back(), 0.0f);
    EXPECT_GT(seen[seen.size() - 2], 0.01f / 0.8f * 0.8f);
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

TEST(TPSEnvironment, LookInputIsSentAsOneMoveAndLookActionAndPredicted) {
    TpsLockstep turns;
    test::FighterHarness h(5, 30.0f, nullptr, &turns);
    TpsWorld w;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    turns.queued.clear();
    InputEvent drag = tpsEvent(kInputDrag, 10.0f, -5.0f);
    w->dispatchInput(drag);
    w->update();
    ASSERT_EQ(turns.count(TPSEnvironment::kMoveAndLookAction), 1);
    const LockstepAction& a = turns.queued.back();
    EXPECT_EQ(a.intParam, me->unitNumber);
    EXPECT_EQ(turns.flagsSeen.back(), ILockstep::QUEUE_FORCE);
    EXPECT_FLOAT_EQ(a.params[3], 3.0f);
    EXPECT_FLOAT_EQ(a.params[4], 6.0f);
    EXPECT_FLOAT_EQ(w->pendingYaw, 6.0f);
    EXPECT_FLOAT_EQ(w->pendingPitch, 3.0f);
    EXPECT_EQ(w->pendingTurnNumbers, std::vector<int32_t>{turns.currentTurn()});
    EXPECT_EQ(w->turnInput, 0.0f);
    // The camera already shows the turn.
    EXPECT_NEAR(w->camera()->rotationY(), me->rotationY + 6.0f * 0.25f + 0.0f, 6.0f);

    // Executed: the prediction drains and the character turns.
    LockstepAction back = a;
    back.playerNumber = uint16_t(me->playerNumber);
    const float yaw = me->rotationY;
    w->executeAction(back);
    EXPECT_FLOAT_EQ(me->rotationY, yaw + 6.0f);
    EXPECT_EQ(w->pendingYaw, 0.0f);
    EXPECT_EQ(w->pendingPitch, 0.0f);
    EXPECT_TRUE(w->pendingTurnNumbers.empty());
}

TEST(TPSEnvironment, ARefusedActionLeavesNoPrediction) {
    TpsLockstep turns;
    test::FighterHarness h(5, 30.0f, nullptr, &turns);
    TpsWorld w;
    w->setControlledCharacter(h.spawn(1, 0, 0));
    turns.refuse = true;
    InputEvent drag = tpsEvent(kInputDrag, 10.0f, -5.0f);
    w->dispatchInput(drag);
    w->update();
    EXPECT_TRUE(w->pendingTurnNumbers.empty());
    EXPECT_EQ(w->pendingYaw, 0.0f);
    EXPECT_EQ(w->pendingPitch, 0.0f);
    EXPECT_EQ(w->turnInput, 0.0f);
}

TEST(TPSEnvironment, ATurnUsesTheActingCharactersClock) {
    test::FighterHarness h(5);
    TpsWorld w;
    Game3DModel* me = h.spawn(1, 0, 0);
    Game3DModel* other = h.spawn(1, 30, 0);
    w->setControlledCharacter(me);
    w->addPlayerCharacter(other, 2);
    other->timeScale = 0.5f;
    me->timeScale = 1.0f;
    const float yaw = other->rotationY;
    w->executeAction(tpsAction(101, other, 0, 0, 0, 0, 10.0f));
    EXPECT_FLOAT_EQ(other->rotationY, yaw + 5.0f);
    // The camera's prediction keeps the controlled character's clock.
    me->timeScale = 0.5f;
    w->pendingYaw = 10.0f;
    w->setCameraFocus(0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(wrapAngleRange(w->camera()->rotationY() - (me->rotationY + 5.0f), -180.0f, 180.0f), 0.0f, 0.01f);
}

TEST(TPSEnvironment, PeersActOnlyForTheirOwnCharactersWithUsableNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int id;
        int player;  // 0: the character's own
        float p[5];
    };
    const Case cases[] = {
        {"another player's turn", 101, 7, {0, 0, 0, 0, 10}},
        {"a turn that is not a number", 101, 0, {0, 0, 0, 0, nan}},
        {"a turn beyond 1e6", 101, 0, {0, 0, 0, 0, 2e6f}},
        {"a move that is not a number", 101, 0, {nan, 0, 0, 0, 10}},
        {"another player's point", 114, 7, {1, 2, 3, 805, 0}},
        {"a point beyond 1e6", 114, 0, {1, -3e6f, 3, 805, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FighterHarness h(5);
        TpsWorld w;
        Game3DModel* me = h.spawn(1, 0, 0);
        w->setControlledCharacter(me);
        w->pendingYaw = 4.0f;
        LockstepAction a = tpsAction(c.id, me, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4]);
        if (c.player != 0) a.playerNumber = uint16_t(c.player);
        const float yaw = me->rotationY;
        w->executeAction(a);
        EXPECT_EQ(me->rotationY, yaw);
        EXPECT_EQ(w->pendingYaw, 4.0f);
        EXPECT_TRUE(w->pendingAbilityUses.empty());
    }
}

TEST(TPSEnvironment, AnExecutedPitchMovesTheCameraPitchWithinItsLimits) {
    test::FighterHarness h(5);
    TpsWorld w;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    w->setCameraMode(2, 0.0f);
    w->executeAction(tpsAction(101, me, 0, 0, 0, 15.0f, 0));
    EXPECT_EQ(w->cameraPitchOffset, 15.0f);
    w->executeAction(tpsAction(101, me, 0, 0, 0, 100.0f, 0));
    EXPECT_EQ(w->cameraPitchOffset, 60.0f);
    // With a recentre delay it comes back to 0 afterwards.
    w->pitchRecentreDelay = 0.5f;
    w->pitchCamera(-10.0f, -60.0f, 60.0f, 0.0f);
    EXPECT_EQ(w->cameraPitchOffset, 50.0f);
    tpsAdvance(1.5f);
    EXPECT_EQ(w->cameraPitchOffset, 0.0f);
    // Dead: nothing.
    me->dead = 1;
    w->pitchCamera(10.0f, -60.0f, 60.0f, 0.0f);
    EXPECT_EQ(w->cameraPitchOffset, 0.0f);
}

TEST(TPSEnvironment, QuickTurnsFollowTheProfileAndTheCharacter) {
    struct Case {
        const char* name;
        int doubleTap, swipe;
        float swipeY;
        bool dead;
        int fromDoubleTap, fromSwipe;
    };
    const Case cases[] = {
        {"double tap allowed", 1, 0, -0.7f, false, 1, 0},
        {"double tap off", 0, 0, -0.7f, false, 0, 0},
        {"swipe down on", 1, 1, -0.7f, false, 1, 1},
        {"swipe not far enough down", 1, 1, -0.5f, false, 1, 0},
        {"dead", 1, 1, -0.7f, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TpsLockstep turns;
        test::FighterHarness h(5, 30.0f, nullptr, &turns);
        TpsProfile profile;
        profile.setInt("doubleTapMoveStickToTurnAround", c.doubleTap);
        profile.setInt("swipeDownToTurnAround", c.swipe);
        TpsWorld w;
        Game3DModel* me = h.readyToMove(h.spawn(1, 0, 0));
        w->setControlledCharacter(me);
        w->loseWhenTeamDead = false;
        if (c.dead) me->dead = 1;
        turns.queued.clear();
        applicationEvents().dispatchEvent(TPSEnvironment::kMoveStickDoubleTap);
        EXPECT_EQ(turns.count(TPSEnvironment::kQuickTurnRequestAction), c.fromDoubleTap);
        globalDelayObject().advance(1.0f);
        w->endQuickTurn();
        turns.queued.clear();
        tpsSwipe(3, std::sqrt(1.0f - c.swipeY * c.swipeY), c.swipeY);
        ASSERT_NEAR(getSwipeDirection(3).y, c.swipeY, 1e-4f);
        InputEvent swipe = tpsEvent(kInputSwipe, 0.0f, 0.0f, 3);
        w->dispatchInput(swipe);
        EXPECT_EQ(turns.count(TPSEnvironment::kQuickTurnRequestAction), c.fromSwipe);
        if (c.fromDoubleTap) {
            EXPECT_EQ(turns.queued.empty() ? me->unitNumber : turns.queued.front().intParam, me->unitNumber);
        }
    }
}

TEST(TPSEnvironment, DamageShakesTheCameraByItsShareOfTheHealth) {
    struct Case {
        float damage, strength, duration;
    };
    for (const Case c : {Case{10.0f, 8.0f, 0.48f}, Case{2.0f, 3.0f, 0.18f}, Case{5.0f, 5.0f, 0.3f}}) {
        SCOPED_TRACE(c.damage);
        test::FighterHarness h(5);
        TpsWorld w;
        Game3DModel* me = h.spawn(1, 0, 0);
        w->setControlledCharacter(me);
        me->maxHp = 100.0f;
        const float before = Game3DEnvironment::damageTaken;
        w->onDamageTaken(c.damage, 0, 0, 0);
        EXPECT_FLOAT_EQ(Game3DEnvironment::damageTaken, before + c.damage);
        const CameraShake& s = w->camera()->shakeState();
        EXPECT_TRUE(w->camera()->isShaking());
        EXPECT_EQ(s.segmentCount - 1, int(c.strength));
        EXPECT_GE(s.magnitude, 0.75f * c.strength);
        EXPECT_LT(s.magnitude, c.strength);
        EXPECT_NEAR(s.duration, c.duration, 1e-5f);
    }
    // Nothing that is not a number, nothing negative, nothing when dead.
    test::FighterHarness h(5);
    TpsWorld w;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    const float before = Game3DEnvironment::damageTaken;
    w->onDamageTaken(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0);
    EXPECT_FALSE(w->camera()->isShaking());
    EXPECT_EQ(Game3DEnvironment::damageTaken, before);
    w->onDamageTaken(-4.0f, 0, 0, 0);
    EXPECT_FALSE(w->camera()->isShaking());
    me->dead = 1;
    w->onDamageTaken(50.0f, 0, 0, 0);
    EXPECT_FALSE(w->camera()->isShaking());
}

TEST(TPSEnvironment, AimedAttacksAreThePlayersStraightAndBallisticShots) {
    test::FighterHarness h(5);
    TpsWorld w;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    auto* weapon = new Game3DWeapon();
    me->addWeapon(weapon, false);
    for (int type : {801, 805, 806, 807, 810}) {
        weapon->projectileType = type;
        EXPECT_TRUE(w->isAimedAttack(me, weapon)) << type;
        weapon->useKind = GameWeapon::kChargeAttack;
        EXPECT_FALSE(w->isAimedAttack(me, weapon)) << type;
        weapon->useKind = GameWeapon::kPlainWeapon;
    }
    for (int type : {802, 803, 804, 808, 809}) {
        weapon->projectileType = type;
        EXPECT_FALSE(w->isAimedAttack(me, weapon)) << type;
    }
    weapon->projectileType = 801;
    EXPECT_FALSE(w->isAimedAttack(me, nullptr));
    me->playerControlled = 0;
    EXPECT_FALSE(w->isAimedAttack(me, weapon));
}

TEST(TPSEnvironment, DeathLosesOnlyWithoutALivingTeammate) {
    struct Case {
        const char* name;
        bool rule, teammate;
        int lost;
        bool control;
    };
    const Case cases[] = {
        {"no teammate", true, false, 1, true},
        {"a living teammate", true, true, 0, false},
        {"rule off", false, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FighterHarness h(5);
        TpsEvents events;
        TpsWorld w;
        Game3DModel* me = h.spawn(1, 0, 0);
        w->setControlledCharacter(me);
        w->loseWhenTeamDead = c.rule;
        if (c.teammate) w->addPlayerCharacter(h.spawn(1, 20, 0), 2);
        w->setCameraMode(2, 0.0f);
        w->cameraPitchOffset = 30.0f;
        me->hp = 0.0f;
        me->setIntProperty("dead", 1, true);
        EXPECT_EQ(events.lost, c.lost);
        EXPECT_EQ(w->controlEnabled, c.control);
        if (c.teammate) {
            tpsAdvance(0.25f);
            EXPECT_GT(w->cameraPitchOffset, 0.0f);
            tpsAdvance(0.3f);
            EXPECT_EQ(w->cameraPitchOffset, 0.0f);
        } else {
            EXPECT_EQ(w->cameraPitchOffset, 30.0f);
        }
        // Revived.
        w->lookVelocity[1] = 3.0f;
        me->hp = 10.0f;
        me->setIntProperty("dead", 0, true);
        EXPECT_FALSE(w->battleLost);
        EXPECT_TRUE(w->controlEnabled);
        EXPECT_EQ(w->lookVelocity[1], 0.0f);
    }
}

TEST(TPSEnvironment, AMatchIsLostOnceNoPlayerCharacterOfTheTeamLives) {
    test::FighterHarness h(5, 30.0f, new TpsMatchNetwork(), nullptr);
    TpsEvents events;
    TpsWorld w;
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    Game3DModel* mate = h.spawn(1, 20, 0);
    w->addPlayerCharacter(mate, 2);
    me->hp = 0.0f;
    w->update();
    EXPECT_EQ(events.lost, 0);
    mate->hp = 0.0f;
    w->update();
    w->update();
    EXPECT_EQ(events.lost, 1);
    EXPECT_TRUE(w->battleLost);
    // The camera keeps following after the end.
    const int frames = Game3DEnvironment::frameCounter;
    w->update();
    EXPECT_EQ(Game3DEnvironment::frameCounter, frames + 1);
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

// The controlled character at the origin facing its forward vector, with a
// ranged weapon of no range of its own, and auto-aim on in the profile.
struct TpsAimScene {
    explicit TpsAimScene(int autoAim = 1) : h(5) {
        profile.setInt("autoAim", autoAim);
        me = h.spawn(1, 0, 0);
        world->setControlledCharacter(me);
        weapon = new Game3DWeapon();
        weapon->projectileRef = 3;
        weapon->range = 0.0f;
        me->addWeapon(weapon, false);
        forward = me->getForwardVector();
        right = me->getRightVector();
    }
    // An enemy at the distance, `degrees` to the right of the facing.
    Game3DModel* enemyAt(float distance, float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        const float x = (forward.x * std::cos(a) + right.x * std::sin(a)) * distance;
        const float z = (forward.z * std::cos(a) + right.z * std::sin(a)) * distance;
        Game3DModel* e = h.spawn(2, x, z);
        enemies.add(e);
        return e;
    }
    test::FighterHarness h;
    TpsProfile profile;
    TpsWorld world;
    Game3DModel* me = nullptr;
    Game3DWeapon* weapon = nullptr;
    Vector3 forward, right;
    DataCollection enemies;
};

TEST(TPSEnvironment, AutoAimTurnsTowardTheEnemyNearestTheFacing) {
    TpsAimScene s;
    s.enemyAt(200.0f, 30.0f);
    Game3DModel* best = s.enemyAt(150.0f, -20.0f);
    s.world->updateAutoAim(&s.enemies);
    ASSERT_TRUE(s.world->autoAimSteering);
    EXPECT_EQ(s.world->autoAimTarget, best);
    EXPECT_NEAR(std::fabs(s.world->turnInput), 20.0f * 0.8f, 0.05f);
    // Turning by it brings the facing closer to the enemy.
    const float before = std::acos(std::clamp(s.forward.dot(Vector3{best->x, 0, best->z}.normalized()), -1.f, 1.f));
    s.me->setRotation(s.me->rotationX, s.me->rotationY + s.world->turnInput, s.me->rotationZ);
    const Vector3 f = s.me->getForwardVector();
    const float after = std::acos(std::clamp(f.dot(Vector3{best->x, 0, best->z}.normalized()), -1.f, 1.f));
    EXPECT_LT(after, before * 0.5f);
    // Tracked: the enemy's end clears it.
    best->destroy(false);
    EXPECT_EQ(s.world->autoAimTarget, nullptr);
}

TEST(TPSEnvironment, AutoAimChoosesTheLaterOfEqualAnglesAndKeepsToConeAndReach) {
    {
        TpsAimScene s;
        s.enemyAt(100.0f, 10.0f);
        Game3DModel* later = s.enemyAt(300.0f, 10.0f);
        s.world->updateAutoAim(&s.enemies);
        EXPECT_EQ(s.world->autoAimTarget, later);
    }
    {
        TpsAimScene s;
        s.enemyAt(100.0f, 50.0f);   // outside the 45 degree cone
        s.enemyAt(600.0f, 5.0f);    // beyond the reach of 500
        s.world->updateAutoAim(&s.enemies);
        EXPECT_FALSE(s.world->autoAimSteering);
        EXPECT_EQ(s.world->autoAimTarget, nullptr);
        EXPECT_EQ(s.world->turnInput, 0.0f);
        // The weapon's own range reaches further.
        s.weapon->range = 700.0f;
        s.world->updateAutoAim(&s.enemies);
        EXPECT_TRUE(s.world->autoAimSteering);
    }
    {
        // Melee: the weapon's arc is the cone and the reach at least 350.
        TpsAimScene s;
        s.weapon->projectileRef = -1;
        s.weapon->effectArc = 60.0f;
        Game3DModel* e = s.enemyAt(300.0f, 50.0f);
        s.world->updateAutoAim(&s.enemies);
        EXPECT_EQ(s.world->autoAimTarget, e);
        s.weapon->effectArc = 40.0f;
        s.world->updateAutoAim(&s.enemies);
        EXPECT_EQ(s.world->autoAimTarget, nullptr);
    }
}

TEST(TPSEnvironment, AutoAimStandsBackForThePlayersOwnTurns) {
    struct Case {
        const char* name;
        std::function<void(TpsAimScene&)> set;
        bool steers;
    };
    const std::vector<Case> cases = {
        {"nothing in the way", [](TpsAimScene&) {}, true},
        {"a turn on its way", [](TpsAimScene& s) { s.world->pendingTurnNumbers.push_back(3); }, false},
        {"auto-aim off", [](TpsAimScene& s) { s.profile.setInt("autoAim", 0); }, false},
        {"targeting", [](TpsAimScene& s) { s.world->targeting = true; }, false},
        {"dead", [](TpsAimScene& s) { s.me->dead = 1; }, false},
        {"no weapon", [](TpsAimScene& s) { s.me->currentWeapon = nullptr; }, false},
        {"an ability use pending",
         [](TpsAimScene& s) { s.world->pendingAbilityUses[s.me->unitNumber] = {0, 0, 0, 0}; }, false},
        {"looking", [](TpsAimScene& s) { s.world->looking = true; }, false},
        {"a short look while attacking",
         [](TpsAimScene& s) {
             s.world->looking = true;
             s.world->attackInput = 1;
             s.world->lookDragDistance = 3.9f;
         },
         true},
        {"a longer look while attacking",
         [](TpsAimScene& s) {
             s.world->looking = true;
             s.world->attackInput = 1;
             s.world->lookDragDistance = 4.0f;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TpsAimScene s;
        s.enemyAt(200.0f, 15.0f);
        c.set(s);
        s.world->updateAutoAim(&s.enemies);
        EXPECT_EQ(s.world->autoAimSteering, c.steers);
        EXPECT_EQ(s.world->turnInput != 0.0f, c.steers);
    }
}

TEST(TPSEnvironment, AutoAimTellsTheHookEveryFrame) {
    class HookWorld : public TPSEnvironment {
    public:
        void onAutoAimTargetChanged(Game3DModel* previous, Game3DModel* current) override {
            calls.push_back({previous, current});
        }
        std::vector<std::pair<Game3DModel*, Game3DModel*>> calls;
    };
    test::FighterHarness h(5);
    TpsProfile profile;
    profile.setInt("autoAim", 1);
    auto* w = new HookWorld();
    Game3DModel* me = h.spawn(1, 0, 0);
    w->setControlledCharacter(me);
    me->addWeapon(new Game3DWeapon(), false);
    me->currentWeapon->range = 0.0f;
    me->currentWeapon->projectileRef = 3;
    const Vector3 f = me->getForwardVector();
    Game3DModel* e = h.spawn(2, f.x * 100.0f + f.z * 20.0f, f.z * 100.0f - f.x * 20.0f);
    DataCollection enemies;
    enemies.add(e);
    w->updateAutoAim(&enemies);
    w->updateAutoAim(&enemies);
    enemies.clear();
    w->updateAutoAim(&enemies);
    ASSERT_EQ(w->calls.size(), 3u);
    EXPECT_EQ(w->calls[0], std::make_pair(static_cast<Game3DModel*>(nullptr), e));
    EXPECT_EQ(w->calls[1], std::make_pair(e, e));
    EXPECT_EQ(w->calls[2], std::make_pair(e, static_cast<Game3DModel*>(nullptr)));
    w->destroy();
}

// One run of a scripted fight seen through a third-person world with the
// given local settings: the checksums after each turn and the end state.
struct TpsRun {
    std::vector<int32_t> checksums;
    std::string digest;
};

TpsRun tpsScriptedFight(float viewWidth, int32_t mode, float sensitivity, int32_t autoAim) {
    test::FighterHarness h(11);
    TpsProfile profile;
    profile.setInt("autoAim", autoAim);
    profile.setFloat("sensitivity", sensitivity);
    TpsWorld w;
    w->camera()->setViewSize(viewWidth, 480.0f, 0.0f, 0.0f);
    w->setCameraMode(mode, 0.0f);
    Game3DModel* me = h.readyToMove(h.spawn(1, 0, 0));
    w->setControlledCharacter(me);
    auto* weapon = new Game3DWeapon();
    weapon->range = 0.0f;
    me->addWeapon(weapon, false);
    for (int i = 0; i < 4; ++i) h.readyToMove(h.spawn(2, -60.0f + 40.0f * float(i), -80.0f));
    // The world's own per-frame work runs beside the turns; its input is
    // never sent, so only the script reaches the battle.
    h.world().afterBehaviours = [&] {
        InputEvent drag = tpsEvent(kInputDrag, 4.0f, 1.0f);
        w->dispatchInput(drag);
        w->updateAutoAim(nullptr);
        w->updateCamera();
        w->turnInput = 0.0f;
        w->pitchInput = 0.0f;
    };
    for (int id : {101, 110}) {
        h.actions().on(id, [&](const LockstepAction& a, Game3DModel*) { w->executeAction(a); });
    }
    const int u = me->unitNumber;
    char script[512];
    std::snprintf(script, sizeof script,
                  "2 1 101 %d 0 1 0 0 12\n5 1 101 %d 0.5 1 1 -3 -20\n9 1 110 %d\n14 1 101 %d -1 0 1 2 45\n"
                  "20 1 101 %d 0 0 0 0 0\n",
                  u, u, u, u, u);
    h.actions().script(script);
    h.step(30);
    return {h.checksums(), h.digest()};
}

TEST(TPSEnvironment, LocalCameraLookAndAutoAimLeaveTheBattleAlike) {
    const TpsRun a = tpsScriptedFight(640.0f, 0, 1.0f, 0);
    const TpsRun b = tpsScriptedFight(1024.0f, 1, 2.5f, 1);
    ASSERT_FALSE(a.checksums.empty());
    EXPECT_EQ(a.checksums, b.checksums);
    EXPECT_EQ(a.digest, b.digest);
    // The script did turn the character.
    EXPECT_NE(a.digest.find("yaw"), std::string::npos);
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

TEST(TPSEnvironment, TargetingTakesTheTargetingCameraAndGivesBackTheLastNormalMode) {
    test::FighterHarness h(5);
    TpsWorld w;
    w->setControlledCharacter(h.spawn(1, 0, 0));
    w->setCameraMode(1, 0.0f);
    w->setCameraMode(0, 0.0f);
    applicationEvents().dispatchEvent(Game3DEnvironment::kTargetingStarted);
    EXPECT_EQ(w->cameraMode, 3);
    EXPECT_TRUE(w->cameraTransitionRunning);
    tpsAdvance(0.3f);
    EXPECT_EQ(w->cameraDistance, 375.0f);
    EXPECT_EQ(w->lastNormalMode, 0);
    // Not targeting: nothing to leave.
    w->cancelTargeting();
    EXPECT_EQ(w->cameraMode, 3);
    w->targeting = true;
    w->cancelTargeting();
    EXPECT_EQ(w->cameraMode, 0);
    tpsAdvance(0.3f);
    EXPECT_EQ(w->cameraDistance, 120.0f);
    w->targeting = true;
    w->setCameraMode(3, 0.0f);
    w->finishTargeting(nullptr);
    EXPECT_EQ(w->cameraMode, 0);
}

}  // namespace
}  // namespace keld
