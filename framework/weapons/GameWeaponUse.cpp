// The use cycle of GameWeapon: accepting a use, the timed phases, their
// sounds and events, stopping and cancelling, and use regeneration.
#include <algorithm>
#include <cmath>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Object3D.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/windows/UILayer2D.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

// A broken table entry (an infinite or NaN delay) still ends its use.
float delaySeconds(float seconds) { return std::isfinite(seconds) ? seconds : 0.0f; }

// Attack speed divides only when it can.
bool dividesBy(float speed) { return speed != 0.0f && std::isfinite(speed); }

}  // namespace

// --- Pending phase calls -------------------------------------------------------------

void GameWeapon::schedulePhase(Phase phase, int32_t& pending, float seconds) {
    ++pending;
    delayCall(SpecificFunctor(this, phase), nullptr, seconds);
}

void GameWeapon::cancelPhase(Phase phase, int32_t& pending) {
    if (pending <= 0) return;
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, phase));
    pending = 0;
}

bool GameWeapon::phasePending(Phase phase, int32_t& pending) const {
    if (pending <= 0) return false;
    if (globalDelayObject().hasDelayedCall(SpecificFunctor(const_cast<GameWeapon*>(this), phase))) return true;
    pending = 0;  // dropped behind our back (a cancel of everything)
    return false;
}

float GameWeapon::phaseTimeLeft(Phase phase, int32_t pending) const {
    if (pending <= 0) return 0.0f;
    return globalDelayObject().delayTimeLeft(SpecificFunctor(const_cast<GameWeapon*>(this), phase));
}

void GameWeapon::delayedFire() {
    if (pendingFires_ > 0) --pendingFires_;
    fire();
}

void GameWeapon::delayedEffect() {
    if (pendingEffects_ > 0) --pendingEffects_;
    effect();
}

void GameWeapon::delayedFinish() {
    if (pendingFinishes_ > 0) --pendingFinishes_;
    finish();
}

void GameWeapon::delayedLinkedEffect() {
    if (pendingLinkedEffects_ > 0) --pendingLinkedEffects_;
    linkedEffect();
}

void GameWeapon::delayedStopUse() {
    if (pendingStopUses_ > 0) --pendingStopUses_;
    stopUse();
}

float GameWeapon::timeUntilFire() const { return phaseTimeLeft(&GameWeapon::delayedFire, pendingFires_); }
float GameWeapon::timeUntilEffect() const { return phaseTimeLeft(&GameWeapon::delayedEffect, pendingEffects_); }
float GameWeapon::timeUntilFinish() const { return phaseTimeLeft(&GameWeapon::delayedFinish, pendingFinishes_); }

// --- Accepting a use -----------------------------------------------------------------

bool GameWeapon::canUseNow() {
    if (coolingDown || reloading) return false;
    if (maxUses > 0.0f && !(uses > 0.0f)) return false;
    if (groupSize > 0.0f && !(groupUses > 0.0f)) return false;
    if (ignoresSkillState) return true;
    return !active || duration == 0.0f;
}

bool GameWeapon::canUse() {
    return canUseNow() && !phasePending(&GameWeapon::delayedFire, pendingFires_);
}

void GameWeapon::countUse() {
    if (!canUseNow()) return;
    // Unlimited, without groups and nothing counted: spending would write
    // the same zeros again (two property look-ups per use for nothing).
    if (uses > 0.0f || groupUses != 0.0f || groupSize > 0.0f || maxUses > 0.0f) removeUses(1, true);
    if (isGroupEmpty() || reloading) return;
    startCooldown();
}

bool GameWeapon::use() {
    const float startDelay = delaySeconds(getStartDelay());
    // A held use with a start delay keeps calling while its fire waits; the
    // waiting fire must not refuse those calls, or the use would end two
    // frames after it began and take the fire with it.
    const bool held = continuousUse && startDelay != 0.0f;
    if (!(held ? canUseNow() : canUse())) return false;
    pickVariant();
    if (currentVariant != this) copyStats(currentVariant);
    pendingUse = true;
    if (startDelay == 0.0f) {
        onStartDelay();
        fire();
        return true;
    }
    if (!continuousUse) {
        onStartDelay();
        countUse();
        pendingUse = false;
        cancelPhase(&GameWeapon::delayedStopUse, pendingStopUses_);
        schedulePhase(&GameWeapon::delayedFire, pendingFires_, startDelay);
        playSoundName(useSound);
        return true;
    }
    if (busy) {
        fire();
        return true;
    }
    const bool scheduled = !phasePending(&GameWeapon::delayedFire, pendingFires_);
    if (scheduled) {
        onStartDelay();
        schedulePhase(&GameWeapon::delayedFire, pendingFires_, startDelay);
    }
    cancelPhase(&GameWeapon::delayedStopUse, pendingStopUses_);
    schedulePhase(&GameWeapon::delayedStopUse, pendingStopUses_, 2.0f * frameStep());
    if (scheduled) playSoundName(useSound);
    return true;
}

// --- The phases ----------------------------------------------------------------------

