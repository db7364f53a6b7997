#pragma once
// Heals or hurts one destructable object in steps: every interval it adds an
// amount of health (a negative amount is dealt as damage) until its duration
// has passed. Its steps are delayed calls on itself, so they follow its time
// scale and stop during the global pause (it is pausable from the start); it
// is in no update group. Owned by the object it acts on (addHealthIncrement).

#include <cstdint>
#include <string>

#include "framework/behaviour/GameBehavior.h"
#include "framework/health/IDestructable.h"

namespace keld {

class HealthIncrement : public GameBehavior<EventDispatcher> {
public:
    HealthIncrement();

    // The key under which the owner keeps it.
    std::string name;
    // The owner's health record; not owned.
    IDestructable* target = nullptr;
    float interval = 0.0f;
    // 0 or less: no end.
    float duration = 0.0f;
    float minAmount = 0.0f;
    float maxAmount = 0.0f;
    // The first of these that is not 0 gives a step's amount: hp, missing
    // health or maxHp times it; with none, a draw between the amounts.
    float fractionOfHealth = 0.0f;
    float fractionOfMissingHealth = 0.0f;
    float fractionOfMaxHealth = 0.0f;
    int32_t damageType = IDestructable::NO_DAMAGE_TYPE;
    // The share of the target's reductions a negative step ignores.
    float armorPiercing = 1.0f;

    // The first step after interval; the end after duration when above 0.
    virtual void start();
    // One step, then the next after interval; nothing, and no further step,
    // once the target is dead.
    virtual void step();
    // Cancels the pending step and end.
    virtual void stop();
    // Asks the owner to remove it by name.
    virtual void finish();
    virtual float timeToNextStep() const;
    virtual float timeToFinish() const;
};

}  // namespace keld
