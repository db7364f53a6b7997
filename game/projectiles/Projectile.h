#pragma once
// The game's one missile: every arrow, bolt, bullet, bomb, magic bolt and
// slash wave a combatant fires. Its kind (typeId, the weapon's
// projectileRef) picks the look at construction (ProjectileKinds: model,
// hit radius, flags, colour, trails, explosion); the overrides add the
// fly-by sound near the controlled hero, shots that stop at castle walls,
// the scorching slash wave, the hit test with the wall-target rule, the
// launch and flight effects of the magic kinds, piercing shots that end at
// buildings and the per-kind impact (world objects, ability 129's rain,
// area damage, explosions 1000 to 1004).
//
// Hits are simulation (they reach SVModel::onHitByProjectile in turn
// order); sounds, trails, sprites, flames and bolts draw only from the local
// stream.
//
// Sources: Projectile.cpp (life, look, installProjectiles), ProjectileKinds
// (the kind table), ProjectileFlight.cpp (update, launch and flight
// effects), ProjectileHits.cpp (hit test, registerHit), ProjectileImpacts.cpp
// (onFinish).

#include <cstdint>
#include <vector>

#include "engine/core/object/Reference.h"
#include "framework/projectiles/Game3DProjectile.h"

namespace keld {

class DisplayObject;
class GameWeapon;

class Projectile : public Game3DProjectile {
public:
    // The controlled hero's fly-by: within this distance, past this angle.
    static constexpr float kFlyByRange = 100.0f;
    static constexpr float kFlyByAngle = 60.0f;
    static constexpr float kFlyByCost = 0.5f;
    // Walls stop shots below this height.
    static constexpr float kWallHeight = 160.0f;
    // A shooter on a wall this near lets its shots through the wall.
    static constexpr float kWallShooterRange = 300.0f;
    // The slash wave's layers of sprite pairs.
    static constexpr int32_t kSlashLayers = 7;
    // Target types: a combatant on a wall, a wall's own target.
    static constexpr int32_t kOnWallTargetType = 3;
    static constexpr int32_t kWallTargetType = 5;
    static constexpr int32_t kBuildingModelType = 2;

    explicit Projectile(GameWeapon* firing);
    ~Projectile() override;

    // --- Own fields, in order -------------------------------------------------
    // 0-255 each; -1 in the first: none of its own (the impact has no tint).
    float colour[3] = {-1.0f, -1.0f, -1.0f};
    // The weapon that fired it (the flight works on its copy, `weapon`).
    TypedReference<GameWeapon> firingWeapon;
    // Set while a fly-by sound is still due.
    bool flyBy = false;

    // --- Overrides, in slot order ---------------------------------------------
    void update() override;
    void testHits() override;
    void launchEffect() override;
    void flightEffect() override;
    void registerHit(Game3DModel* fighter) override;
    void onFinish(Game3DModel* fighter) override;

    bool hasColour() const { return colour[0] >= 0.0f; }
    // 0xRRGGBB; -1 without a colour.
    int32_t tint() const;
    void setColour(int32_t rgb);

    // The slash wave's spinning layers (kind 20), nearest first; children
    // of the projectile.
    std::vector<TypedReference<DisplayObject>> slashLayers;
    // Degrees per thirtieth of a second, one draw for the whole wave.
    float slashSpin = 0.0f;

private:
    // The constructor's look (Projectile.cpp).
    void applyKind();
    void applyKindTrails(float k, int32_t t, float s);
    void applyArrowRules(float k, int32_t t, float s);
    void addSlashWave();
    // The update's steps (ProjectileFlight.cpp).
    void playFlyBy();
    void stopAtWalls();
    void updateSlashWave();
    // Whether the step meets the fighter now (ProjectileHits.cpp).
    bool touches(Game3DModel& m, bool passWallTargets);
    // The explosion of the impact by kind (ProjectileImpacts.cpp).
    void showExplosion(int32_t tintColour);
};

// Makes fireProjectile launch Projectiles at the muzzle, in place of the
// framework's own (installGame3DProjectiles).
void installProjectiles();

}  // namespace keld
