#pragma once
// An effect with hand-built child emitters that record where and with which
// visible types they spawn, and which colour calls reach them.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/particles/EffectTestSupport.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticleTerms.h"
#include "engine/scene/Light.h"

namespace keld::testing {

struct ChildEmitter : ParticleEmitter {
    struct ColorCall {
        int32_t type;  // -1 for every type
        int32_t r, g, b;
        bool setStart;
        int32_t setEnd;
    };
    std::vector<Vector3> spawns;
    std::vector<uint32_t> masks;
    std::vector<ColorCall> colorCalls;
    void spawnScheduled() override {
        spawns.push_back(spawnPoint);
        masks.push_back(getVisibleTypes());
        ParticleEmitter::spawnScheduled();
    }
    void setColorOfAllTypes(int32_t r, int32_t g, int32_t b, bool setStart, int32_t setEnd) override {
        colorCalls.push_back({-1, r, g, b, setStart, setEnd});
    }
    void setTypeColor(int32_t type, int32_t r, int32_t g, int32_t b, bool setStart, int32_t setEnd) override {
        colorCalls.push_back({type, r, g, b, setStart, setEnd});
    }
};

// A light that only notes its fade.
struct FadeProbeLight : Light {
    FadeProbeLight() : Light(Light::Point) {}
    float fadeDuration = -1.0f;
    void fadeOut(bool, float duration, float) override { fadeDuration = duration; }
};

class EffectChildrenTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        seedLocalRandom(5);
    }
    void TearDown() override {
        for (auto& light : lights_) delete light.get();
        lights_.clear();
        EffectTest::TearDown();
    }
    // A child that, once triggered, emits `count` particles of type 0 at
    // once; each fades out over `life` seconds.
    static ChildEmitter* child(Effect* parent, const std::string& name, bool trail = false, float count = 2.0f,
                               float life = 0.1f) {
        auto* e = new ChildEmitter();
        e->types.resize(kEmitterTypeCount);
        e->addKeyframe(0, kEmissionTrack, 0, 0.0f, 0.0f, count, count, 0.001f, 0.001f, 0.0f, 0.0f);
        e->addKeyframe(0, kAlphaTrack, 0, 1.0f, 1.0f, 0.0f, 0.0f, life, life, 0.0f, 0.0f);
        e->typeRecord(0)->tracks[size_t(kAlphaTrack)].back().hasEnd = true;
        e->activeTypes.push_back({0, nullptr});
        e->setName(name);
        e->trail = trail;
        parent->addChildEffect(e);
        return e;
    }
    FadeProbeLight* light(Effect* owner, float ox, float oy, float oz) {
        auto* l = new FadeProbeLight();
        lights_.emplace_back(l);
        owner->addOwnedLight(l, ox, oy, oz);
        return l;
    }
    // Every system's update and the deferred deletes, n times.
    static void worldFrames(int n) {
        for (int i = 0; i < n; ++i) {
            ParticleSystem::updateAllSystems();
            deleteDeferredObjects();
        }
    }

private:
    std::vector<TypedReference<Light>> lights_;
};

}  // namespace keld::testing
