#include "app/scenes/CheckScene.h"

#include "engine/core/os/Log.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/Layer3D.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/SingleParticleEffects.h"
#include "engine/scene/model/Model.h"

namespace keld::app {

namespace {

// In front of the sphere as the camera sees it, on the ground. Particles
// live in world space: the effect itself stays at the origin.
constexpr Vector3 kFlameBase{-40.0f, 0.0f, 150.0f};
constexpr float kFlameSize = 34.0f;
constexpr float kBurstPeriod = 1.5f;
// Right of the flame, between the sphere and the walker as the camera sees
// it, on the ground; its droplets rise about 100 units and land within 50.
constexpr Vector3 kFountainBase{60.0f, 0.0f, 120.0f};
// The bundle's effect definitions.
constexpr const char* kCheckEffectsFile = "effects";
constexpr const char* kCheckFountainEffect = "fountain";
constexpr const char* kCheckFountainName = "checkFountain";
// An explosion on the walker's head every few seconds; the first comes
// soon enough for a short screenshot run to show it.
constexpr const char* kCheckExplosionEffect = "bigExplosion";
constexpr const char* kCheckExplosionsName = "checkExplosions";
constexpr const char* kExplosionAttachPoint = "muzzle";
constexpr float kExplosionPeriod = 3.0f;
constexpr float kFirstExplosion = 0.6f;

// A flame that keeps burning (two puffs of types 0 and 1 a frame), with a
// burst of streaks (type 14) and a flat ring (type 23) every period.
class CheckSceneFlame : public SingleParticleEffects {
public:
    CheckSceneFlame() { setName("checkFlame"); }

    void updateSystem() override {
        if (isRunning()) {
            const float size = kFlameSize;
            const Vector3& b = kFlameBase;
            spawnParticle(0, -1, -1, -1, size, b.x, b.y + size * 0.3f, b.z, 0.0f, 0.12f * size, 0.0f);
            spawnParticle(1, -1, -1, -1, size * 0.8f, b.x, b.y + size * 0.5f, b.z, 0.0f, 0.1f * size, 0.0f);
            sinceBurst_ += stepTime();
            if (sinceBurst_ >= kBurstPeriod) {
                sinceBurst_ = 0.0f;
                spawnBurst(14, 12, 255, 200, 120, 1.2f, b.x, b.y + size, b.z, 6.0f, 0.0f, 0.0f, 0.0f, 1.0f);
                if (Particle* ring = spawnParticle(23, 255, 170, 60, 4.0f * size, b.x, b.y + 2.0f, b.z, 0, 0, 0))
                    setParticleStrength(ring, 1.0f);
            }
        }
        SingleParticleEffects::updateSystem();
    }

private:
    // Starts due, so the first frames already show a burst.
    float sinceBurst_ = kBurstPeriod;
};

// The bundle's fountain, made from its definition as an effect makes its
// emitters, and started.
void addFountain(Layer3D& world) {
    ScopedDataFile file(kCheckEffectsFile);
    const Data* effect = findDataFileScene(kCheckFountainEffect);
    const Data* node = effect ? findDataFileObject(effect, kCheckFountainEffect) : nullptr;
    if (!node) {
        logMessage("Check scene: no \"%s\" in %s", kCheckFountainEffect, kCheckEffectsFile);
        return;
    }
    auto* fountain = new ParticleEmitter();
    fountain->applyAttributes(*node);
    fountain->setName(kCheckFountainName);
    fountain->setPosition(kFountainBase.x, kFountainBase.y, kFountainBase.z);
    world.addChild(fountain);
    fountain->play();
}

// Plays the bundle's explosion every period, each a new effect following
// the walker; finished explosions release themselves. Hidden, it plays
// none, so that still pictures stay still (its lights would not hide).
class CheckSceneExplosions : public ParticleSystem {
public:
    explicit CheckSceneExplosions(Model* walker) : walker_(walker) { setName(kCheckExplosionsName); }

    void updateSystem() override {
        ParticleSystem::updateSystem();
        if (visibilityCounter < 1) return;
        untilNext_ -= frameStep();
        if (untilNext_ > 0.0f) return;
        untilNext_ = kExplosionPeriod;
        Model* walker = walker_.get();
        if (!walker) return;
        ScopedDataFile file(kCheckEffectsFile);
        const Data* node = findDataFileScene(kCheckExplosionEffect);
        if (!node) {
            logMessage("Check scene: no \"%s\" in %s", kCheckExplosionEffect, kCheckEffectsFile);
            return;
        }
        auto* explosion = new Effect(1.0f, 1.0f);
        addChild(explosion);
        // The reference plays itself after its delay.
        explosion->applyAttributes(*node);
        explosion->follow(walker, kExplosionAttachPoint, false, false, 0.0f, 0.0f, 0.0f);
    }

private:
    TypedReference<Model> walker_;
    float untilNext_ = kFirstExplosion;
};

}  // namespace

void CheckScene::addParticles() {
    // Additive particles, as the game draws them.
    setDefaultBlendMode(1);
    world_->addChild(new CheckSceneFlame());
    addFountain(*world_.get());
    world_->addChild(new CheckSceneExplosions(walker_.get()));
}

}  // namespace keld::app
