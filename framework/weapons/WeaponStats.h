#pragma once
// Registers the numbers of an attack as stats (damage, ranges, area,
// critical hits, stun, slow, poison, movement effects) with their limits.
// No operations and no marker property. A second WeaponStats level in a
// chain repeats the same defaults and registrations and changes nothing.
//
// Rows: WeaponStats<GameBehavior<EventDispatcher>>,
// WeaponStats<WeaponStats<GameBehavior<EventDispatcher>>>, and
// Stats<WeaponStats<GameBehavior<EventDispatcher>>> between them.

#include <utility>

#include "framework/stats/Stats.h"
#include "framework/weapons/IWeaponStats.h"

namespace keld {

template <class Base>
class WeaponStats : public Stats<Base>, public virtual IWeaponStats {
public:
    template <class... A>
    explicit WeaponStats(A&&... a) : Stats<Base>(std::forward<A>(a)...) {
        constructWeaponStats();
    }
    ~WeaponStats() override = default;

private:
    void constructWeaponStats();
};

extern template class WeaponStats<GameBehavior<EventDispatcher>>;
extern template class Stats<WeaponStats<GameBehavior<EventDispatcher>>>;
extern template class WeaponStats<WeaponStats<GameBehavior<EventDispatcher>>>;

}  // namespace keld
