// Knocks and death: a fighter thrown away from a point slides, plays its
// knock animation, is stunned while it recovers and, knocked down, gets up
// with its own animation; a dying fighter stops, falls, pays its killer and
// sinks into the ground. The slide's direction and time are synchronised
// draws; only the death sound is a local choice.
#include <algorithm>
#include <cmath>

#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleRecords.h"
#include "engine/sound/SoundManager.h"
#include "framework/currency/GameCurrency.h"
#include "framework/fighters/FighterDirections.h"
#include "framework/fighters/FighterEffects.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

constexpr float kKnockbackRecovery = 0.25f;
constexpr float kKnockdownRecovery = 0.5f;
constexpr float kGetUpWithoutAnimation = 0.25f;
constexpr float kShadowFadeSeconds = 0.5f;
// Easings of the animator.
constexpr int kEaseInQuad = 1;
constexpr int kEaseOutQuad = 2;

// One frame of the engine's clock.
float oneFrame() {
    const float fps = frameRate();
    return fps > 0.0f ? 1.0f / fps : frameStep();
}

}  // namespace

// --- Knocks -------------------------------------------------------------------------

float Game3DModel::knockback(float px, float py, float pz, float distance, float minSlideTime, float recoveryTime) {
    // Points and distances come from weapons and players' actions.
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pz) || !std::isfinite(distance) ||
        !std::isfinite(minSlideTime) || !std::isfinite(recoveryTime)) {
        return 0.0f;
    }
    if (recoveryTime == -1.0f) recoveryTime = kKnockbackRecovery;
    const bool down = knockbackAnimationName == knockdownAnimationName;
    if (distance <= 0.0f && !down) return 0.0f;
    if (attackingWeapon && !attackingWeapon->knockbackInterrupts) return 0.0f;

    // The draw count is read before the direction's draw.
    lockstepLog(">> %d (%d): %d knocked from: %f, %f, %f, dist = %f", lockstep().pendingTurn(),
                syncRandomDrawCount(), unitNumber, double(px), double(py), double(pz), double(distance));
    addSyncChecksum(countToInt(double(distance)));

    float dx = x - px, dz = z - pz;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length < 0.001f) {
        fighters::randomGroundDirection(dx, dz);
    } else {
        dx /= length;
        dz /= length;
    }
    float target[3] = {x + dx * distance, y, z + dz * distance};
    const float travelled = resolveMoveTarget(target, false, true);

    bool played = false;
    float animLength = 0.0f;
    if (canBeKnockedBack) {
        played = playOneShot(knockbackAnimationName, true, 0.0f);
        if (!played) played = playOneShot(down ? deathAnimationName : hitAnimationName, true, 0.0f);
        if (played) animLength = getAnimationDuration(std::string());
    }
    const float slide = std::max(minSlideTime, travelled * knockbackTimePerForce) * randomFloat(1.0f, 1.1f);
    animateProperty(this, &x, target[0], slide, kEaseOutQuad, 0.0f, AnimatedProperty::Position);
    animateProperty(this, &z, target[2], slide, kEaseOutQuad, 0.0f, AnimatedProperty::Position);
    if (followGround) {
        jump(knockbackLaunchSpeed(travelled, down));
    } else if (played && down && flyHeight > 0.0f) {
        animateProperty(this, &y, groundHeight, slide, kEaseOutQuad, 0.0f, AnimatedProperty::Position);
    }
    const float total =
        static_cast<float>(std::max(double(animLength) + 0.1, double(slide)) + double(recoveryTime));
    if (played) setActionState(down ? ACTION_KNOCKED_DOWN : ACTION_KNOCKED_BACK);
    if (canBeKnockedBack) stun(total, stunTime > total);

    const float frame = oneFrame();
    if (dead == 0) {
        globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Game3DModel::onKnockbackEnd));
        globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Game3DModel::onFallen));
        if (down) {
            // A knockdown on a knockdown: the first one's get-up would stand
            // the fighter up in the middle of the second.
            globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Game3DModel::getUp));
            delayCall(SpecificFunctor(this, &Game3DModel::onFallen), nullptr, animLength + frame);
            delayCall(SpecificFunctor(this, &Game3DModel::getUp), nullptr, total);
        } else {
            delayCall(SpecificFunctor(this, &Game3DModel::onKnockbackEnd), nullptr, slide + frame);
        }
    }
    hitRecoveryTime = slide + hitRecoveryExtra + frame;
    playHitSound();
    return travelled;
}

