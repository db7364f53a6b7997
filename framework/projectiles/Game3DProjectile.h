#pragma once
// The projectile of the 3D battle world. It knows its shooter and takes its
// team, tests every step whether it touches an enemy (a sphere test with a
// swept fallback so fast shots do not pass through thin fighters), hops as a
// chain, explodes with area damage when it finishes, and for a charge attack
// rides along with its shooter. It writes one lockstep trace line per step.
//
// Firing fighters launch it through the fighters' projectile seam: install
// the factory once (installGame3DProjectiles) and fireProjectile makes these.
//
// animateFlight builds a lobbed arc on the global animator; its spins come
// from a private generator seeded by one synchronised draw.

#include <cstdint>
#include <string>

#include "framework/fighters/FighterProjectile.h"
#include "framework/projectiles/GameProjectile.h"

namespace keld {

class ProjectileHitGrid;

class Game3DProjectile : public GameProjectile {
public:
    explicit Game3DProjectile(GameWeapon* firing);
    ~Game3DProjectile() override;

    // --- Own fields, in order ---------------------------------------------------
    bool sweepAgainstMesh = false;
    // -1: the default explosion; anything else: none here.
    int32_t explosionEffect = -1;
    // 0: "aoe" x 0.005, worked out once.
    float explosionSize = 0.0f;
    // Watched.
    Game3DModel* shooter = nullptr;

    // --- Overrides, in slot order -------------------------------------------------
    void update() override;
    void setSource(Object* object) override;
    void updateChain() override;
    void testHits() override;
    void onFinish(Game3DModel* fighter) override;
    // Whom the splash may hit: the shooter's enemies, or without a shooter
    // every living targetable fighter of another team.
    DataCollection* splashCandidates();

    // Returns the animation that ends the flight; null when a value is not
    // finite (nothing is animated, nothing drawn).
    static Animation* animateFlight(DisplayObject* object, int32_t spinX, int32_t spinY, int32_t spinZ,
                                    int32_t bounces, float duration, float targetX, float targetY, float targetZ,
                                    float apexHeight, float arcTime);

    // testHits walks the process's grid of the candidates near the step
    // (ProjectileHitGrid::forCandidates), with the same hits in the same
    // order as the walk over every candidate; a sweep against the meshes
    // walks.
    // The walk over every candidate.
    void testHitsByWalk();
    // testHits over a grid the caller keeps up to date; a grid of another
    // collection falls back to the walk.
    void testHitsIn(const ProjectileHitGrid& grid);

    // --- The launch ---------------------------------------------------------------
    // What the fighters see of it.
    IFighterProjectile& fighterView() { return view_; }
    // The chain's first hop goes to the nearest candidate within range.
    void seekTargets(DataCollection* candidates, float newSpeed, int32_t count);
    // Flight mode 4 to the aim point over the seconds.
    void flyArc(float seconds, const Vector3& aim, float apexHeight);
    // Into the battle world as an effect that runs through a pause; without
    // one under the shooter's parent.
    void addToWorld();

private:
    // Whether the step meets the fighter now (skips, sphere, segment, sweep).
    bool touches(Game3DModel& m);
    // Null: every member of hitCandidates.
    void testHitsAmong(const ProjectileHitGrid* grid);

    class FighterView : public IFighterProjectile {
    public:
        explicit FighterView(Game3DProjectile& owner) : p_(owner) {}
        GameWeapon* projectileWeapon() const override;
        Game3DModel* projectileShooter() const override;
        void projectilePosition(float& px, float& py, float& pz) const override;
        DisplayObject* projectileObject() override { return &p_; }
        bool followsGround() const override;
        void setGroundHeight(float h) override;
        void setSpeedAndRadius(float newSpeed, float newRadius) override;
        void addParticleTrail(int32_t particleType, float red, float green, float blue, float width, float spacing,
                              float extra) override;
        void fireInDirection(float dx, float dy, float dz, float newSpeed) override;
        void seekTargets(DataCollection* candidates, float newSpeed, int32_t count) override;
        void fireAtTarget(Game3DModel* fighter, float newSpeed, float aimX, float aimY, float aimZ) override;
        void flyArc(float seconds, const Vector3& aim, float apexHeight) override;
        void setDirectionOffset(const std::string& name, float ox, float oy, float oz) override;
        void hitPointOn(Game3DModel* fighter) override;
        void addToWorld() override;

    private:
        Game3DProjectile& p_;
    };
    FighterView view_{*this};
};

// Makes fireProjectile launch Game3DProjectiles at the muzzle.
void installGame3DProjectiles();

}  // namespace keld
