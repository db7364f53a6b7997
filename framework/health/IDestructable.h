#pragma once
// The health record of a destructable object, once per object: health and
// its limits, death, the reductions and caps of the damage chain, the
// regeneration and damage over time in progress, and the named health
// increments the object owns.

#include <cstdint>
#include <map>
#include <string>

namespace keld {

class Event;
class HealthIncrement;

// 0 to 255 each.
struct HealthColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

class IDestructable {
public:
    // The type of damage-over-time ticks and of increments' damage.
    static constexpr int32_t NO_DAMAGE_TYPE = -999;
    // Event types of the delayed handlers.
    static constexpr int REGENERATION_TICK = 4100;
    static constexpr int REGENERATION_END = 4101;
    static constexpr int DAMAGE_OVER_TIME_TICK = 4102;
    static constexpr int DAMAGE_OVER_TIME_END = 4103;

    // Floor of an accepted hit's damage after all reductions.
    float minDamageTaken = 0.0f;
    // Above 0: every hit is refused.
    int32_t invulnerableCount = 0;
    // Above 0: an accepted hit heals by damage times this instead.
    float damageToHealing = 0.0f;
    float hp = 10.0f;
    // The health floor and death line.
    float minHp = 0.0f;
    float maxHp = 10.0f;
    // Minus the last hit's damage, or the last healing gain.
    float deltaHp = 0.0f;
    int32_t dead = 0;
    int32_t regenerating = 0;
    float regenerationInterval = 0.0f;
    // 0 or less: no end.
    float regenerationDuration = 0.0f;
    float regenerationMin = 0.0f;
    float regenerationMax = 0.0f;
    int32_t damagingOverTime = 0;
    float damageOverTimeInterval = 0.0f;
    float damageOverTimeDuration = 0.0f;
    float damageOverTimeMin = 0.0f;
    float damageOverTimeMax = 0.0f;
    // Below 0: no cap.
    float maxDamageTaken = -1.0f;
    float damageReductionAmount = 0.0f;
    // 1 takes all; above 1 counts as 1.
    float damageReductionPercent = 0.0f;
    // By damage type; caps below 0 are ignored.
    std::map<int32_t, float> maxDamageTakenByType;
    std::map<int32_t, float> damageReductionAmountByType;
    std::map<int32_t, float> damageReductionPercentByType;
    // Owned, by name.
    std::map<std::string, HealthIncrement*, std::less<>> healthIncrements;

    // True when the hit was accepted (it hurt, or healed instead).
    virtual bool takeDamage(int32_t damageType, float amount, float armorPiercing) = 0;
    virtual void heal(float amount) = 0;
    virtual void die() = 0;
    virtual void revive(float amount) = 0;
    virtual HealthIncrement* addHealthIncrement(const std::string& name, float min, float max, float interval,
                                                float duration) = 0;
    virtual void removeHealthIncrement(const std::string& name) = 0;
    virtual void removeAllHealthIncrements() = 0;
    virtual void startRegeneration(float min, float max, float interval, float duration) = 0;
    virtual void limitRegeneration(float seconds) = 0;
    virtual float getRegenerationAmountLeft() const = 0;
    virtual float getRegenerationElapsed() const = 0;
    virtual float getRegenerationTimeLeft() const = 0;
    virtual void onRegenerationTick(Event* event) = 0;
    virtual void onRegenerationEnd(Event* event) = 0;
    virtual void startDamageOverTime(float min, float max, float interval, float duration) = 0;
    virtual void limitDamageOverTime(float seconds) = 0;
    virtual void renewDamageOverTime() = 0;
    virtual float getDamageOverTimeAmountLeft() const = 0;
    virtual float getDamageOverTimeElapsed() const = 0;
    virtual float getDamageOverTimeTimeLeft() const = 0;
    virtual void onDamageOverTimeTick(Event* event) = 0;
    virtual void onDamageOverTimeEnd(Event* event) = 0;
    virtual HealthColor getHealthColor() const = 0;

    IDestructable(const IDestructable&) = delete;
    IDestructable& operator=(const IDestructable&) = delete;

protected:
    IDestructable() = default;
    ~IDestructable() = default;
};

}  // namespace keld
