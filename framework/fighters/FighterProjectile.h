#pragma once
// What a fighter reads of a projectile that hits it, and the calls a firing
// fighter makes to launch one. The projectile itself lives above the
// fighters; they see it only through this seam, and make one through the
// factory the projectile's module installs (without one a shot makes
// nothing).

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/math/MathTypes.h"

namespace keld {

class DataCollection;
class DisplayObject;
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
    // The projectile in the display tree (its scale and turn are what the
    // struck fighter draws from it); null when it is none.
    virtual DisplayObject* projectileObject() { return nullptr; }

    // --- Launch, in the order a firing fighter calls them -------------------
    virtual bool followsGround() const { return false; }
    virtual void setGroundHeight(float y) {}
    virtual void setSpeedAndRadius(float speed, float radius) {}
    virtual void addParticleTrail(int32_t particleType, float red, float green, float blue, float width,
                                  float spacing, float extra) {}
    // Straight along the direction (not normalised).
    virtual void fireInDirection(float dx, float dy, float dz, float speed) {}
    // Picks its own targets among the candidates, up to count of them.
    virtual void seekTargets(DataCollection* candidates, float speed, int32_t count) {}
    // At the fighter, aiming at the offset from its position.
    virtual void fireAtTarget(Game3DModel* target, float speed, float aimX, float aimY, float aimZ) {}
    // A lobbed flight to the aim point over the seconds, its top at the
    // apex height.
    virtual void flyArc(float seconds, const Vector3& aim, float apexHeight) {}
    // A constant change of the direction each step, by name ("gravity").
    virtual void setDirectionOffset(const std::string& name, float x, float y, float z) {}
    // Tells the fighter where the projectile strikes it.
    virtual void hitPointOn(Game3DModel* fighter) {}
    // Into the battle world as an effect that runs through a pause.
    virtual void addToWorld() {}
};

// (weapon, shooter, muzzle) -> a new projectile, or null.
using FighterProjectileFactory =
    std::function<IFighterProjectile*(GameWeapon* weapon, Game3DModel* shooter, const Vector3& muzzle)>;

// Empty restores none.
void setFighterProjectileFactory(FighterProjectileFactory factory);
const FighterProjectileFactory& fighterProjectileFactory();

}  // namespace keld
