#include "framework/weapons/WeaponStats.h"

#include <type_traits>

#include "framework/stats/StatsDefinitions.h"

namespace keld {

template <class Base>
void WeaponStats<Base>::constructWeaponStats() {
    // The outer level of WeaponStats<WeaponStats<...>>: the level below set
    // the same defaults and registered the same stats, and only the marker
    // property of the Stats level between them came after, so doing it all
    // again would change nothing (every weapon made pays for it otherwise).
    if constexpr (std::is_same_v<Base, WeaponStats<GameBehavior<EventDispatcher>>>) return;
    range = 999999.0f;
    minRange = 0.0f;
    maxRange = 999999.0f;
    desiredRange = -1.0f;
    extraFloat1 = extraFloat2 = extraFloat3 = extraFloat4 = extraFloat5 = 0.0f;
    minCritical = 1.0f;
    maxCritical = 1.0f;
    effectArc = 1.0f;
    shootThrough = stunTime = stunChance = slowChance = slowTime = poisonTime = 0.0f;
    minPoisonDamage = maxPoisonDamage = poisonSlow = poisonChance = 0.0f;
    weaponText = "poison";
    moveModifier = moveModifierTime = moveModifierChance = 0.0f;

    constexpr float big = 999999.0f;
    struct Entry {
        const char* name;
        float IWeaponStats::*field;
        float min, max;
        bool fromField;  // the field's value as the initial value, else 0
    };
    static constexpr Entry entries[] = {
        {"aoe", &IWeaponStats::aoe, -big, big, false},
        {"aoeModifierStart", &IWeaponStats::aoeModifierStart, 0.0f, big, false},
        {"counter", &IWeaponStats::counter, -big, big, false},
        {"power", &IWeaponStats::power, -big, big, false},
        {"force", &IWeaponStats::force, -big, big, false},
        {"armorPiercing", &IWeaponStats::armorPiercing, -big, big, false},
        {"minDamage", &IWeaponStats::minDamage, -big, big, false},
        {"maxDamage", &IWeaponStats::maxDamage, -big, big, false},
        {"criticalChance", &IWeaponStats::criticalChance, -1.0f, 1.0f, false},
        {"minRange", &IWeaponStats::minRange, 0.0f, big, true},
        {"range", &IWeaponStats::range, 0.0f, big, true},
        {"desiredRange", &IWeaponStats::desiredRange, 0.0f, big, true},
        {"maxRange", &IWeaponStats::maxRange, 0.0f, big, true},
        {"minCritical", &IWeaponStats::minCritical, -big, big, true},
        {"maxCritical", &IWeaponStats::maxCritical, -big, big, true},
        {"effectArc", &IWeaponStats::effectArc, -big, big, true},
        {"shootThrough", &IWeaponStats::shootThrough, -big, big, true},
        {"moveModifier", &IWeaponStats::moveModifier, -big, big, true},
        {"moveModifierTime", &IWeaponStats::moveModifierTime, -big, big, true},
        {"moveModifierChance", &IWeaponStats::moveModifierChance, 0.0f, 1.0f, true},
        {"stunTime", &IWeaponStats::stunTime, 0.0f, 999.0f, true},
        {"stunChance", &IWeaponStats::stunChance, 0.0f, 1.0f, true},
        {"slowTime", &IWeaponStats::slowTime, 0.0f, 999.0f, true},
        {"slowChance", &IWeaponStats::slowChance, 0.0f, 1.0f, true},
        {"poisonTime", &IWeaponStats::poisonTime, 0.0f, 999.0f, true},
        {"minPoisonDamage", &IWeaponStats::minPoisonDamage, -big, big, true},
        {"maxPoisonDamage", &IWeaponStats::maxPoisonDamage, -big, big, true},
        {"poisonSlow", &IWeaponStats::poisonSlow, -big, big, true},
        {"poisonChance", &IWeaponStats::poisonChance, 0.0f, 1.0f, true},
    };
    IWeaponStats& data = *this;
    for (const Entry& e : entries) {
        float& field = data.*e.field;
        this->registerStat(e.name, &field, e.min, e.max, e.fromField ? field : 0.0f);
    }
}

template class WeaponStats<GameBehavior<EventDispatcher>>;
template class Stats<WeaponStats<GameBehavior<EventDispatcher>>>;
template class WeaponStats<WeaponStats<GameBehavior<EventDispatcher>>>;

}  // namespace keld
