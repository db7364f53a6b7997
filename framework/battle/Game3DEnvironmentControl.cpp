// Character control of the battle world: the move and attack actions on a
// fighter, the quick turn, and the camera head-bob of the controlled
// character (the subclass camera adds bobOffset and bobTilt to its pose).
//
// Moves and turns run in lockstep on every device; the head-bob is
// presentation only and lives on the layer's own floats.

#include <cmath>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/scene/Camera.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

// Move numbers come from peers: outside this they are refused.
constexpr float kControlInputLimit = 1.0e6f;

bool controlInputUsable(float v) { return std::isfinite(v) && std::fabs(v) <= kControlInputLimit; }

// The movement's "moving", so that the fighter hears it; 2 keeps the
// movement's own path end from clearing it.
void setControlMoving(Game3DModel* fighter, int32_t value) {
    if (fighter->movement) fighter->movement->setIntProperty("moving", value);
}

void stopControlMove(Game3DModel* fighter) {
    if (fighter->movement) fighter->movement->stop(false);
    setControlMoving(fighter, 0);
}

// The head-bob has one set of amplitudes for the normal view (zoom 1) and
// one for any other.
bool bobCameraZoomed(const Camera* camera) { return camera && camera->zoom() != 1.0f; }

}  // namespace

// --- Moves and attacks -----------------------------------------------------

void Game3DEnvironment::moveCharacter(Game3DModel* fighter, float dx, float dy) {
    if (!fighter) return;
    if (!controlInputUsable(dx) || !controlInputUsable(dy)) return;
    Game3DMovement* movement = fighter->movement;
    const float speed = movement ? movement->getSpeed() : 0.0f;
    if (!fighter->refreshCanMove() || speed == 0.0f) dx = dy = 0.0f;
    fighter->lastMoveInput[0] = dx;
    fighter->lastMoveInput[1] = dy;

    if (dx == 0.0f && dy == 0.0f) {
        stopControlMove(fighter);
        if (fighter == controlledCharacter_ && cameraBob) restBob();
        return;
    }

    // Relative to the facing: dy forward, dx to the side.
    const Vector3 f = fighter->getForwardVector();
    const Vector3 side{-f.z, 0.0f, f.x};
    const float forward = dy * speed, sideways = dx * speed;
    const Vector3 step{f.x * forward + side.x * sideways, f.y * forward + side.y * sideways,
                       f.z * forward + side.z * sideways};
    if (!fighter->moveByInput(sweepInputMoves, step.x, step.y, step.z)) {
        stopControlMove(fighter);
        if (cameraBob) moveCharacter(fighter, 0.0f, 0.0f);
        return;
    }
    setControlMoving(fighter, 2);
    if (fighter == controlledCharacter_ && cameraBob) walkBob(dx, dy);
}

void Game3DEnvironment::attack(Game3DModel* fighter, float dx, float dy) {
    if (!fighter) return;
    GameWeapon* weapon = fighter->currentWeapon;
    // Abilities that wait for a target are used through their own action.
    if (!weapon || !weapon->keepsSelection()) return;
    lockstepLog(">> %d: shoot action with %s -- dx = %f, dy = %f", fighter->unitNumber, weapon->getName().c_str(),
                double(dx), double(dy));
    fighter->useWeapon();
}

bool Game3DEnvironment::canAttack() {
    if (GamePauseWindow::instance && GamePauseWindow::instance->isOpen()) return false;
    const Game3DModel* c = controlledCharacter_;
    return c && c->dead == 0 && !c->isStunned() && c->attackCount == 0 && c->currentWeapon &&
           c->currentWeapon->keepsSelection();
}

// --- Quick turn ------------------------------------------------------------

void Game3DEnvironment::quickTurn() {
    Game3DModel* c = controlledCharacter_;
    if (!c || c->dead != 0 || quickTurnRequested_ || isQuickTurning() || !c->refreshCanMove()) return;
    lockstep().queueActionWithTarget(kQuickTurnAction, ILockstep::QUEUE_FORCE, c->unitNumber, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f);
    quickTurnRequested_ = true;
    const SpecificFunctor<Game3DEnvironment> done(this, &Game3DEnvironment::endQuickTurnRequest);
    globalDelayObject().cancelDelayedCall(done);
    globalDelayObject().delayCall(done, nullptr, kQuickTurnSeconds);
}

void Game3DEnvironment::endQuickTurnRequest() { quickTurnRequested_ = false; }

void Game3DEnvironment::quickTurnCharacter(Game3DModel* fighter) {
    if (!fighter || fighter->dead != 0 || !fighter->refreshCanMove()) return;
    if (fighter == controlledCharacter_) {
        quickTurnBlock = true;
        lookVelocity[0] = lookVelocity[1] = lookVelocity[2] = 0.0f;
        const SpecificFunctor<Game3DEnvironment> end(this, &Game3DEnvironment::endQuickTurn);
        globalDelayObject().cancelDelayedCall(end);
        globalDelayObject().delayCall(end, nullptr, kQuickTurnSeconds);
    }
    animateProperty(fighter, &fighter->rotationY, fighter->rotationY + 180.0f, kQuickTurnSeconds, 0, 0.0f,
                    AnimatedProperty::Rotation);
}