float Game3DModel::knockdown(float px, float py, float pz, float distance, float minSlideTime, float recoveryTime) {
    if (recoveryTime == -1.0f) recoveryTime = kKnockdownRecovery;
    const std::string kept = knockbackAnimationName;
    knockbackAnimationName = knockdownAnimationName;
    const float travelled = knockback(px, py, pz, distance, minSlideTime, recoveryTime);
    knockbackAnimationName = kept;
    return travelled;
}

float Game3DModel::knockbackLaunchSpeed(float distance, bool) const { return distance * knockbackLaunchFactor; }

void Game3DModel::getUp() {
    if (dead != 0 || actionState != ACTION_KNOCKED_DOWN) return;
    const bool played = playOneShot(getupAnimationName, true, 0.0f);
    float t = played ? getAnimationDuration(std::string()) : kGetUpWithoutAnimation;
    stun(t, stunTime > t);
    if (!followGround && flyHeight > 0.0f) {
        animateProperty(this, &y, flyHeight, t, kEaseOutQuad, 0.0f, AnimatedProperty::Position);
    }
    if (played) {
        setActionState(ACTION_GETTING_UP);
    } else {
        // Nothing would end a getting-up state without its animation.
        setActionState(ACTION_NORMAL);
        updateAnimationState(false);
    }
}

// --- Death --------------------------------------------------------------------------

void Game3DModel::die() {
    if (dead != 0) return;
    if (!deathSounds.empty() && localRandomChance(deathSoundChance)) {
        const int32_t pick = localRandomInt(0, int32_t(deathSounds.size()) - 1);
        SoundManager::playAt(deathSounds[size_t(pick)], x, y, z);
    }
    interruptAttack(false);
    endSlow();
    if (movement) {
        movement->halt(0.0f);
        movement->stop(false);
        movement->setFollowedModel(nullptr);
    }
    clearAttachedEffects();
    // Before the mix-in's death: a dead fighter plays no one-shot.
    bool played = playOneShot(deathAnimationName, true, 0.0f);
    if (!played) played = playOneShot(knockdownAnimationName, true, 0.0f);

    // A listener of "dead" may delete the fighter at once.
    Reference alive(this);
    Game3DModelBase::die();
    if (!alive.get()) return;
    syncFighterRow();
    lockstepLog(">> %d: die", unitNumber);

    if (hp == minHp) {
        Game3DModel* killer = lastAttacker.get();
        if (killer) killer->onKill(this);
        // The killer's team on every device: the local wallet differs between
        // peers in a versus match.
        if (killer && killer->team >= 0) GameCurrency::add(&loot, killer->team);
    }
    experienceValue = 0.0f;
    loot.clear();

    if (animateDeath) {
        float len = 0.0f;
        float sinkDelay = 0.0f;
        if (played) {
            len = getAnimationDuration(std::string());
            if (!followGround && flyHeight > 0.0f) {
                animateProperty(this, &flyHeight, groundHeight, len, kEaseOutQuad, 0.0f);
            }
            sinkDelay = len + 0.5f;
        }
        if (actionState == ACTION_KNOCKED_BACK) {
            sinkDelay += globalDelayObject().delayTimeLeft(SpecificFunctor(this, &Game3DModel::onKnockbackEnd));
        } else if (actionState == ACTION_KNOCKED_DOWN) {
            sinkDelay += globalDelayObject().delayTimeLeft(SpecificFunctor(this, &Game3DModel::onFallen));
        }
        if (len > 0.0f) {
            globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &Game3DModel::onKnockbackEnd));
            delayCall(SpecificFunctor(this, &Game3DModel::onFallen), nullptr, len);
        }
        delayCall(SpecificFunctor(this, &Game3DModel::sinkIntoGround), nullptr, sinkDelay);
        for (Particle* blob : shadowBlobs) {
            if (!blob) continue;
            // Keyed on the fighter: its end stops the fade with it.
            auto* fade = new Animation(this, &blob->alpha);
            globalAnimator().addAnimation(fade, 0, 1, kShadowFadeSeconds, 0.0f, sinkDelay);
        }
    } else if (removeAfterDeath) {
        destroy(true);
    }
}

void Game3DModel::sinkIntoGround() {
    Animation* sink = animateProperty(this, &y, y - sinkDepth, sinkDepth / 60.0f, kEaseInQuad, 0.0f,
                                      AnimatedProperty::Position);
    if (sink && removeAfterDeath) sink->setRemoveTargetWhenDone(true);
}

void Game3DModel::clearAttachedEffects() {
    // At once: its particles go with it, no fade.
    if (auto* ring = auraEffect.as<Effect>()) ring->finish();
    if (auto* label = floatingLabel.as<DisplayObject>()) fighterEffects().hideLabel(label);
}

}  // namespace keld
