// Following and emitting at points: applyFollow for 1,000 effects (each with
// a trail child and a positioned child) after their target moves, and one
// emitAlong over 100 points with a trail and a fading child.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/Device.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/ParticleEmitter.h"
#include "ParticleBenchSupport.h"

namespace {

using namespace keld;

constexpr int kFollowers = 1000;
constexpr float kPathLength = 99.0f;  // step 1: 100 points

struct EffectFollowBenchScene {
    EffectFollowBenchScene() {
        startEffectBench();
    }
    ~EffectFollowBenchScene() {
        stopEffectBench();
    }
};

// One particle a trigger, fading over a second.
ParticleEmitter* addChild(Effect* parent, bool trail) {
    auto* e = new ParticleEmitter();
    e->types.resize(kEmitterTypeCount);
    e->addKeyframe(0, kEmissionTrack, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0.001f, 0.001f, 0.0f, 0.0f);
    e->addKeyframe(0, kAlphaTrack, 0, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    e->typeRecord(0)->tracks[size_t(kAlphaTrack)].back().hasEnd = true;
    e->activeTypes.push_back({0, nullptr});
    e->trail = trail;
    parent->addChildEffect(e);
    return e;
}

void BM_ApplyFollow1000(benchmark::State& state) {
    EffectFollowBenchScene scene;
    auto* world = new DisplayObject();
    auto* target = new DisplayObject();
    world->addChild(target);
    std::vector<Effect*> effects;
    for (int i = 0; i < kFollowers; ++i) {
        auto* e = new Effect(1.0f, 1.0f);
        world->addChild(e);
        addChild(e, true);
        addChild(e, false);
        e->follow(target, "", true, false, 0.0f, 1.0f, 0.0f);
        effects.push_back(e);
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.5f;
        target->setPosition(t, 0.0f, 0.0f);
        for (Effect* e : effects) e->applyFollow();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFollowers);
    delete world;
    delete target;
}
BENCHMARK(BM_ApplyFollow1000);

void BM_EmitAlong100Points(benchmark::State& state) {
    EffectFollowBenchScene scene;
    auto* world = new DisplayObject();
    auto* e = new Effect(1.0f, 1.0f);
    world->addChild(e);
    ParticleEmitter* trail = addChild(e, true);
    ParticleEmitter* smoke = addChild(e, false);
    e->play(0.0f);
    for (auto _ : state) {
        e->emitAlong("", 0.0f, 0.0f, 0.0f, kPathLength, 0.0f, 0.0f, 1.0f, 0.0f);
        benchmark::DoNotOptimize(trail->getParticleCount() + smoke->getParticleCount());
        e->clearAllParticles();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    delete world;
}
BENCHMARK(BM_EmitAlong100Points);

}  // namespace
