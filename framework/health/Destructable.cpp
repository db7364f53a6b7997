#include "framework/health/Destructable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "framework/stats/StatsDefinitions.h"

namespace keld {

namespace {

// (1 - min(1, fraction) x k) in double precision, stored as float.
float reduceByFraction(float amount, float fraction, float k) {
    return static_cast<float>(static_cast<double>(amount) *
                              (1.0 - std::min(1.0, static_cast<double>(fraction)) * static_cast<double>(k)));
}

float channel(double value) { return static_cast<float>(std::clamp(value, 0.0, 255.0)); }

}  // namespace

template <class Base>
void Destructable<Base>::constructDestructable() {
    this->addIntProperty("Destructable", 1, true);
    minDamageTaken = 0.0f;
    invulnerableCount = 0;
    damageToHealing = 0.0f;
    regenerating = 0;
    regenerationInterval = regenerationDuration = regenerationMin = regenerationMax = 0.0f;
    damagingOverTime = 0;
    damageOverTimeInterval = damageOverTimeDuration = damageOverTimeMin = damageOverTimeMax = 0.0f;
    maxDamageTaken = -1.0f;
    damageReductionAmount = 0.0f;
    damageReductionPercent = 0.0f;
    hpProperty_ = this->bindFloat("hp", &hp, 10.0f, PropertyFlags::None);
    deltaHpProperty_ = this->bindFloat("deltaHp", &deltaHp, 0.0f, PropertyFlags::None);
    this->bindFloat("minHp", &minHp, 0.0f, PropertyFlags::None);
    this->bindFloat("maxHp", &maxHp, 10.0f, PropertyFlags::None);
    deadProperty_ = this->bindIntProperty("dead", &dead, 0, PropertyFlags::None);
}

template <class Base>
void Destructable<Base>::writeHp(float value, bool force) {
    this->writeBoundFloat(hpProperty_, "hp", hp, value, force);
}

template <class Base>
void Destructable<Base>::writeDeltaHp(float value, bool force) {
    this->writeBoundFloat(deltaHpProperty_, "deltaHp", deltaHp, value, force);
}

template <class Base>
void Destructable<Base>::writeDead(int32_t value) {
    this->writeBoundInt(deadProperty_, "dead", dead, value, false);
}

template <class Base>
Destructable<Base>::~Destructable() {
    Destructable::removeAllHealthIncrements();
    globalDelayObject().cancelDelayedCallsOf(this, -1, true);
    stopAnimationsOf(this);
}

// --- Damage, healing, death ------------------------------------------------------------

template <class Base>
bool Destructable<Base>::takeDamage(int32_t damageType, float amount, float armorPiercing) {
    if (dead != 0 || invulnerableCount > 0 || !std::isfinite(amount)) return false;
    const float k = 1.0f - armorPiercing;
    if (damageReductionAmount > 0.0f) amount -= damageReductionAmount * k;
    if (damageReductionPercent > 0.0f) amount = reduceByFraction(amount, damageReductionPercent, k);
    if (auto it = damageReductionAmountByType.find(damageType); it != damageReductionAmountByType.end()) {
        amount -= it->second * k;
    }
    if (auto it = damageReductionPercentByType.find(damageType); it != damageReductionPercentByType.end()) {
        amount = reduceByFraction(amount, it->second, k);
    }
    if (maxDamageTaken >= 0.0f && amount > maxDamageTaken) amount = maxDamageTaken;
    if (auto it = maxDamageTakenByType.find(damageType);
        it != maxDamageTakenByType.end() && it->second >= 0.0f && amount > it->second) {
        amount = it->second;
    }
    const float damage = std::max(amount, minDamageTaken);
    // A non-finite piercing or reduction must not leave health NaN either.
    if (damage == 0.0f || !std::isfinite(damage)) return false;
    if (damageToHealing > 0.0f) {
        this->heal(damage * damageToHealing);
        return true;
    }
    writeHp(std::max(minHp, hp - damage), true);
    writeDeltaHp(-damage, true);
    if (hp <= minHp) this->die();
    return true;
}

template <class Base>
void Destructable<Base>::heal(float amount) {
    if (dead != 0 || !std::isfinite(amount)) return;
    const float gain = std::min(amount, maxHp - hp);
    writeHp(hp + gain, false);
    writeDeltaHp(gain, true);
}

template <class Base>
void Destructable<Base>::die() {
    writeHp(minHp, false);
    writeDead(1);
}

template <class Base>
void Destructable<Base>::revive(float amount) {
    if (dead == 0 || !std::isfinite(amount)) return;
    writeDead(0);
    this->heal(amount <= 0.0f ? maxHp : amount);
}

// --- Health increments -----------------------------------------------------------------

template <class Base>
HealthIncrement* Destructable<Base>::addHealthIncrement(const std::string& name, float min, float max, float interval,
                                                        float duration) {
    HealthIncrement*& slot = healthIncrements[name];
    float firstDelay = interval;
    if (slot) {
        // Re-armed: the phase of its steps is kept.
        firstDelay = slot->timeToNextStep();
        slot->stop();
    } else {
        slot = new HealthIncrement();
    }
    HealthIncrement* increment = slot;
    increment->name = name;
    increment->target = this;
    increment->minAmount = min;
    increment->maxAmount = max;
    increment->interval = firstDelay;
    increment->duration = duration;
    increment->start();
    increment->interval = interval;
    return increment;
}

template <class Base>
void Destructable<Base>::removeHealthIncrement(const std::string& name) {
    auto it = healthIncrements.find(name);
    if (it == healthIncrements.end()) return;
    HealthIncrement* increment = it->second;
    healthIncrements.erase(it);
    if (!increment) return;
    increment->stop();
    increment->destroy(true);
}

template <class Base>
void Destructable<Base>::removeAllHealthIncrements() {
    while (!healthIncrements.empty()) {
        const std::string first = healthIncrements.begin()->first;
        this->removeHealthIncrement(first);
    }
}

// --- Regeneration ----------------------------------------------------------------------

template <class Base>
void Destructable<Base>::cancelTimers(int eventType) {
    globalDelayObject().cancelDelayedCallsOf(this, eventType, false);
}

template <class Base>
void Destructable<Base>::scheduleRegeneration(int eventType, float seconds) {
    if (eventType == REGENERATION_TICK) {
        delayCall(SpecificFunctor(this, &Destructable::onRegenerationTick), new Event(eventType), seconds);
    } else {
        delayCall(SpecificFunctor(this, &Destructable::onRegenerationEnd), new Event(eventType), seconds);
    }
}

template <class Base>
void Destructable<Base>::startRegeneration(float min, float max, float interval, float duration) {
    regenerating = 1;
    regenerationInterval = interval;
    regenerationDuration = duration;
    regenerationMin = min;
    regenerationMax = max <= min ? min : max;
    cancelTimers(REGENERATION_TICK);
    cancelTimers(REGENERATION_END);
    scheduleRegeneration(REGENERATION_TICK, interval);
    if (duration > 0.0f) scheduleRegeneration(REGENERATION_END, duration);
}

template <class Base>
void Destructable<Base>::onRegenerationTick(Event*) {
    if (regenerating == 0 || dead != 0) return;
    this->heal(randomFloat(regenerationMin, regenerationMax));
    scheduleRegeneration(REGENERATION_TICK, regenerationInterval);
}

template <class Base>
void Destructable<Base>::onRegenerationEnd(Event*) {
    this->limitRegeneration(0.0f);
}

template <class Base>
void Destructable<Base>::limitRegeneration(float seconds) {
    const float elapsed = this->getRegenerationElapsed();
    if (seconds <= 0.0f || (regenerationDuration > 0.0f && elapsed + seconds > regenerationDuration)) {
        regenerating = 0;
        cancelTimers(REGENERATION_TICK);
        cancelTimers(REGENERATION_END);
        return;
    }
    regenerationDuration = regenerationDuration <= 0.0f ? seconds : elapsed + seconds;
    cancelTimers(REGENERATION_END);
    scheduleRegeneration(REGENERATION_END, seconds);
}

template <class Base>
float Destructable<Base>::getRegenerationTimeLeft() const {
    return regenerating ? globalDelayObject().delayTimeLeftOf(this, REGENERATION_END) : 0.0f;
}

template <class Base>
float Destructable<Base>::getRegenerationElapsed() const {
    return regenerating ? std::max(0.0f, regenerationDuration - this->getRegenerationTimeLeft()) : 0.0f;
}

template <class Base>
float Destructable<Base>::getRegenerationAmountLeft() const {
    if (!regenerating) return 0.0f;
    const float t = this->getRegenerationTimeLeft();
    if (t == 0.0f || regenerationInterval <= 0.0f) return maxHp - hp;
    const float n = t - globalDelayObject().delayTimeLeftOf(this, REGENERATION_TICK);
    if (n < 0.0f) return 0.0f;
    const float ticks = std::trunc(n / regenerationInterval + 1.0f);
    return static_cast<float>(static_cast<double>(ticks * (regenerationMin + regenerationMax)) / 2.0);
}

// --- Damage over time ------------------------------------------------------------------

template <class Base>
void Destructable<Base>::scheduleDamageOverTime(int eventType, float seconds) {
    if (eventType == DAMAGE_OVER_TIME_TICK) {
        delayCall(SpecificFunctor(this, &Destructable::onDamageOverTimeTick), new Event(eventType), seconds);
    } else {
        delayCall(SpecificFunctor(this, &Destructable::onDamageOverTimeEnd), new Event(eventType), seconds);
    }
}

template <class Base>
void Destructable<Base>::startDamageOverTime(float min, float max, float interval, float duration) {
    damagingOverTime = 1;
    damageOverTimeInterval = interval;
    damageOverTimeDuration = duration;
    damageOverTimeMin = min;
    damageOverTimeMax = max <= min ? min : max;
    cancelTimers(DAMAGE_OVER_TIME_TICK);
    cancelTimers(DAMAGE_OVER_TIME_END);
    scheduleDamageOverTime(DAMAGE_OVER_TIME_TICK, interval);
    if (duration > 0.0f) scheduleDamageOverTime(DAMAGE_OVER_TIME_END, duration);
}

template <class Base>
void Destructable<Base>::onDamageOverTimeTick(Event*) {
    if (damagingOverTime == 0) return;
    // Drawn also when the hit is refused (after death), so every peer draws alike.
    this->takeDamage(NO_DAMAGE_TYPE, randomFloat(damageOverTimeMin, damageOverTimeMax), 1.0f);
    scheduleDamageOverTime(DAMAGE_OVER_TIME_TICK, damageOverTimeInterval);
}

template <class Base>
void Destructable<Base>::onDamageOverTimeEnd(Event*) {
    this->limitDamageOverTime(0.0f);
}

template <class Base>
void Destructable<Base>::limitDamageOverTime(float seconds) {
    const float elapsed = this->getDamageOverTimeElapsed();
    if (seconds <= 0.0f || (damageOverTimeDuration > 0.0f && elapsed + seconds > damageOverTimeDuration)) {
        damagingOverTime = 0;
        cancelTimers(DAMAGE_OVER_TIME_TICK);
        cancelTimers(DAMAGE_OVER_TIME_END);
        return;
    }
    damageOverTimeDuration = damageOverTimeDuration <= 0.0f ? seconds : elapsed + seconds;
    cancelTimers(DAMAGE_OVER_TIME_END);
    scheduleDamageOverTime(DAMAGE_OVER_TIME_END, seconds);
}

template <class Base>
void Destructable<Base>::renewDamageOverTime() {
    if (damagingOverTime == 0 || damageOverTimeDuration <= 0.0f) return;
    cancelTimers(DAMAGE_OVER_TIME_END);
    scheduleDamageOverTime(DAMAGE_OVER_TIME_END, damageOverTimeDuration);
}

template <class Base>
float Destructable<Base>::getDamageOverTimeTimeLeft() const {
    return damagingOverTime ? globalDelayObject().delayTimeLeftOf(this, DAMAGE_OVER_TIME_END) : 0.0f;
}

template <class Base>
float Destructable<Base>::getDamageOverTimeElapsed() const {
    return damagingOverTime ? std::max(0.0f, damageOverTimeDuration - this->getDamageOverTimeTimeLeft()) : 0.0f;
}

template <class Base>
float Destructable<Base>::getDamageOverTimeAmountLeft() const {
    if (!damagingOverTime) return 0.0f;
    const float t = this->getDamageOverTimeTimeLeft();
    if (t == 0.0f || damageOverTimeInterval <= 0.0f) return hp;
    const float n = t - globalDelayObject().delayTimeLeftOf(this, DAMAGE_OVER_TIME_TICK);
    if (n < 0.0f) return 0.0f;
    const float ticks = std::trunc(n / damageOverTimeInterval + 1.0f);
    return static_cast<float>(static_cast<double>(ticks * (damageOverTimeMin + damageOverTimeMax)) / 2.0);
}

// --- Colour ----------------------------------------------------------------------------

template <class Base>
HealthColor Destructable<Base>::getHealthColor() const {
    if (!(maxHp > 0.0f)) return {255.0f, 0.0f, 0.0f};
    const double half = static_cast<double>(maxHp) * 0.5;
    const double h = hp;
    if (h > half) return {channel(255.0 * (1.0 - (h - half) / half)), 255.0f, 0.0f};
    return {255.0f, channel(255.0 * h / half), 0.0f};
}

template class Destructable<Levelable<GameBehavior<Model>>>;
template class Destructable<GameBehavior<DisplayObject>>;
template class Stats<Destructable<Levelable<GameBehavior<Model>>>>;
template class Stats<Destructable<GameBehavior<DisplayObject>>>;

}  // namespace keld