void Game3DEnvironment::endQuickTurn() { quickTurnBlock = false; }

// --- Head-bob ----------------------------------------------------------------

void Game3DEnvironment::setWalkBobOffset(float value) {
    walkBobOffset[0] = walkBobOffset[1] = value;
    // The next move starts the walk again with the new amplitudes.
    if (bobState != 0) bobState = -1;
}

void Game3DEnvironment::setBobScale(float value) {
    bobScale = value;
    if (bobState != 0) bobState = -1;
}

void Game3DEnvironment::animateBob(float* member, float value, float duration, int32_t easing, int32_t mode,
                                   float repeatPeriod, float delay) {
    Animation* a = globalAnimator().addAnimation(AnimationTemplated<FloatValue>::allocate(this, member), easing, mode,
                                                 duration, value, delay);
    if (!a || !(repeatPeriod > 0.0f)) return;
    // A saw: every period runs again from 0 to the value.
    a->setOneWay(true);
    a->setRepeatFrom(0, -1, repeatPeriod, 0.0f, 0.0f);
}

// Pending ones too: a waiting rest animation would otherwise start in the
// middle of a walk and fight the values the walk derives.
void Game3DEnvironment::stopBob(float* member) { globalAnimator().stopPropertyAnimationsOf(this, member, true); }

void Game3DEnvironment::restBob() {
    const bool zoomed = bobCameraZoomed(Layer3D::camera);
    if (bobState == 0 && bobZoomed == zoomed) return;
    const float r = bobRestAmplitude * bobScale * (zoomed ? 0.04f : 1.0f);
    if (r > 0.0f) {
        animateBob(&bobOffset[0], 0.0f, 0.3f, 2, 1);
        animateBob(&bobOffset[1], 0.0f, 0.3f, 2, 1);
        // Mode 0 with a delay: the settling above runs first.
        animateBob(&bobOffset[1], r, 1.5f, 0, 0, 1.5f, 0.3f);
        for (float& tilt : bobTilt) animateBob(&tilt, 0.0f, 0.3f, 2, 1);
    } else {
        stopBob(&bobOffset[0]);
        stopBob(&bobOffset[1]);
        for (float& tilt : bobTilt) stopBob(&tilt);
    }
    bobState = 0;
}

void Game3DEnvironment::walkBob(float dx, float dy) {
    const bool zoomed = bobCameraZoomed(Layer3D::camera);
    const float* offset = zoomed ? zoomBobOffset : walkBobOffset;
    const float* tilt = zoomed ? zoomBobTilt : walkBobTilt;
    const float a0 = offset[0] * bobScale, a1 = offset[1] * bobScale;
    const float b0 = tilt[0] * bobScale, b1 = tilt[1] * bobScale, b2 = tilt[2] * bobScale;
    const float d = bobDuration;

    if (bobState != 1 || bobZoomed != zoomed) {
        if (a0 != 0.0f) {
            // A fixed half second, whatever the duration.
            animateBob(&bobOffset[0], a0, d, 0, 1, 0.5f);
            stopBob(&bobOffset[1]);
        } else {
            animateBob(&bobOffset[0], 0.0f, d / 2.0f, 2, 1);
            animateBob(&bobOffset[1], a1, d / 2.0f, 0, 1, d / 2.0f);
        }
        if (b1 != 0.0f) {
            animateBob(&bobTilt[1], b1, d, 0, 1, d);
            stopBob(&bobTilt[0]);
            stopBob(&bobTilt[2]);
        } else if (b2 != 0.0f) {
            animateBob(&bobTilt[2], b2, d, 0, 1, d);
            stopBob(&bobTilt[0]);
            stopBob(&bobTilt[1]);
        } else {
            animateBob(&bobTilt[0], b0, d / 2.0f, 0, 1, d / 2.0f);
            animateBob(&bobTilt[1], 0.0f, d / 2.0f, 2, 1);
            animateBob(&bobTilt[2], 0.0f, d / 2.0f, 2, 1);
        }
        bobState = 1;
        bobZoomed = zoomed;
    }

    if (bobFollowsInput) {
        const float speed = std::sqrt(dx * dx + dy * dy);
        for (float* member : {&bobOffset[0], &bobOffset[1], &bobTilt[0], &bobTilt[1]}) {
            Animation* a = globalAnimator().findAnimation(this, member);
            if (a && a->isStarted() && !a->isFinished()) a->setSpeed(speed);
        }
    }

    // The values that follow the animated ones: triangles that peak halfway.
    if (a0 != 0.0f) {
        const float h = a0 / 2.0f;
        bobOffset[1] = (a1 / h) * (h - std::fabs(bobOffset[0] - h));
    }
    if (b1 != 0.0f) {
        const float h = b1 / 2.0f;
        bobTilt[0] = (b0 / h) * (h - std::fabs(bobTilt[1] - h));
        bobTilt[2] = b2 * bobTilt[1] / b1;
    } else if (b2 != 0.0f) {
        bobTilt[0] = b0 * bobTilt[2] / b2;
        bobTilt[1] = 0.0f;
    }
}

}  // namespace keld
