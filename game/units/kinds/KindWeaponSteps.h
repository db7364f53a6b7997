#pragma once
// Steps the kind recipes repeat: a weapon of 0-0 damage (the unit's
// "damageStat" decides the damage), an attack animation played with its
// numbered forms, the two reaches; the bow stance and a carrier's walk.

#include <cstdint>
#include <string>

#include "game/combat/SVModel.h"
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

// The bow stance's idle, its ways in and out, and the strafe for turning.
inline void bowAnimations(KindBuilder& b) {
    SVModel& m = b.model();
    b.animation(m.idleAnimationName, "bow_idle");
    b.animation(m.idleExitAnimationName, "bow_to_idle");
    b.animation(m.idleEnterAnimationName, "idle_to_bow");
    b.animation(m.turnAnimationName, "strafe");
}

// The walk, idle, strafes and turn of a carrier of a long weapon or a
// banner; no hit reaction.
inline void carrierAnimations(KindBuilder& b, const std::string& walk, const std::string& idle) {
    SVModel& m = b.model();
    b.animation(m.walkAnimationName, walk);
    b.animation(m.idleAnimationName, idle);
    b.animation(m.strafeAnimationName, walk);
    b.animation(m.strafeOtherAnimationName, walk);
    b.animation(m.turnAnimationName, walk);
    b.animation(m.hitAnimationName, "");
}

}  // namespace keld::kindsteps
