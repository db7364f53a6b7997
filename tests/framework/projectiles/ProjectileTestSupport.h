#pragma once
// Projectiles in the fighter harness at 60 frames a second: a recorder in
// place of the projectile sounds, fighters that log the hits they take, and
// shots made from a weapon of the archer (team 1) at (0, 10, 0).

#include <functional>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/data/DataCollection.h"
#include "framework/projectiles/Game3DProjectile.h"
#include "framework/projectiles/ProjectileSounds.h"
#include "framework/weapons/Game3DWeapon.h"
#include "support/FighterHarness.h"

namespace keld::test {

class RecordedProjectileSounds : public IProjectileSounds {
public:
    RecordedProjectileSounds() { setProjectileSounds(this); }
    ~RecordedProjectileSounds() override { setProjectileSounds(nullptr); }
    RecordedProjectileSounds(const RecordedProjectileSounds&) = delete;
    RecordedProjectileSounds& operator=(const RecordedProjectileSounds&) = delete;
    Sound* playAt(const std::string& name, float, float, float) override {
        if (!name.empty()) played.push_back(name);
        return nullptr;
    }
    Sound* playAtWithLoop(const std::string& name, bool, float, float, float) override {
        loops.push_back(name);
        return nullptr;
    }
    std::vector<std::string> played;
    std::vector<std::string> loops;
};

// Logs "name direct" for a projectile's hit and "name area" for a weapon's
// hit into a shared log, then (unless told not to) takes the hit.
class LoggingFighter : public Game3DModel {
public:
    LoggingFighter(std::string label, std::vector<std::string>* log, const std::string& body = "")
        : Game3DModel(body, 0), label_(std::move(label)), log_(log) {}
    void onHitByProjectile(IFighterProjectile* projectile) override {
        if (log_) log_->push_back(label_ + " direct");
        if (onHit) onHit();
    }
    void onHitByWeapon(GameWeapon* weapon, Game3DModel* attacker, float px, float py, float pz) override {
        if (log_) log_->push_back(label_ + " area");
        if (onArea) onArea();
    }
    std::function<void()> onHit;
    std::function<void()> onArea;

private:
    std::string label_;
    std::vector<std::string>* log_;
};

class ProjectileFixture {
public:
    explicit ProjectileFixture(int32_t seed = 7) : h(seed, 60.0f) {
        GameProjectile::resetProjectileNumbers();
        archer = h.spawn(1, -200.0f, 0.0f, "");
        archer->radius = 10.0f;
        archer->endStun();
    }
    ~ProjectileFixture() {
        for (GameWeapon* w : weapons) w->destroy(true);
        GameProjectile::groundModel = nullptr;
        GameProjectile::shadowParticles = nullptr;
        GameProjectile::trailEffects = nullptr;
        GameProjectile::trailEffectsAlt = nullptr;
    }
    ProjectileFixture(const ProjectileFixture&) = delete;
    ProjectileFixture& operator=(const ProjectileFixture&) = delete;

    // An enemy (team 2) of radius 10 centred 10 above its feet.
    LoggingFighter* enemy(const std::string& label, float x, float z, const std::string& body = "") {
        auto* f = h.place(new LoggingFighter(label, &log, body), 2, x, z);
        f->radius = 10.0f;
        f->centerOffset[1] = 10.0f;
        f->endStun();
        // Full size at once: the spawn's pop grows it from nothing.
        globalAnimator().stopAnimationsOf(f);
        f->setScale(1.0f, 1.0f, 1.0f);
        return f;
    }
    // A weapon of the archer (or of nobody: no team, no hits).
    Game3DWeapon* weapon(bool owned = true) {
        auto* w = new Game3DWeapon();
        w->projectileRef = 3;
        w->projectileSpeed = 5.0f;
        if (owned) w->setOwner(archer);
        weapons.push_back(w);
        return w;
    }
    // A shot of radius 12 at (0, 10, 0) in the world.
    Game3DProjectile* shot(GameWeapon* w) {
        auto* p = new Game3DProjectile(w);
        p->radius = 12.0f;
        p->setPosition(0.0f, 10.0f, 0.0f);
        h.world().addChild(p);
        return p;
    }
    Game3DProjectile* shot(bool owned = true) { return shot(weapon(owned)); }

    FighterHarness h;
    RecordedProjectileSounds sounds;
    std::vector<std::string> log;
    Game3DModel* archer = nullptr;
    std::vector<GameWeapon*> weapons;
};

}  // namespace keld::test
