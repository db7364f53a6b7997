// The body's animation: looping state animations chosen from what the
// fighter does (idle, walking forwards, backwards or sideways, turning,
// stun with its transitions), and one-shots played by name that switch the
// state machine off until they end, with a queue of one-shots waiting.
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/math/Random.h"
#include "engine/core/math/TrigTables.h"
#include "engine/display/SkeletalController.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"

namespace keld {

namespace {

// animationState codes.
constexpr int32_t kLeavingIdle = 100;
constexpr int32_t kWalking = 101;
constexpr int32_t kEnteringIdle = 102;
constexpr int32_t kIdle = 103;
constexpr int32_t kStunned = 104;
constexpr int32_t kTurning = 105;
constexpr int32_t kEnteringStun = 106;
constexpr int32_t kLeavingStun = 107;

constexpr float kRadiansToDegrees = 57.29577951308232f;

bool mustFinish(int32_t state) {
    return state == kLeavingIdle || state == kEnteringIdle || state == kEnteringStun || state == kLeavingStun;
}

// name followed by the decimal number n, without a separator.
void numbered(const std::string& name, int32_t n, std::string& out) {
    out = name;
    char digits[12];
    const int length = std::snprintf(digits, sizeof digits, "%d", n);
    out.append(digits, size_t(length));
}

}  // namespace

bool Game3DModel::currentClipComplete() { return isAnimationComplete(); }

float Game3DModel::runningClipProgress() const {
    if (hasSkeletalAnimation()) {
        const SkeletalTrack track = boneController ? boneController->currentTrack() : SkeletalTrack{};
        return track.length > 0.0f ? track.elapsed / track.length : 1.0f;
    }
    const float span = std::fabs(float(lastFrame) - float(firstFrame));
    return span > 0.0f ? std::fabs(frameTime - float(firstFrame)) / span : 1.0f;
}

void Game3DModel::updateAnimation() {
    if (stateAnimationActive) {
        updateAnimationState(false);
        return;
    }
    if (!currentClipComplete()) return;
    // A fallen fighter stays down until it gets up.
    if (actionState == ACTION_KNOCKED_DOWN) return;
    setActionState(ACTION_NORMAL);
    playNextOneShot();
}

void Game3DModel::playNextOneShot() {
    if (oneShotQueue.empty()) {
        updateAnimationState(false);
        return;
    }
    OneShot next = std::move(oneShotQueue.front());
    oneShotQueue.erase(oneShotQueue.begin());
    playingQueuedAnimation = 1;
    playOneShot(next.name, next.pickVariant, next.speed);
    playingQueuedAnimation = 0;
}

void Game3DModel::queueOneShot(const std::string& name, bool pickVariant, float speed) {
    if (name.empty()) return;
    if (stateAnimationActive) {
        playOneShot(name, pickVariant, speed);
        return;
    }
    oneShotQueue.push_back({name, pickVariant, speed});
}

bool Game3DModel::playOneShot(const std::string& requested, bool pickVariant, float speed) {
    if (requested.empty() || dead) return false;
    const bool skeletal = hasSkeletalAnimation();
    const bool fall = requested == knockdownAnimationName || requested == deathAnimationName;
    float startFraction = 0.0f;
    if (fall && actionState == ACTION_KNOCKED_DOWN) {
        // A fall well under way is not started again.
        if (skeletal) return true;
        const float span = std::fabs(float(lastFrame) - float(firstFrame));
        if (frameTime > float(firstFrame) + 0.25f * span) return true;
    }
    if (fall && actionState == ACTION_GETTING_UP) startFraction = 1.0f - runningClipProgress();

    std::string chosen = requested;
    if (pickVariant) {
        const int32_t own = hasAnimationNamed(requested) ? 1 : 0;
        int32_t numberedCount = 0;
        for (;; ++numberedCount) {
            numbered(requested, numberedCount + 1, chosen);
            if (!hasAnimationNamed(chosen)) break;
        }
        const int32_t count = own + numberedCount;
        if (count > 0) {
            const int32_t pick = randomInt(0, count - 1);
            if (own && pick == 0) {
                chosen = requested;
            } else {
                numbered(requested, own ? pick : pick + 1, chosen);
            }
        } else {
            chosen = requested;
        }
    }
    if (!hasAnimationNamed(chosen)) return false;

    playAnimationLooping(chosen, false, skeletal ? 0.0f : startFraction);
    play();
    animationState = 0;
    playbackSpeed = speed == 0.0f ? animationSpeed : speed * timeScale;
    if (playbackSpeed < 0.0f && !skeletal) setFrame(float(lastFrame));
    stateAnimationActive = 0;
    syncPartsAnimation();
    updateLowerBody();
    if (!playingQueuedAnimation) oneShotQueue.clear();
    clearAnimationQueue();
    return true;
}

bool Game3DModel::updateAnimationState(bool reset) {
    if (reset) {
        stateAnimationActive = 0;
        animationState = 0;
    } else if (!stateAnimationActive) {
        animationState = 0;
    }
    const float v = animationSpeed;
    const float turnDelta = movement ? movement->lastTurnDelta : 0.0f;
    const bool turning = movement && turnDelta != 0.0f && std::fabs(turnDelta) >= movement->getTurnSpeed();
    const int32_t state = animationState;

    if (isVisiblyStunned()) {
        if (state == kStunned) return false;
        if (state == kEnteringStun && currentClipComplete()) {
            return applyStateAnimation(kStunned,
                                       hasAnimationNamed(stunAnimationName) ? stunAnimationName : idleAnimationName, v);
        }
        if (state == kEnteringStun) {
            return applyStateAnimation(state, currentAnimationName(), std::copysign(v, playbackSpeed));
        }
        if (hasAnimationNamed(idleToStunAnimationName)) return applyStateAnimation(kEnteringStun, idleToStunAnimationName, v);
        if (hasAnimationNamed(stunToIdleAnimationName)) return applyStateAnimation(kEnteringStun, stunToIdleAnimationName, -v);
        return applyStateAnimation(kEnteringStun,
                                   hasAnimationNamed(stunAnimationName) ? stunAnimationName : idleAnimationName, v);
    }
    if (mustFinish(state) && !currentClipComplete()) {
        // A transition played backwards keeps its direction.
        return applyStateAnimation(state, currentAnimationName(), std::copysign(v, playbackSpeed));
    }
    if (state == kStunned && stunShown && stateAnimationActive) {
        if (hasAnimationNamed(stunToIdleAnimationName)) return applyStateAnimation(kLeavingStun, stunToIdleAnimationName, v);
        if (hasAnimationNamed(idleToStunAnimationName)) return applyStateAnimation(kLeavingStun, idleToStunAnimationName, -v);
    }

    int32_t next = kIdle;
    if (moving) {
        if (state == kLeavingIdle || state == kWalking) {
            next = kWalking;
        } else {
            next = hasAnimationNamed(idleExitAnimationName) ? kLeavingIdle : kWalking;
        }
    } else if (state == kEnteringIdle || state == kIdle || state == kTurning) {
        next = turning ? kTurning : kIdle;
    } else if (turning) {
        next = kTurning;
    } else if (!stateAnimationActive) {
        next = kIdle;
    } else {
        next = hasAnimationNamed(idleEnterAnimationName) ? kEnteringIdle : kIdle;
    }
    switch (next) {
        case kLeavingIdle:
            return applyStateAnimation(next, idleExitAnimationName, v);
        case kWalking:
            return applyStateAnimation(next, walkAnimationName, v);
        case kEnteringIdle:
            return applyStateAnimation(next, idleEnterAnimationName, v);
        case kTurning:
            return applyStateAnimation(next, hasAnimationNamed(turnAnimationName) ? turnAnimationName : idleAnimationName,
                                       turnDelta < 0.0f ? -v : v);
        default:
            return applyStateAnimation(next, idleAnimationName, v);
    }
}

bool Game3DModel::applyStateAnimation(int32_t state, std::string name, float speed) {
    const bool walkCycleRunning = animationState == kWalking && !currentClipComplete();
    const std::string current = currentAnimationName();
    if (keepWalkAnimationRunning && walkCycleRunning && !current.empty()) return false;
    const float slowScale = slowAffectsAnimation ? slowFactor : 1.0f;

    if (state == kWalking && !dashing) {
        const float mx = x - previousPosition[0], my = y - previousPosition[1], mz = z - previousPosition[2];
        const float length = std::sqrt(mx * mx + my * my + mz * mz);
        if (length > 0.0f) {
            const Vector3 f = getForwardVector();
            const float ux = mx / length, uy = my / length, uz = mz / length;
            const double cosine = double(f.x * ux + f.y * uy + f.z * uz);
            const double angle = portableAcos(cosine) * double(kRadiansToDegrees);
            const float side = -f.z * ux + f.x * uz;
            if (angle > 120.0) {
                speed = -std::fabs(speed);
            } else if (angle > 60.0 && side != 0.0f) {
                // The clip of this side forwards, else the other side's backwards.
                const bool toStrafeSide = side < 0.0f;
                const std::string& own = toStrafeSide ? strafeAnimationName : strafeOtherAnimationName;
                const std::string& other = toStrafeSide ? strafeOtherAnimationName : strafeAnimationName;
                if (hasAnimationNamed(own)) {
                    name = own;
                } else if (hasAnimationNamed(other)) {
                    name = other;
                    speed = -std::fabs(speed);
                }
            }
        }
    }
    if (walkCycleRunning && name != current) {
        // The running cycle plays on at its own speed; the slow factor is
        // taken out so that it is not applied twice.
        speed = slowScale != 0.0f ? playbackSpeed / slowScale : playbackSpeed;
        name = current;
    }
    if (state == animationState && name == current) {
        playbackSpeed = speed * slowScale;
        return false;
    }
    if (name != current) {
        playAnimationLooping(name, true, 0.0f);
        play();
    }
    animationState = state;
    playbackSpeed = speed;
    if (speed < 0.0f && !hasSkeletalAnimation()) setFrame(float(lastFrame));
    stateAnimationActive = 1;
    playbackSpeed *= slowScale;
    syncPartsAnimation();
    updateLowerBody();
    return true;
}

}  // namespace keld
