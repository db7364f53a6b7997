#pragma once
// Whether a weapon or ability can be used now and what a use costs: uses
// left, a group of uses that is reloaded when it runs dry, a cooldown after
// each use, a reload after a delay. Both timers are delayed calls of the
// object's own members on its own clock.
//
// "uses" and "groupUses" change through the qualified, unforced
// Object::setFloatProperty (stat limits a weapon class puts on them do not
// apply); "coolingDown" and "reloading" are locked int properties: the
// field is written here and then announced forced, so listeners hear every
// start and end. Every float-to-int conversion truncates toward zero,
// saturates at the int range and reads NaN as 0.
//
// Row: Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>.

#include <utility>

#include "framework/weapons/IUsable.h"
#include "framework/weapons/SkillStats.h"

namespace keld {

template <class Base>
class Usable : public Base, public virtual IUsable {
public:
    template <class... A>
    explicit Usable(A&&... a) : Base(std::forward<A>(a)...) {
        constructUsable();
    }
    ~Usable() override;

    int32_t getUses() const override;
    int32_t getUsesLeft() const override;
    int32_t getGroupUses() const override;
    int32_t getGroupUsesLeft() const override;
    bool isOutOfUses() const override;
    bool isEmpty() const override;
    bool canUse() override;
    bool use() override;
    void setUses(int32_t count, bool alsoGroup) override;
    void addUses(int32_t count, bool alsoGroup) override;
    void removeUses(int32_t count, bool alsoGroup) override;
    void removeAllUses() override;
    void emptyGroup(bool spend) override;
    bool isGroupEmpty() const override;
    void addGroups(int32_t groups) override;
    void removeGroups(int32_t groups) override;
    void startCooldown() override;
    void endCooldown(Event* event) override;
    bool isCoolingDown() const override;
    void stopCooldown() override;
    float getCooldownElapsed() const override;
    float getCooldownTimeLeft() const override;
    float getCooldownProgress() const override;
    void reload(bool instant) override;
    void endReload(Event* event) override;
    bool isReloading() const override;
    void stopReload() override;
    float getReloadElapsed() const override;
    float getReloadTimeLeft() const override;
    float getReloadProgress() const override;

private:
    void constructUsable();
    void writeUses(float value);
    void writeGroupUses(float value);
    void announce(const char* name, Property* property, int32_t* field, int32_t value);
    // The bound counters: written straight into the members unless
    // something observes them (a battle's weapons mostly go unwatched).
    Property* usesProperty_ = nullptr;
    Property* groupUsesProperty_ = nullptr;
    Property* coolingDownProperty_ = nullptr;
    Property* reloadingProperty_ = nullptr;
};

// The count conversion: toward zero, held to the int range, NaN as 0.
int32_t countToInt(double count);

extern template class Usable<SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>>;

}  // namespace keld
