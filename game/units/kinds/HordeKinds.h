#pragma once
// The enemy horde's kinds: orcs, mummies and trolls (1029-1043,
// OrcMummyTrollKinds.cpp) and the dark casters, spirits, spiders and the
// catapult (1044-1053, DarkCasterSpiderKinds.cpp), with the weapon steps
// both files share. Their only synchronised draws are the targeting rolls
// of 1035, 1037 and 1049, each the recipe's first draw.

#include <cstdint>
#include <string>

#include "engine/files/BundleIndex.h"
#include "game/combat/SVModel.h"
#include "game/units/kinds/KindBuilder.h"
#include "game/units/kinds/KindRecipes.h"
#include "game/units/kinds/UnitContentLog.h"
#include "game/weapons/SVWeapon.h"

namespace keld {

constexpr int32_t kFirstHordeType = 1029;
constexpr int32_t kLastOrcMummyTrollType = 1043;
constexpr int32_t kLastHordeType = 1053;

// The recipe of a type of the group, else null.
KindRecipe orcMummyTrollRecipe(int32_t type);
KindRecipe darkCasterSpiderRecipe(int32_t type);

namespace hordekinds {

// A melee weapon's start: damage 0 to 0 (the unit's "damageStat" decides),
// the effect delay and the cooldown in seconds.
inline void timing(SVWeapon* w, float effectDelay, float cooldown) {
    w->setDamage(0.0f, -1.0f);
    w->setEffectDelay(effectDelay);
    w->setStat("coolDownDuration", cooldown);
}

// "range", "maxRange" and "force".
inline void reach(SVWeapon* w, float range, float maxRange, float force) {
    w->setStat("range", range);
    w->setStat("maxRange", maxRange);
    w->setStat("force", force);
}

// A shot: its model kind, its flight rule and speed; no shooting effect.
inline void shot(SVWeapon* w, int32_t look, int32_t flight, float speed) {
    w->projectileRef = look;
    w->projectileType = flight;
    w->projectileSpeed = speed;
    w->showShotEffect = false;
}

inline void poison(SVWeapon* w, float chance, float low, float high, float slow, float seconds) {
    w->setStat("poisonChance", chance);
    w->setStat("minPoisonDamage", low);
    w->setStat("maxPoisonDamage", high);
    w->setStat("poisonSlow", slow);
    w->setStat("poisonTime", seconds);
}

// A sound file the weapon plays, looked up in the bundle like the
// builder's own names.
inline void checkSound(const std::string& file) {
    UnitContentLog::used(UnitContentLog::Kind::Sound, {}, file);
    if (!File::isBundleResource(file)) UnitContentLog::missed(UnitContentLog::Kind::Sound, {}, file);
}
inline void useSound(SVWeapon* w, const std::string& file) {
    checkSound(file);
    w->hitSounds.push_back(file);
}
inline void startSound(SVWeapon* w, const std::string& file) {
    checkSound(file);
    w->startSounds.push_back(file);
}

// Hides a sub-mesh of the body, the name looked up like the builder's.
inline void hideMesh(KindBuilder& b, const std::string& name) {
    SVModel& body = b.model();
    UnitContentLog::used(UnitContentLog::Kind::SubMesh, body.modelName, name);
    if (!body.hasMesh(name)) {
        UnitContentLog::missed(UnitContentLog::Kind::SubMesh, body.modelName, name);
        return;
    }
    body.setMeshVisible(name, false);
}

// The attack animation; with variants each use may play one of its
// numbered forms instead.
inline void attackClip(KindBuilder& b, SVWeapon* w, const std::string& name, bool variants) {
    b.attackAnimation(w, name);
    w->animationVariants = variants;
}

// Added to the main list, then cooling down from now on.
inline void addCoolingDown(KindBuilder& b, SVWeapon* w) {
    b.addWeapon(w);
    w->startCooldown();
}

}  // namespace hordekinds
}  // namespace keld
