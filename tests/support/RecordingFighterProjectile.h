#pragma once
// A projectile stand-in for hits on fighters: the test sets its weapon,
// shooter and position and hands it to onHitByProjectile.
//
//   test::RecordingFighterProjectile shot;
//   shot.weapon = bow; shot.shooter = archer; shot.x = 10;
//   target->onHitByProjectile(&shot);

#include "framework/fighters/FighterProjectile.h"

namespace keld::test {

class RecordingFighterProjectile : public IFighterProjectile {
public:
    GameWeapon* weapon = nullptr;
    Game3DModel* shooter = nullptr;
    float x = 0.0f, y = 0.0f, z = 0.0f;

    GameWeapon* projectileWeapon() const override { return weapon; }
    Game3DModel* projectileShooter() const override { return shooter; }
    void projectilePosition(float& px, float& py, float& pz) const override {
        px = x;
        py = y;
        pz = z;
    }
};

}  // namespace keld::test
