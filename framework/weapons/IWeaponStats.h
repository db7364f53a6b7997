#pragma once
// The numbers of an attack, once per object however often WeaponStats
// stands in its chain: data only. The named fields are registered as stats
// by WeaponStats; the unnamed ones, the text and the value list are kept for
// the weapon classes built on it.

#include <string>
#include <vector>

namespace keld {

class IWeaponStats {
public:
    float range = 999999.0f;
    float minRange = 0.0f;
    float maxRange = 999999.0f;
    // -1 until set: stored unclamped at registration.
    float desiredRange = -1.0f;
    float extraFloat1 = 0.0f;
    float aoeModifierStart = 0.0f;
    float extraFloat2 = 0.0f;
    float minDamage = 0.0f;
    float maxDamage = 0.0f;
    float criticalChance = 0.0f;
    float minCritical = 1.0f;
    float maxCritical = 1.0f;
    float extraFloat3 = 0.0f;
    float counter = 0.0f;
    float power = 0.0f;
    float force = 0.0f;
    float armorPiercing = 0.0f;
    float aoe = 0.0f;
    float extraFloat4 = 0.0f;
    float effectArc = 1.0f;
    float shootThrough = 0.0f;
    float stunTime = 0.0f;
    float stunChance = 0.0f;
    float extraFloat5 = 0.0f;
    float slowChance = 0.0f;
    float slowTime = 0.0f;
    float poisonTime = 0.0f;
    float minPoisonDamage = 0.0f;
    float maxPoisonDamage = 0.0f;
    float poisonSlow = 0.0f;
    float poisonChance = 0.0f;
    float extraFloat6 = 0.0f;
    std::string weaponText = "poison";
    float moveModifier = 0.0f;
    float moveModifierTime = 0.0f;
    float moveModifierChance = 0.0f;
    // Grows as the weapon classes need; untouched here.
    std::vector<float> extraValues;

    IWeaponStats(const IWeaponStats&) = delete;
    IWeaponStats& operator=(const IWeaponStats&) = delete;

protected:
    IWeaponStats() = default;
    ~IWeaponStats() = default;
};

}  // namespace keld
