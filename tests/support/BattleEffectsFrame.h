#pragma once
// A battle's worth of effects, shared by its benchmark and its allocation
// test: 50 fire explosions burning (lit again each 12 frames, their life),
// 200 fighters' aura effects with two auras each (rising motes and orbiting
// sparks), the three weather effects at their targets round the camera,
// 50 fighters bleeding every 0.1 s, 20 shots a second of every kind, 30
// flames (half of four tongues), the sun with its ring and 20 torch blooms,
// in a headless application's 3D layer at 30 frames a second on the
// recording back end. frame() runs one whole update (every system's
// particles) and fills every visible system's quads; share > 1 builds that
// fraction of the explosions, auras, bleeding fighters, flames and torches
// and half the shots (the weather and the sun stay whole). Needs the test bundle as
// the resource root; draws only from the local stream, seeded 7.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SharedQuadIndices.h"
#include "engine/scene/Camera.h"
#include "framework/fighters/Game3DModel.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/blood/BloodEffects.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/shots/ShootingEffects.h"
#include "game/effects/sky/SunEffect.h"
#include "game/effects/sky/SunRing.h"
#include "game/effects/sky/TorchLightBloom.h"
#include "game/effects/weather/EnvironmentEffects.h"
#include "tests/support/HeroOnlyWorld.h"

namespace keld::battle {

inline constexpr int kBattleExplosions = 50;
inline constexpr int kBattleAuras = 200;
inline constexpr int kBattleBleeding = 50;
inline constexpr int kBattleFlames = 30;
inline constexpr int kBattleTorches = 20;
// Frames an explosion burns with its fireballs: then the set is lit anew.
inline constexpr int kExplosionBurnFrames = 12;
// Frames before the battle is steady: the motes have faded and come back,
// the auras and flames emit as many as die, 3 s of shots and bleeding.
inline constexpr int kBattleSettleFrames = 150;
// Room for the quads of the largest system.
inline constexpr int32_t kBattleQuadRoom = 32768;
inline constexpr size_t kBattleEffectsQuadBytes =
    kQuadPositionBytes + kQuadTexCoordBytes + kQuadColorBytes + kQuadNormalBytes;

class BattleEffectsFrame {
public:
    explicit BattleEffectsFrame(int share = 1) : share_(share < 1 ? 1 : share) {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 360);
        Effect::resetGlobals();
        resetParticleSettings();
        setDefaultBlendMode(1);
        resetFrameClock();
        setFrameRate(30.0f);
        seedLocalRandom(7);
        app_ = std::make_unique<KeldApplication>();
        world_ = new Layer3D();
        world_->camera->setPortraitFieldOfView(false);
        world_->followScreenSize();
        // Above the battle's near edge, looking down over it.
        world_->camera->setPosition(0.0f, 420.0f, 760.0f);
        world_->camera->setRotation(28.0f, 0.0f, 0.0f);
        world_->camera->updateMatrices();
        app_->setScene(new Layer2D(), world_);
        hero_ = add(new Game3DModel(), 0.0f, 0.0f, 200.0f);
        place_ = std::make_unique<test::HeroOnlyWorld>(world_->camera, hero_);

        for (int i = 0; i < kBattleAuras / share_; ++i) {
            auto* e = add(new AuraEffect(1.0f), float(i % 20 - 10) * 40.0f, 0.0f, float(i / 20 - 5) * 40.0f);
            e->addAura("glow", 0, 109, 255, 240, 1.0f, 0.0f, -1.0f, 0.0f);
            e->addAura("sparks", 8, 255, 200, 60, 1.0f, 0.0f, -1.0f, 0.0f);
            e->play(0.0f);
        }
        Camera* eye = world_->camera;
        auto* snow = add(new EnvironmentEffects(eye, 0.75f, 0.5f));
        auto* dust = add(new EnvironmentEffects(eye, 1.25f, 0.5f));
        auto* motes = add(new EnvironmentEffects(eye, 1.0f, 1.0f));
        snow->withSnow = 1;
        dust->withDust = 1;
        dust->wind = Vector3{3.0f, 0.0f, 1.0f};
        motes->withMotes = 1;
        for (EnvironmentEffects* w : {snow, dust, motes}) {
            w->streakLength = 0.35f;
            w->play(0.0f);
        }
        blood_ = add(new BloodEffects());
        blood_->landing = false;
        shots_ = add(new ShootingEffects(1.0f));
        for (int i = 0; i < kBattleFlames / share_; ++i) {
            auto* f = add(new FlameEffect(30.0f, 0.4f, -1.0f), float(i % 6 - 3) * 90.0f, 0.0f,
                          float(i / 6 - 2) * 90.0f);
            f->fourTongues = uint8_t(i % 2);
            f->play(0.0f);
        }
        auto* sun = add(new SunEffect(1.0f, 0.75f), 10.0f, 20.0f, 0.0f);
        sun->addChild(new SunRing(sun, 1.5f));
        sun->play(0.0f);
        for (int i = 0; i < kBattleTorches / share_; ++i) {
            add(new TorchLightBloom(0.4f), float(i * 40 - 400), 5.0f, float(i % 3) * 60.0f);
        }
        lightExplosions();
    }

    ~BattleEffectsFrame() {
        dropExplosions();
        world_->destroyAllChildren();
        place_.reset();
        app_.reset();
        DisplayObject::flushInvalidations();
        deleteDeferredObjects();
        Effect::resetGlobals();
        resetParticleSettings();
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
        releaseSharedQuadIndexBuffer();
        stopRecordingGraphics();
        resetDeviceValues();
        resetFrameClock();
    }
    BattleEffectsFrame(const BattleEffectsFrame&) = delete;
    BattleEffectsFrame& operator=(const BattleEffectsFrame&) = delete;

