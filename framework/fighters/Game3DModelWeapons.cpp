// The fighter's weapons: the selectable list, extra weapons the automatic
// choice never picks, the charge weapon, the link of the fighter's weapon
// stats into each weapon, selection and a use of the current weapon.
#include <algorithm>

#include "engine/core/math/Random.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

namespace {

// Every modification the fighter puts on a weapon, removed as one.
constexpr const char* kOwnerStat = "ownerStat";

struct StatLink {
    const char* weaponStat;
    const char* fighterStat;
};
constexpr StatLink kStatLinks[] = {
    {"range", "weaponRange"},
    {"maxRange", "weaponRange"},
    {"force", "weaponForce"},
    {"armorPiercing", "weaponArmorPiercing"},
};

}  // namespace

void Game3DModel::applyWeaponStats(GameWeapon* weapon) {
    if (!weapon) return;
    weapon->clearBonuses(kOwnerStat);
    weapon->addDamageBonus(kOwnerStat, this, "weaponDamage", 1.0f, 0.05f);
    for (const StatLink& link : kStatLinks) {
        weapon->addStatBonus(kOwnerStat, this, link.weaponStat, link.fighterStat, false, 1.0f);
    }
}

void Game3DModel::addWeapon(GameWeapon* weapon, bool applyStats) {
    if (!weapon) return;
    armed = 1;
    weapons.push_back(weapon);
    weapon->setOwner(this);
    weapon->ignoreGlobalTimeScale();
    if (applyStats) applyWeaponStats(weapon);
    if (weapons.size() == 1 && weapons.front() != currentWeapon) selectWeapon(weapons.front(), true);
}

void Game3DModel::addExtraWeapon(GameWeapon* weapon, bool applyStats) {
    if (!weapon) return;
    extraWeapons.push_back(weapon);
    weapon->setOwner(this);
    weapon->ignoreGlobalTimeScale();
    if (applyStats) applyWeaponStats(weapon);
}

void Game3DModel::addChargeWeapon(GameWeapon* weapon, bool applyStats, float range, float desiredRange,
                                  float maxRange) {
    if (!weapon) return;
    weapon->setStat("range", range);
    weapon->setStat("desiredRange", desiredRange);
    weapon->setStat("maxRange", maxRange);
    weapon->charging = true;
    addWeapon(weapon, applyStats);
    chargeWeapon = weapon;
}

void Game3DModel::removeWeapon(GameWeapon* weapon) {
    if (!weapon) return;
    const auto listed = std::find(weapons.begin(), weapons.end(), weapon);
    if (listed != weapons.end()) {
        weapon->setOwner(nullptr);
        weapons.erase(listed);
    }
    if (weapon == attackingWeapon) interruptAttack(false);
    // The caller owns it again and may destroy it: nothing here may keep
    // comparing with it.
    if (weapon == chargeWeapon) chargeWeapon = nullptr;
    if (weapon == currentWeapon || weapon == selectedWeapon) {
        selectWeapon(weapons.empty() ? nullptr : weapons.front(), true);
    }
    weapon->clearBonuses(kOwnerStat);
    weapon->followGlobalTimeScale();
}

void Game3DModel::onHeldWeaponFreed(GameWeapon* weapon) {
    // Not the virtual: an override may read parts of the weapon already gone.
    Game3DModel::removeWeapon(weapon);
    extraWeapons.erase(std::remove(extraWeapons.begin(), extraWeapons.end(), weapon), extraWeapons.end());
    delayedStarts_.erase(std::remove(delayedStarts_.begin(), delayedStarts_.end(), weapon), delayedStarts_.end());
    for (auto it = activeSkillsById.begin(); it != activeSkillsById.end();) {
        it = it->second == weapon ? activeSkillsById.erase(it) : std::next(it);
    }
    if (attackingWeapon == weapon) interruptAttack(false);
}

void Game3DModel::selectWeapon(GameWeapon* weapon, bool notify) {
    if (weapon == selectedWeapon && weapon == currentWeapon) return;
    currentWeapon = weapon;
    selectedWeapon = weapon;
    if (weapon) {
        refreshOrder();
        if (weapon->getWielder() != this) weapon->setOwner(this);
    }
    if (notify) dispatchEvent(WEAPON_CHANGED);
}

bool Game3DModel::selectWeaponById(int32_t id) {
    for (GameWeapon* w : weapons) {
        if (w->typeId != id) continue;
        selectWeapon(w, true);
        return true;
    }
    return false;
}

GameWeapon* Game3DModel::findWeaponById(int32_t id, bool includeExtra) const {
    for (GameWeapon* w : weapons) {
        if (w->typeId == id) return w;
    }
    if (!includeExtra) return nullptr;
    for (GameWeapon* w : extraWeapons) {
        if (w->typeId == id) return w;
    }
    return nullptr;
}

bool Game3DModel::useWeapon() {
    if (isStunned() || dead || !currentWeapon) return false;
    if (!currentWeapon->canUse()) return false;
    if (currentWeapon == chargeWeapon && !randomChance(chargeChance)) {
        chargeWeapon->startCooldown();
        return false;
    }
    currentWeapon->use();
    return true;
}

}  // namespace keld
