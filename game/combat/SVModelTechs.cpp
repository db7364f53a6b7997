#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"

namespace keld {

void SVModel::addAbility(GameWeapon* ability) {
    if (!ability) return;
    TypedReference<GameWeapon>& entry = abilityTable[ability->typeId];
    // Applying the same content again must not stack a second copy.
    if (entry.get()) {
        ability->destroy();
        return;
    }
    entry.reset(ability);
    addWeapon(ability, false);
}

bool SVModel::hasMeleeWeapon() const {
    const GameWeapon* weapon = primaryWeapon.get();
    return weapon && weapon->projectileRef < 0;
}

bool SVModel::hasRangedWeapon() const {
    const GameWeapon* weapon = primaryWeapon.get();
    return weapon && weapon->projectileRef >= 0;
}

float SVModel::projectileFlightTime() const {
    const GameWeapon* weapon = primaryWeapon.get();
    return weapon ? weapon->projectileSpeed : 0.0f;
}

void SVModel::addProjectileFlightTime(float seconds) {
    if (GameWeapon* weapon = primaryWeapon.get()) weapon->projectileSpeed += seconds;
}

}  // namespace keld
