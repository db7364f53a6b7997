#pragma once
// What a fighter reads of a projectile that hits it. The projectile itself
// lives above the fighters; they see it only through this seam.

namespace keld {

class Game3DModel;
class GameWeapon;

class IFighterProjectile {
public:
    virtual ~IFighterProjectile() = default;
    // The weapon whose stats the hit uses; may be null.
    virtual GameWeapon* projectileWeapon() const = 0;
    // Who fired it; null once the shooter is gone.
    virtual Game3DModel* projectileShooter() const = 0;
    // Where it is now, in world units.
    virtual void projectilePosition(float& x, float& y, float& z) const = 0;
};

}  // namespace keld
