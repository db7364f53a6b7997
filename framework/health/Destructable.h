#pragma once
// Health for a behaviour object: typed damage through a fixed chain of
// reductions and caps, healing, death and revival, regeneration and damage
// over time in random ticks of the synchronised stream, and the named
// health increments the object owns.
//
// Its properties ("hp", "deltaHp", "minHp", "maxHp", "dead") change through
// Object's own setters (qualified calls): a Stats level above would clamp
// health to a stat's limits through its setFloatProperty. Calls between the
// operations are virtual, so derived takeDamage, heal and die run. A
// non-finite amount is refused and changes nothing.
//
// Rows: Destructable<Levelable<GameBehavior<Model>>>,
// Destructable<GameBehavior<DisplayObject>>, and the Stats rows over both.

#include <string>
#include <utility>

#include "framework/health/HealthIncrement.h"
#include "framework/health/IDestructable.h"
#include "framework/stats/Levelable.h"
#include "framework/stats/Stats.h"

namespace keld {

template <class Base>
class Destructable : public Base, public virtual IDestructable {
public:
    template <class... A>
    explicit Destructable(A&&... a) : Base(std::forward<A>(a)...) {
        constructDestructable();
    }
    ~Destructable() override;

    bool takeDamage(int32_t damageType, float amount, float armorPiercing) override;
    void heal(float amount) override;
    void die() override;
    void revive(float amount) override;
    HealthIncrement* addHealthIncrement(const std::string& name, float min, float max, float interval,
                                        float duration) override;
    void removeHealthIncrement(const std::string& name) override;
    void removeAllHealthIncrements() override;
    void startRegeneration(float min, float max, float interval, float duration) override;
    void limitRegeneration(float seconds) override;
    float getRegenerationAmountLeft() const override;
    float getRegenerationElapsed() const override;
    float getRegenerationTimeLeft() const override;
    void onRegenerationTick(Event* event) override;
    void onRegenerationEnd(Event* event) override;
    void startDamageOverTime(float min, float max, float interval, float duration) override;
    void limitDamageOverTime(float seconds) override;
    // Restarts a running timed damage over time to its full length.
    void renewDamageOverTime() override;
    float getDamageOverTimeAmountLeft() const override;
    float getDamageOverTimeElapsed() const override;
    float getDamageOverTimeTimeLeft() const override;
    void onDamageOverTimeTick(Event* event) override;
    void onDamageOverTimeEnd(Event* event) override;
    HealthColor getHealthColor() const override;

protected:
    // Writes health straight into the members and goes through the property
    // (its listeners, its change events) only when something observes it: a
    // hit in a battle of unbound fighters is a few stores.
    void writeHp(float value, bool force);
    void writeDeltaHp(float value, bool force);
    void writeDead(int32_t value);

private:
    void constructDestructable();
    // The bound health properties (never removed while the object lives).
    Property* hpProperty_ = nullptr;
    Property* deltaHpProperty_ = nullptr;
    Property* deadProperty_ = nullptr;
    void cancelTimers(int eventType);
    void scheduleRegeneration(int eventType, float seconds);
    void scheduleDamageOverTime(int eventType, float seconds);
};

extern template class Destructable<Levelable<GameBehavior<Model>>>;
extern template class Destructable<GameBehavior<DisplayObject>>;
extern template class Stats<Destructable<Levelable<GameBehavior<Model>>>>;
extern template class Stats<Destructable<GameBehavior<DisplayObject>>>;

}  // namespace keld
