#pragma once
// The stats of a skill effect (chance, duration, healing, effect size) and
// its activation: switched on, it switches itself off after its duration
// through a delayed call of deactivate on the object's own clock (time scale
// and pause apply), unless it ends by hand.
//
// Row: SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>.

#include <utility>

#include "framework/weapons/ISkillStats.h"
#include "framework/weapons/WeaponStats.h"

namespace keld {

template <class Base>
class SkillStats : public WeaponStats<Base>, public virtual ISkillStats {
public:
    template <class... A>
    explicit SkillStats(A&&... a) : WeaponStats<Base>(std::forward<A>(a)...) {
        constructSkillStats();
    }
    ~SkillStats() override = default;

    void onActivate() override;
    void onDeactivate() override;
    bool activate() override;
    void deactivate() override;
    void cancelActivation() override;
    float getActiveTimeLeft() const override;

private:
    void constructSkillStats();
};

extern template class SkillStats<WeaponStats<GameBehavior<EventDispatcher>>>;

}  // namespace keld
