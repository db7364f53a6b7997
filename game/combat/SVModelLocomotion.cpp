// The combatant's locomotion: the state machine that picks the body's clip
// from what it does (starting, moving, stopping, idle, turning on the spot,
// stunned, raising and lowering the bow), with directional walking and
// strafing and the transitions between idle, walk and run, each played with
// the clip that follows queued behind it.
//
// It runs in the lockstep turn and reads only simulation state; clip
// completion advances once per turn, so it chooses alike with and without
// graphics. No random draws.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/animation/BoneController.h"
#include "framework/movement/Game3DMovement.h"
#include "game/combat/SVModel.h"

namespace keld {

namespace {

// animationState codes.
constexpr int32_t kLocoStartMoving = 100;
constexpr int32_t kLocoMoving = 101;
constexpr int32_t kLocoStopMoving = 102;
constexpr int32_t kLocoIdle = 103;
constexpr int32_t kLocoStunned = 104;
constexpr int32_t kLocoTurning = 105;
constexpr int32_t kLocoIntoStun = 106;
constexpr int32_t kLocoOutOfStun = 107;
constexpr int32_t kLocoRaiseBow = 108;
constexpr int32_t kLocoLowerBow = 109;

// The unit AI whose combatant walks at its target whatever it does.
constexpr int32_t kLocoStompingAI = 14;
constexpr int32_t kLocoHuman = 0;
constexpr int32_t kLocoElf = 2;
constexpr float kLocoMobilityCap = 1.35f;
// cos 60 degrees: the walking rule's bounds compared on the cosine, so that
// exactly 60 degrees is forward on every device (no acos to round).
constexpr float kLocoCosine60 = 0.5f;

const std::string kLocoBowIdle = "bow_idle";
const std::string kLocoIdleToBow = "idle_to_bow";
const std::string kLocoBowToIdle = "bow_to_idle";
const std::string kLocoPlainIdle = "idle";
const std::string kLocoWalk = "walk";
const std::string kLocoIdleToWalk = "idle_to_walk";
const std::string kLocoWalkToIdle = "walk_to_idle";
const std::string kLocoRightToLeft = "run_right_to_run_left";
const std::string kLocoLeftToRun = "run_left_to_run";
const std::string kLocoRunToIdle = "run_to_idle";
const std::string kLocoWalkRightToRunRight = "walk_right_to_run_right";
const std::string kLocoWalkLeftToRunLeft = "walk_left_to_run_left";

// The clip playing: the leaf track's, or the frame label's. A reference, so
// that a steady frame copies no name.
const std::string& locoPlayingClip(const Model& body) {
    if (const animation::BoneController* track = body.leafTrack()) return track->getCurrentAnimationName();
    return body.animationLabel;
}

bool locoKeepsPlaying(int32_t state) {
    return state == kLocoStartMoving || state == kLocoStopMoving || state == kLocoIntoStun ||
           state == kLocoOutOfStun;
}

}  // namespace

bool SVModel::playOneShot(const std::string& name, bool pickVariant, float speed) {
    if (!Game3DModel::playOneShot(name, pickVariant, speed)) return false;
    oneShotPlaying_ = 1;
    queuedStateClip_.clear();
    return true;
}

void SVModel::onStopMoving() {
    if (stateAnimationActive && running) playOneShot(kLocoRunToIdle, false, 0.0f);
}

bool SVModel::updateAnimationState(bool restart) {
    if (restart) {
        stateAnimationActive = 0;
        clearAnimationQueue();
        queuedStateClip_.clear();
    }
    // A one-shot plays to its end, unless something set a state animation
    // going meanwhile.
    if (oneShotPlaying_ && !stateAnimationActive) {
        if (!isAnimationComplete()) return false;
    }
    oneShotPlaying_ = 0;
    const std::string& current = locoPlayingClip(*this);
    if (!stateAnimationActive) {
        animationState = 0;
        // A walk-to-run transition the run started plays to its end.
        if (raceTypeId == kLocoHuman && (current == kLocoWalkRightToRunRight || current == kLocoWalkLeftToRunLeft)) {
            animationState = kLocoStartMoving;
        }
    }
    const int32_t state = animationState;
    const bool complete = isAnimationComplete();

    // The new state; kept, the transition playing goes on.
    int32_t next = kLocoIdle;
    bool kept = false;
    const float turnRate = movement ? movement->lastTurnDelta : 0.0f;
    if ((state == kLocoRaiseBow || state == kLocoLowerBow) && !complete) {
        next = state;
        kept = true;
    } else if (isVisiblyStunned()) {
        if (state == kLocoStunned) return false;
        next = state == kLocoIntoStun ? (complete ? kLocoStunned : kLocoIntoStun) : kLocoIntoStun;
        kept = state == kLocoIntoStun && !complete;
    } else if (locoKeepsPlaying(state) && !complete) {
        next = state;
        kept = true;
    } else if (target && hasAI(kLocoStompingAI)) {
        next = kLocoMoving;
    } else if (state == kLocoStunned && stunShown && stateAnimationActive &&
               (hasAnimationNamed(stunToIdleAnimationName) || hasAnimationNamed(idleToStunAnimationName))) {
        next = kLocoOutOfStun;
    } else if (moving) {
        if (state == kLocoStartMoving || state == kLocoMoving) {
            next = kLocoMoving;
        } else {
            next = hasAnimationNamed(idleExitAnimationName) ? kLocoStartMoving : kLocoMoving;
        }
    } else {
        // A turn rate of 0 never turns, whatever the threshold.
        const bool turning = movement && turnRate != 0.0f && movement->getTurnSpeed() <= std::fabs(turnRate);
        if (state == kLocoStopMoving || state == kLocoIdle || state == kLocoTurning || state == kLocoRaiseBow ||
            turning || !stateAnimationActive) {
            next = turning ? kLocoTurning : kLocoIdle;
        } else {
            next = hasAnimationNamed(idleEnterAnimationName) ? kLocoStopMoving : kLocoIdle;
        }
    }

    // The bow stance: raised when the stun ends or the turn stops, lowered
    // when a turn starts.
    if (idleAnimationName == kLocoBowIdle) {
        if ((state == kLocoOutOfStun || state == kLocoTurning) && next == kLocoIdle) {
            next = kLocoRaiseBow;
        } else if (state == kLocoIdle && next == kLocoTurning) {
            next = kLocoLowerBow;
        }
    }

    // The state's clip and speed.
    float speed = animationSpeed;
    const std::string* chosen = &idleAnimationName;
    if (kept && !current.empty()) {
        // Never restarted (its name only compared): the clip plays on.
        chosen = &current;
        speed = std::copysign(speed, playbackSpeed);
    } else {
        switch (next) {
            case kLocoStartMoving:
                chosen = &idleExitAnimationName;
                break;
            case kLocoMoving:
                chosen = &walkAnimationName;
                speed *= (running ? runAnimSpeedMultiplier : moveAnimSpeedMultiplier) *
                         std::min(kLocoMobilityCap, mobilityStat);
                break;
            case kLocoStopMoving:
                chosen = &idleEnterAnimationName;
                break;
            case kLocoStunned:
                if (hasAnimationNamed(stunAnimationName)) chosen = &stunAnimationName;
                break;
            case kLocoTurning:
                if (hasAnimationNamed(turnAnimationName)) chosen = &turnAnimationName;
                if (turnRate < 0.0f) speed = -speed;
                break;
            case kLocoIntoStun:
                if (hasAnimationNamed(idleToStunAnimationName)) {
                    chosen = &idleToStunAnimationName;
                } else if (hasAnimationNamed(stunToIdleAnimationName)) {
                    chosen = &stunToIdleAnimationName;
                    speed = -speed;
                } else if (hasAnimationNamed(stunAnimationName)) {
                    chosen = &stunAnimationName;
                }
                break;
            case kLocoOutOfStun:
                if (hasAnimationNamed(stunToIdleAnimationName)) {
                    chosen = &stunToIdleAnimationName;
                } else if (hasAnimationNamed(idleToStunAnimationName)) {
                    chosen = &idleToStunAnimationName;
                    speed = -speed;
                }
                break;
            case kLocoRaiseBow:
                chosen = &kLocoIdleToBow;
                break;
            case kLocoLowerBow:
                chosen = &kLocoBowToIdle;
                break;
            default:
                break;
        }
    }

    // The fighter's keep-move flag: a move cycle runs to its end.
    if (keepWalkAnimationRunning && next == kLocoMoving && state == kLocoMoving && !complete && !current.empty()) {
        return false;
    }

    // The direction of the step since the last frame against the facing.
    if (next == kLocoMoving && !dashing) {
        const float mx = x - previousPosition[0], my = y - previousPosition[1], mz = z - previousPosition[2];
        const float length = std::sqrt(mx * mx + my * my + mz * mz);
        if (length > 0.0f) {
            const Vector3 f = getForwardVector();
            const float ux = mx / length, uy = my / length, uz = mz / length;
            const float cosine = std::clamp(f.x * ux + f.y * uy + f.z * uz, -1.0f, 1.0f);
            if (cosine < -kLocoCosine60) {
                speed = -std::fabs(speed);
            } else if (cosine < kLocoCosine60) {
                const bool hasLeft = hasAnimationNamed(strafeAnimationName);
                const bool hasRight = hasAnimationNamed(strafeOtherAnimationName);
                // Below 0 for a step to the facing's left, as the fighter
                // reads it (this world faces -z, so the vertical component
                // of facing x direction is negated).
                const float side = -f.z * ux + f.x * uz;
                if ((hasLeft || hasRight) && side != 0.0f) {
                    const bool leftSide = side < 0.0f;
                    if (leftSide ? hasLeft : hasRight) {
                        chosen = leftSide ? &strafeAnimationName : &strafeOtherAnimationName;
                    } else {
                        chosen = leftSide ? &strafeOtherAnimationName : &strafeAnimationName;
                        speed = -std::fabs(speed);
                    }
                }
            }
        }
    }

    const float slowScale = slowAffectsAnimation ? slowFactor : 1.0f;
    // A transition the machine played counts as the clip queued behind it,
    // and keeps its own direction.
    const bool inTransition = *chosen != current && !queuedStateClip_.empty() && *chosen == queuedStateClip_ &&
                              getQueuedAnimationCount() > 0;
    const bool playing = *chosen == current || inTransition;
    if (playing && next == state) {
        playbackSpeed = (inTransition ? std::copysign(speed, playbackSpeed) : speed) * slowScale;
        return false;
    }

    float playSpeed = speed;
    bool started = false;
    if (!playing) {
        clearAnimationQueue();
        queuedStateClip_.clear();
        const std::string* transition = nullptr;
        float transitionSpeed = speed;
        if (!running && !blocking && raceTypeId == kLocoHuman && idleAnimationName == kLocoPlainIdle) {
            if (current == idleAnimationName && *chosen == kLocoWalk && hasAnimationNamed(kLocoIdleToWalk) &&
                hasAnimationNamed(kLocoWalkToIdle)) {
                transition = speed < 0.0f ? &kLocoWalkToIdle : &kLocoIdleToWalk;
            } else if (current == kLocoWalk && *chosen == idleAnimationName && hasAnimationNamed(kLocoWalkToIdle)) {
                transition = &kLocoWalkToIdle;
                speed = std::fabs(speed);
                transitionSpeed = speed;
            }
        } else if (running && (raceTypeId == kLocoHuman || raceTypeId == kLocoElf)) {
            const std::string& left = strafeAnimationName;
            const std::string& right = strafeOtherAnimationName;
            const auto is = [](const std::string& a, const std::string& b) { return !b.empty() && a == b; };
            const float forward = std::fabs(speed);
            if (is(current, right) && is(*chosen, left)) {
                transition = &kLocoRightToLeft;
                transitionSpeed = forward;
            } else if (is(current, left) && is(*chosen, right)) {
                transition = &kLocoRightToLeft;
                transitionSpeed = -forward;
            } else if (is(current, left) && (is(*chosen, walkAnimationName) || is(*chosen, idleEnterAnimationName))) {
                transition = &kLocoLeftToRun;
                transitionSpeed = forward;
            } else if ((is(current, walkAnimationName) || is(current, idleExitAnimationName)) && is(*chosen, left)) {
                transition = &kLocoLeftToRun;
                transitionSpeed = -forward;
            }
            // A body without the transition changes at once.
            if (transition && !hasAnimationNamed(*transition)) transition = nullptr;
        }
        if (transition) {
            playAnimationLooping(*transition, true, 0.0f);
            queueAnimation(*chosen, true, 0.0f, speed * slowScale);
            queuedStateClip_ = *chosen;
            playSpeed = transitionSpeed;
        } else {
            playAnimationLooping(*chosen, true, 0.0f);
        }
        play();
        started = true;
    }

    animationState = next;
    playbackSpeed = playSpeed;
    if (started && playSpeed < 0.0f && !hasSkeletalAnimation()) setFrame(float(lastFrame));
    footstepIndex = 0;
    stateAnimationActive = 1;
    playbackSpeed *= slowScale;
    syncPartsAnimation();
    updateLowerBody();
    return true;
}

}  // namespace keld
