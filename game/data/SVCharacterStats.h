#pragma once
// The character stat block as a mix-in over a base: the base first, then the
// block with its defaults and key table (ISVCharacterStats, a virtual base).
// The owner registers the table's stats with its Stats part afterwards.
//
// Rows: SVCharacterStats<Stats<Object>> (content records). Combatants add
// their own row with SVCharacterStatsDefinitions.h.

#include <utility>

#include "engine/core/object/Object.h"
#include "framework/stats/Stats.h"
#include "game/data/ISVCharacterStats.h"

namespace keld {

template <class Base>
class SVCharacterStats : public Base, public virtual ISVCharacterStats {
public:
    template <class... A>
    explicit SVCharacterStats(A&&... a) : Base(std::forward<A>(a)...) {
        constructCharacterStats();
    }
    ~SVCharacterStats() override;

    // For each entry of the key table in ascending key order: registerStat
    // with the key, the float, its limits and its current value.
    void registerCharacterStats();

private:
    void constructCharacterStats();
};

extern template class SVCharacterStats<Stats<Object>>;

}  // namespace keld