void GameWeapon::fire() {
    if (pendingUse) {
        countUse();
        pendingUse = false;
    }
    const float effectDelay = delaySeconds(getEffectDelay());
    if (finishFollowsEffects) {
        finishDelay = std::max(finishDelay, effectDelay);
        if (dividesBy(attackSpeed)) finishDelay = finishDelay / attackSpeed;
    }
    beginUse();
    if (effectDelay == 0.0f) {
        effect();
    } else if (effectDelay > 0.0f) {
        schedulePhase(&GameWeapon::delayedEffect, pendingEffects_, effectDelay);
    }
    // By index: an effect hook may change the list.
    for (size_t i = 0; i < extraValues.size(); ++i) {
        const float t = delaySeconds(extraValues[i]);
        if (t == 0.0f) {
            effect();
        } else if (t > 0.0f) {
            schedulePhase(&GameWeapon::delayedEffect, pendingEffects_, t);
        }
        if (finishFollowsEffects) {
            finishDelay = dividesBy(attackSpeed) ? std::max(finishDelay / attackSpeed, t / attackSpeed)
                                                 : std::max(finishDelay, t);
        }
    }
    const float f = delaySeconds(finishDelay);
    if (f == 0.0f) {
        finish();
    } else if (f > 0.0f) {
        schedulePhase(&GameWeapon::delayedFinish, pendingFinishes_, f);
    }
    cancelPhase(&GameWeapon::delayedLinkedEffect, pendingLinkedEffects_);
    chainMet_.clear();
    if (GameWeapon* link = linkedWeapon.get()) scheduleLinkedEffect(link);
}

void GameWeapon::dispatchPhaseEvent(int type) {
    if (isDispatchSuspended() || hasEventListener(type) || hasEventListener(Event::ANY_TYPE)) dispatchEvent(type);
}

void GameWeapon::scheduleLinkedEffect(GameWeapon* link) {
    const float c = delaySeconds(link->coolDownDuration);
    if (c == 0.0f) {
        linkedEffect();
    } else if (c > 0.0f) {
        schedulePhase(&GameWeapon::delayedLinkedEffect, pendingLinkedEffects_, c);
    }
}

void GameWeapon::beginUse() {
    busy = true;
    critical = randomChance(criticalChance);
    onStart();
    Sound* loop = loopSound.get();
    if (!startSounds.empty() && !(loop && loop->isPlaying())) playFrom(startSounds);
    if (!loopSoundName.empty()) {
        auto* body = dynamic_cast<Object3D*>(getWielder());
        if (!loop) {
            Sound* s = body ? SoundManager::playAtWithLoop(loopSoundName, true, body->x, body->y, body->z)
                            : SoundManager::playWithLoop(loopSoundName, true);
            loopSound.reset(Sound::keepAlive(s));
        } else if (body) {
            loop->setPosition(false, body->x, body->y, body->z);
        }
    }
    dispatchPhaseEvent(STARTED);
    cancelPhase(&GameWeapon::delayedStopUse, pendingStopUses_);
    schedulePhase(&GameWeapon::delayedStopUse, pendingStopUses_, getCooldownTimeLeft() + frameStep());
}

void GameWeapon::effect() {
    hitFlag = true;
    onEffect();
    if (hitFlag) {
        if (critical && flashOnCritical) {
            if (KeldApplication* app = KeldApplication::current()) {
                if (auto* layer = dynamic_cast<UILayer2D*>(app->sceneLayer2D())) layer->flash(0xFFFFFF, 0.8f, 0.5f, 0.0f, 0.0f);
            }
        }
        playFrom(critical && !criticalSounds.empty() ? criticalSounds : hitSounds);
    } else {
        playFrom(missSounds);
    }
    dispatchPhaseEvent(EFFECT);
}

void GameWeapon::linkedEffect() {
    // Each step runs on the numbers of the link it copies; a chain that
    // comes back to a weapon it already took stops there.
    for (;;) {
        if (isEmpty()) return;
        GameWeapon* link = linkedWeapon.get();
        if (!link || std::find(chainMet_.begin(), chainMet_.end(), link) != chainMet_.end()) return;
        chainMet_.push_back(link);
        removeUses(1, true);
        copyStats(link);
        for (auto& [stat, m] : multiplierBonuses) setStat(stat, getStat(stat) * *m);
        for (auto& [stat, a] : additiveBonuses) setStat(stat, getStat(stat) + *a);
        effect();
        GameWeapon* next = linkedWeapon.get();
        if (!next) return;
        const float c = delaySeconds(next->coolDownDuration);
        if (c > 0.0f) {
            schedulePhase(&GameWeapon::delayedLinkedEffect, pendingLinkedEffects_, c);
            return;
        }
        if (c < 0.0f) return;
    }
}

void GameWeapon::finish() {
    copyStats(currentVariant);
    onFinish();
    dispatchPhaseEvent(FINISHED);
}

void GameWeapon::stopUse() {
    busy = false;
    if (Sound* s = loopSound.get()) {
        Sound::allowAutoFree(s);
        s->stop();
        loopSound.reset();
        playSoundName(endSound);
    }
    cancelPhase(&GameWeapon::delayedFire, pendingFires_);
}

void GameWeapon::cancel() {
    stopUse();
    // Each weapon of the chain once, up to where it comes back to one met:
    // marked on the way out and unmarked on the way back, so an interrupt
    // allocates nothing. Cancelling runs no call, so the chain holds still.
    GameWeapon* w = this;
    for (; w && !w->cancelMet_; w = w->linkedWeapon.get()) {
        w->cancelMet_ = true;
        w->cancelPhase(&GameWeapon::delayedFire, w->pendingFires_);
        w->cancelPhase(&GameWeapon::delayedEffect, w->pendingEffects_);
        w->cancelPhase(&GameWeapon::delayedFinish, w->pendingFinishes_);
        w->cancelPhase(&GameWeapon::delayedLinkedEffect, w->pendingLinkedEffects_);
    }
    for (w = this; w && w->cancelMet_; w = w->linkedWeapon.get()) w->cancelMet_ = false;
}

// --- Regeneration --------------------------------------------------------------------

void GameWeapon::update() {
    if (!(regenPeriod > 0.0f)) return;
    const int32_t n = countToInt(double(frameRate()) * double(regenPeriod));
    const int32_t pass = GameBehaviorRegistry::updateCount();
    if ((n == 0 && pass == 0) || (n != 0 && pass % n == 0)) addUseCount(1);
}

}  // namespace keld
