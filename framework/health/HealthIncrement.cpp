#include "framework/health/HealthIncrement.h"

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"

namespace keld {

HealthIncrement::HealthIncrement() {
    className_ = "HealthIncrement";
    enableGlobalPause();
}

void HealthIncrement::start() {
    delayCall(SpecificFunctor(this, &HealthIncrement::step), nullptr, interval);
    if (duration > 0.0f) delayCall(SpecificFunctor(this, &HealthIncrement::finish), nullptr, duration);
}

void HealthIncrement::step() {
    if (!target || target->dead != 0) return;
    float amount;
    if (fractionOfHealth != 0.0f) {
        amount = target->hp * fractionOfHealth;
    } else if (fractionOfMissingHealth != 0.0f) {
        amount = (target->maxHp - target->hp) * fractionOfMissingHealth;
    } else if (fractionOfMaxHealth != 0.0f) {
        amount = target->maxHp * fractionOfMaxHealth;
    } else {
        amount = randomFloat(minAmount, maxAmount);
    }
    // Non-finite amounts are refused by heal and takeDamage themselves.
    if (amount > 0.0f) {
        target->heal(amount);
    } else if (amount < 0.0f) {
        target->takeDamage(damageType, -amount, armorPiercing);
    }
    // The step may have ended the target, and with it this increment.
    if (!isReleased()) delayCall(SpecificFunctor(this, &HealthIncrement::step), nullptr, interval);
}

void HealthIncrement::stop() { globalDelayObject().cancelDelayedCallsOf(this, -1, true); }

void HealthIncrement::finish() {
    if (target) target->removeHealthIncrement(name);
}

float HealthIncrement::timeToNextStep() const {
    return globalDelayObject().delayTimeLeft(SpecificFunctor(const_cast<HealthIncrement*>(this), &HealthIncrement::step));
}

float HealthIncrement::timeToFinish() const {
    return globalDelayObject().delayTimeLeft(
        SpecificFunctor(const_cast<HealthIncrement*>(this), &HealthIncrement::finish));
}

}  // namespace keld
