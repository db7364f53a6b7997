// Effects per frame: the per-type update of 5,000 mixed single particles
// (peer: the base integration of the same count in the same run), 1,000 idle
// effects (timers, the cached running state, the follow pass) and the
// global pause over 1,000 registered effects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/SingleParticleEffects.h"
#include "ParticleBenchSupport.h"

namespace {

using namespace keld;

constexpr int kMixed = 5000;
constexpr int kIdle = 1000;

struct EffectBenchScene {
    EffectBenchScene() {
        startEffectBench();
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    }
    ~EffectBenchScene() {
        Effect::resetGlobals();
        File::setResourceRoot("");
        stopRecordingGraphics();
        resetFrameClock();
    }
};

// Long-lived particles of every type, so the count holds while measured.
void fillMixed(SingleParticleEffects& fx) {
    for (int i = 0; fx.getParticleCount() < kMixed; ++i) {
        Particle* p = fx.spawnParticle(uint32_t(i % 32), -1, -1, -1, 10.0f, 0, 0, 0, 0, 0, 0);
        if (!p) break;
        p->alphaRate = 0.0f;
        p->alpha = 0.5f;
        p->scaleX = 1.0f;
        p->userShort = uint16_t(i % 3);
        p->userData[1] = 1.0f;  // hold timers stay above 0
    }
}

void BM_SingleParticleTypedUpdate(benchmark::State& state) {
    EffectBenchScene scene;
    auto fx = std::make_unique<SingleParticleEffects>();
    fillMixed(*fx);
    for (auto _ : state) {
        int32_t i = 0;
        for (ParticleLink* l = fx->firstParticle; l; l = l->next) fx->integrateParticle(static_cast<Particle*>(l), i++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * fx->getParticleCount());
}
BENCHMARK(BM_SingleParticleTypedUpdate);

// Peer: the base integration of the same particles.
void BM_SingleParticleBaseIntegration(benchmark::State& state) {
    EffectBenchScene scene;
    auto fx = std::make_unique<SingleParticleEffects>();
    fillMixed(*fx);
    for (auto _ : state) {
        int32_t i = 0;
        for (ParticleLink* l = fx->firstParticle; l; l = l->next)
            fx->ParticleSystem::integrateParticle(static_cast<Particle*>(l), i++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * fx->getParticleCount());
}
BENCHMARK(BM_SingleParticleBaseIntegration);

struct IdleEffect : Effect {
    IdleEffect() : Effect(1.0f, 1.0f) {}
};

void BM_IdleEffectsFrame(benchmark::State& state) {
    EffectBenchScene scene;
    std::vector<std::unique_ptr<IdleEffect>> effects;
    for (int i = 0; i < kIdle; ++i) {
        effects.push_back(std::make_unique<IdleEffect>());
        effects.back()->play(0.0f);
    }
    for (auto _ : state) {
        for (auto& e : effects) {
            e->advanceTimers();
            benchmark::DoNotOptimize(e->isRunning());
        }
        Effect::followPass();
    }
}
BENCHMARK(BM_IdleEffectsFrame)->Unit(benchmark::kMicrosecond);

void BM_PauseAllEffects(benchmark::State& state) {
    EffectBenchScene scene;
    std::vector<std::unique_ptr<IdleEffect>> effects;
    for (int i = 0; i < kIdle; ++i) {
        effects.push_back(std::make_unique<IdleEffect>());
        effects.back()->registerRunning();
        effects.back()->play(0.0f);
    }
    for (auto _ : state) {
        Effect::pauseAllEffects(true, true);
        Effect::resumeAllEffects(true, true);
    }
}
BENCHMARK(BM_PauseAllEffects)->Unit(benchmark::kMicrosecond);

}  // namespace