    // Frames up to the steady state, the explosions lit anew as they burn out.
    void settle() {
        for (int i = 0; i < kBattleSettleFrames; ++i) {
            if (explosionsBurntOut()) relightExplosions();
            frame();
        }
    }

    // One frame: this frame's shots and bleeds, the application's update
    // (every effect and system), then every visible system's quads filled.
    // Returns the quads written.
    int32_t frame() {
        fireShots();
        bleed();
        app_->tick();
        app_->update();
        app_->runDeferredDeletes();
        app_->postUpdate();
        ++frame_;
        ++burning_;
        return fillQuads();
    }

    // The explosions have burnt out: relightExplosions() makes the next set
    // (it allocates; a benchmark pauses its timing).
    bool explosionsBurntOut() const { return burning_ >= kExplosionBurnFrames; }
    void relightExplosions() {
        dropExplosions();
        lightExplosions();
    }

    // Particles alive in every system.
    static int32_t liveParticles() {
        int32_t n = 0;
        for (ParticleSystem* s = ParticleSystem::firstSystem(); s; s = s->nextSystem) n += s->getParticleCount();
        return n;
    }

    Layer3D& world() { return *world_; }
    // Off, the shots fired leave out the bolts, whose light is made with
    // each (the bolts fired before stay in flight).
    bool firesBolts = true;

private:
    template <class E>
    E* add(E* object, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
        object->setPosition(x, y, z);
        world_->addChild(object);
        return object;
    }

    void lightExplosions() {
        for (int i = 0; i < kBattleExplosions / share_; ++i) {
            auto* e = add(new ExplosionEffect(0, 1.0f), float(i % 10 - 5) * 70.0f, 0.0f, float(i / 10 - 2) * 70.0f);
            e->play(0.0f);
            explosions_.emplace_back(e);
        }
        burning_ = 0;
    }
    void dropExplosions() {
        for (auto& r : explosions_) {
            if (ExplosionEffect* e = r.get()) e->destroy();
        }
        explosions_.clear();
        deleteDeferredObjects();
    }

    // Twenty a second of every kind at 30 frames a second: two of each every
    // third frame (one with a share), the paths varying a little.
    void fireShots() {
        if (frame_ % 3 != 0) return;
        for (int n = frame_; n < frame_ + (share_ > 1 ? 1 : 2); ++n) {
            const float z = float(n % 7) * 20.0f;
            const Vector3 a{-300.0f, 40.0f, z}, b{300.0f, 40.0f, z + 30.0f};
            ShootingEffects& s = *shots_;
            s.muzzleFlash(255, 153, 0, a, b, 20.0f);
            s.tracer(a, b, 40.0f, 60.0f, 6.0f, 0.05f);
            if (firesBolts) {
                s.energyBolt(a, b, 40.0f, 60.0f, 10.0f, 0.05f);
                s.orbBolt(a, b, 40.0f, 60.0f, 10.0f, 0.05f);
                s.travellingBolt(0, 255, 0, a, b, 60.0f, 6.0f, 1.0f, 0.6f);
            }
            s.fadingBeam(255, 0, 0, a, b, 6.0f, 1.0f, 0.5f);
            s.beam(255, 0, 0, a, b, 6.0f, 1.0f, 0.3f);
            s.slowFadeBeam(255, 0, 0, a, b, 6.0f, 1.0f, 0.3f);
            s.segmentedBeam(0, 0, 255, a, b, 12.0f, 1.0f, 0.2f);
            s.smokeBurst(200, 200, 200, 90, 90, 90, true, a, b, 60.0f, 20.0f);
        }
    }

    // Each bleeding fighter every 0.1 s (every third frame), a third a frame.
    void bleed() {
        const int fighters = kBattleBleeding / share_;
        for (int f = frame_ % 3; f < fighters; f += 3) {
            blood_->bleed(6, float(f % 10 - 5) * 40.0f, 30.0f, float(f / 10 - 2) * 40.0f, 3.0f, 190, 0, 0, 1.0f,
                          -1.0f);
        }
    }

    int32_t fillQuads() {
        DisplayObject::flushInvalidations();
        uint8_t* base = quads_.data();
        int32_t filled = 0;
        for (ParticleSystem* s = ParticleSystem::firstSystem(); s; s = s->nextSystem) {
            if (s->isCulled()) continue;
            ParticleQuadStreams streams;
            streams.positions = reinterpret_cast<float*>(base);
            streams.texCoords = reinterpret_cast<float*>(base + kBattleQuadRoom * kQuadPositionBytes);
            streams.colors = base + kBattleQuadRoom * (kQuadPositionBytes + kQuadTexCoordBytes);
            streams.normals = base + kBattleQuadRoom * (kQuadPositionBytes + kQuadTexCoordBytes + kQuadColorBytes);
            streams.quadLimit = kBattleQuadRoom;
            filled += s->fillQuads(streams);
        }
        return filled;
    }

    int share_;
    std::unique_ptr<KeldApplication> app_;
    Layer3D* world_ = nullptr;
    Game3DModel* hero_ = nullptr;
    std::unique_ptr<test::HeroOnlyWorld> place_;
    BloodEffects* blood_ = nullptr;
    ShootingEffects* shots_ = nullptr;
    std::vector<TypedReference<ExplosionEffect>> explosions_;
    std::vector<uint8_t> quads_ = std::vector<uint8_t>(size_t(kBattleQuadRoom) * kBattleEffectsQuadBytes);
    int frame_ = 0;
    int burning_ = 0;
};

}  // namespace keld::battle
