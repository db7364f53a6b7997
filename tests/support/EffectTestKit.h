#pragma once
// The game effects' test kit: a headless application whose scene is a 3D
// layer (sceneLayer3D(), a fixed camera looking down at the origin from the
// front) and a 2D layer, the particles' default blend mode 1 (additive, as
// the game sets it), a fixed frame rate (30 or 60) and a seeded local
// stream. stepFrames(n) runs whole frames in the engine's order (tick,
// update with the scene's particle pass, deferred deletes, post-update);
// drawFrame() also draws where a screen pass was asked for (Mesa tests).
// particleCensus(effect) counts an effect's particles per type with the
// ranges of their fields. Effects draw only locally: the kit fails the
// running test when the synchronised stream moved while it lived.
//
//   EffectKit kit(30);                       // graphics already started
//   auto* e = kit.add(new ExplosionEffect(0, 1.0f));
//   e->play(0.0f);
//   kit.stepFrames(3);
//   ParticleCensus c = particleCensus(*e);   // c.count(3), c.of(3).alpha.max
//
// EffectKitTest is the fixture on the recording back end (no GPU).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/graphics/shader/types/ShaderTypes.h"
#include "engine/particles/Effect.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/SharedQuadIndices.h"
#include "engine/scene/Camera.h"

namespace keld::testing {

// The smallest and largest value seen.
struct FieldRange {
    float min = std::numeric_limits<float>::infinity();
    float max = -std::numeric_limits<float>::infinity();
    void add(float v) {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    bool empty() const { return min > max; }
};

// One type's particles: how many, and the ranges of their fields.
struct TypeCensus {
    int count = 0;
    FieldRange width, height, alpha, alphaRate, scaleX, x, y, z, speed, red, green, blue, frame, facing;
};

struct ParticleCensus {
    int total = 0;
    std::map<int, TypeCensus> types;
    int count(int type) const {
        auto it = types.find(type);
        return it == types.end() ? 0 : it->second.count;
    }
    // The type's census; an empty one for a type not present.
    const TypeCensus& of(int type) const {
        static const TypeCensus none;
        auto it = types.find(type);
        return it == types.end() ? none : it->second;
    }
};

inline ParticleCensus particleCensus(const ParticleSystem& system) {
    ParticleCensus c;
    for (const ParticleLink* l = system.firstParticle; l; l = l->next) {
        const auto* p = static_cast<const Particle*>(l);
        TypeCensus& t = c.types[p->type];
        ++t.count;
        ++c.total;
        t.width.add(p->width);
        t.height.add(p->height);
        t.alpha.add(p->alpha);
        t.alphaRate.add(p->alphaRate);
        t.scaleX.add(p->scaleX);
        t.x.add(p->x);
        t.y.add(p->y);
        t.z.add(p->z);
        t.speed.add(std::sqrt(p->velocityX * p->velocityX + p->velocityY * p->velocityY + p->velocityZ * p->velocityZ));
        t.red.add(float(p->red));
        t.green.add(float(p->green));
        t.blue.add(float(p->blue));
        t.frame.add(float(p->frame));
        t.facing.add(float(p->billboardMode));
    }
    return c;
}

// The application and its layers; made after graphics started, gone before
// they stop.
class EffectKit {
public:
    static constexpr int32_t kSeed = 1234;
    // The camera: above and in front of the origin, looking at it.
    static constexpr float kCameraHeight = 160.0f;
    static constexpr float kCameraDistance = 320.0f;

    explicit EffectKit(float framesPerSecond = 30.0f, int32_t seed = kSeed, bool screenPass = false) {
        Effect::resetGlobals();
        resetParticleSettings();
        setDefaultBlendMode(1);
        resetFrameClock();
        setFrameRate(framesPerSecond);
        seedLocalRandom(seed);
        syncDraws_ = syncRandomDrawCount();
        if (screenPass) {
            createShaderTypes();
            shaderTypes_ = true;
        }
        app_ = std::make_unique<KeldApplication>();
        layer3D_ = new Layer3D();
        layer3D_->camera->setPortraitFieldOfView(false);
        layer3D_->followScreenSize();
        const float pitch = std::atan2(kCameraHeight, kCameraDistance) * 180.0f / 3.14159265f;
        layer3D_->camera->setPosition(0.0f, kCameraHeight, kCameraDistance);
        layer3D_->camera->setRotation(pitch, 0.0f, 0.0f);
        layer3D_->camera->updateMatrices();
        layer2D_ = new Layer2D();
        app_->setScene(layer2D_, layer3D_);
        if (screenPass) {
            pass_ = ScreenQueuesPass::install();
            EXPECT_NE(pass_, nullptr);
            // Every queue of the layers (normal-blended particles too) joins it.
            detachLayerQueues();
            attachLayerQueues(pass_.get());
        }
    }
    ~EffectKit() {
        EXPECT_EQ(syncRandomDrawCount(), syncDraws_) << "an effect drew from the synchronised stream";
        if (pass_) ScreenQueuesPass::uninstall(pass_);
        app_.reset();
        if (shaderTypes_) releaseShaderTypes();
        DisplayObject::flushInvalidations();
        deleteDeferredObjects();
        Effect::resetGlobals();
        resetParticleSettings();
        resetFrameClock();
    }
    EffectKit(const EffectKit&) = delete;
    EffectKit& operator=(const EffectKit&) = delete;

    KeldApplication& app() { return *app_; }
    Layer3D& layer3D() { return *layer3D_; }
    Layer2D& layer2D() { return *layer2D_; }
    ScreenQueuesPass* pass() { return pass_.get(); }

    // The effect in the 3D layer at (x, y, z).
    template <class E>
    E* add(E* effect, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
        effect->setPosition(x, y, z);
        layer3D_->addChild(effect);
        return effect;
    }

    // Whole frames in the engine's order, without drawing.
    void stepFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            app_->tick();
            app_->update();
            app_->runDeferredDeletes();
            app_->postUpdate();
        }
    }
    // One whole frame, drawn.
    void drawFrame() { app_->runFrame(); }

private:
    std::unique_ptr<KeldApplication> app_;
    Layer3D* layer3D_ = nullptr;
    Layer2D* layer2D_ = nullptr;
    std::unique_ptr<ScreenQueuesPass> pass_;
    int32_t syncDraws_ = 0;
    bool shaderTypes_ = false;
};

// The kit on the recording back end at 30 frames a second (useKit(60) for
// another rate or seed).
class EffectKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 128, 128);
        useKit(30.0f);
    }
    void TearDown() override {
        kit_.reset();
        GlobalEvents::dispatchEvent(GlobalEvents::UNLOAD_TEXTURES);
        releaseSharedQuadIndexBuffer();
        stopRecordingGraphics();
        resetDeviceValues();
    }
    EffectKit& useKit(float framesPerSecond, int32_t seed = EffectKit::kSeed) {
        kit_.reset();
        kit_ = std::make_unique<EffectKit>(framesPerSecond, seed);
        return *kit_;
    }
    EffectKit& kit() { return *kit_; }

private:
    std::unique_ptr<EffectKit> kit_;
};

}  // namespace keld::testing
