#pragma once
// The member definitions of SVCharacterStats<Base>, for the sources that
// instantiate a row (SVCharacterStats.cpp; the combatants' own).

#include "game/data/SVCharacterStats.h"

namespace keld {

template <class Base>
void SVCharacterStats<Base>::constructCharacterStats() {
    this->initCharacterStats();
}

template <class Base>
SVCharacterStats<Base>::~SVCharacterStats() = default;

template <class Base>
void SVCharacterStats<Base>::registerCharacterStats() {
    for (auto& [key, entry] : this->characterStatTable) {
        this->registerStat(key, entry.value, entry.lower, entry.upper, *entry.value);
    }
}

}  // namespace keld
