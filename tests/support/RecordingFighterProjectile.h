#pragma once
// A projectile stand-in for hits on fighters and for launches: the test sets
// its weapon, shooter and position and hands it to onHitByProjectile, or
// installs a RecordingProjectileFactory so that a firing fighter makes
// these and every launch call is recorded.
//
//   test::RecordingFighterProjectile shot;
//   shot.weapon = bow; shot.shooter = archer; shot.x = 10;
//   target->onHitByProjectile(&shot);
//
//   test::RecordingProjectileFactory made;   // installed until it goes
//   archer->fireProjectile(bow);
//   made.shots[0]->launch == "direction";

#include <memory>
#include <string>
#include <vector>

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

    // --- Launch, as recorded ---------------------------------------------------
    // What the test answers.
    bool groundFollowing = false;
    // Every call by name, in order.
    std::vector<std::string> calls;
    float groundHeight = 0.0f;
    float speed = 0.0f, radius = 0.0f;
    float trail[7] = {0, 0, 0, 0, 0, 0, 0};
    // "direction", "seek", "target", "arc" or "" (none).
    std::string launch;
    Vector3 direction{};
    float launchSpeed = 0.0f;
    DataCollection* seekCandidates = nullptr;
    int32_t seekCount = 0;
    Game3DModel* launchTarget = nullptr;
    Vector3 aim{};
    float flightSeconds = 0.0f, apexHeight = 0.0f;
    std::string offsetName;
    Vector3 offset{};
    std::vector<Game3DModel*> hitPointsOn;
    int addedToWorld = 0;

    bool followsGround() const override { return groundFollowing; }
    void setGroundHeight(float h) override {
        calls.push_back("ground");
        groundHeight = h;
        y = h;
    }
    void setSpeedAndRadius(float s, float r) override {
        calls.push_back("speedAndRadius");
        speed = s;
        radius = r;
    }
    void addParticleTrail(int32_t type, float red, float green, float blue, float width, float spacing,
                          float extra) override {
        calls.push_back("trail");
        const float values[7] = {float(type), red, green, blue, width, spacing, extra};
        for (int i = 0; i < 7; ++i) trail[i] = values[i];
    }
    void fireInDirection(float dx, float dy, float dz, float s) override {
        calls.push_back("direction");
        launch = "direction";
        direction = {dx, dy, dz};
        launchSpeed = s;
    }
    void seekTargets(DataCollection* candidates, float s, int32_t count) override {
        calls.push_back("seek");
        launch = "seek";
        seekCandidates = candidates;
        launchSpeed = s;
        seekCount = count;
    }
    void fireAtTarget(Game3DModel* t, float s, float ax, float ay, float az) override {
        calls.push_back("target");
        launch = "target";
        launchTarget = t;
        launchSpeed = s;
        aim = {ax, ay, az};
    }
    void flyArc(float seconds, const Vector3& point, float apex) override {
        calls.push_back("arc");
        launch = "arc";
        flightSeconds = seconds;
        aim = point;
        apexHeight = apex;
    }
    void setDirectionOffset(const std::string& name, float ox, float oy, float oz) override {
        calls.push_back("offset");
        offsetName = name;
        offset = {ox, oy, oz};
    }
    void hitPointOn(Game3DModel* fighter) override { hitPointsOn.push_back(fighter); }
    void addToWorld() override {
        calls.push_back("world");
        ++addedToWorld;
    }
};

// Installed as the fighters' projectile factory while it lives (the one
// before it comes back); owns what it made.
class RecordingProjectileFactory {
public:
    struct Made {
        GameWeapon* weapon;
        Game3DModel* shooter;
        Vector3 muzzle;
    };

    RecordingProjectileFactory() : previous_(fighterProjectileFactory()) {
        setFighterProjectileFactory([this](GameWeapon* w, Game3DModel* s, const Vector3& muzzle) {
            made.push_back({w, s, muzzle});
            owned_.push_back(std::make_unique<RecordingFighterProjectile>());
            RecordingFighterProjectile* p = owned_.back().get();
            p->weapon = w;
            p->shooter = s;
            p->x = muzzle.x;
            p->y = muzzle.y;
            p->z = muzzle.z;
            p->groundFollowing = groundFollowing;
            shots.push_back(p);
            return p;
        });
    }
    ~RecordingProjectileFactory() { setFighterProjectileFactory(previous_); }
    RecordingProjectileFactory(const RecordingProjectileFactory&) = delete;
    RecordingProjectileFactory& operator=(const RecordingProjectileFactory&) = delete;

    // Given to every projectile made from now on.
    bool groundFollowing = false;
    std::vector<Made> made;
    std::vector<RecordingFighterProjectile*> shots;

private:
    FighterProjectileFactory previous_;
    std::vector<std::unique_ptr<RecordingFighterProjectile>> owned_;
};

}  // namespace keld::test
