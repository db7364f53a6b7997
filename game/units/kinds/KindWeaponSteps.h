#pragma once
// Weapon steps the kind recipes repeat: a weapon of 0-0 damage (the unit's
// "damageStat" decides the damage), an attack animation played with its
// numbered forms, the two reaches.

#include <cstdint>
#include <string>

#include "game/units/kinds/KindBuilder.h"
#include "game/weapons/SVWeapon.h"

namespace keld::kindsteps {

inline SVWeapon* unitWeapon(KindBuilder& b) {
    SVWeapon* w = b.weapon();
    // 0 and -1: both ends 0.
    w->setDamage(0.0f, -1.0f);
    return w;
}

// Each use plays the name or one of its numbered forms (1 to `variants`
// are looked up on the body).
inline void withVariants(KindBuilder& b, SVWeapon* w, const std::string& name, int32_t variants) {
    b.attackAnimation(w, name, variants);
    w->animationVariants = true;
}

inline void reach(SVWeapon* w, float range, float maxRange) {
    w->setStat("range", range);
    w->setStat("maxRange", maxRange);
}

}  // namespace keld::kindsteps
