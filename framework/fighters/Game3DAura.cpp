#include "framework/fighters/Game3DAura.h"

#include "engine/data/DataCollection.h"
#include "framework/weapons/GameWeapon.h"

namespace keld {

Game3DAura::~Game3DAura() {
    if (GameWeapon* held = weapon.get()) held->destroy(true);
    weapon.reset();
    modifications.clear();
}

void Game3DAura::setWeapon(GameWeapon* newWeapon) {
    GameWeapon* held = weapon.get();
    if (held == newWeapon) {
        if (newWeapon) newWeapon->useKind = GameWeapon::kAuraWeapon;
        return;
    }
    if (held) held->destroy(true);
    weapon.reset(newWeapon);
    if (newWeapon) newWeapon->useKind = GameWeapon::kAuraWeapon;
}

}  // namespace keld
