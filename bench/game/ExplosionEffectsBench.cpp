// The fire explosion's frame and trigger. BM_ExplosionFrame steps 50 burning
// explosions (each a host and its additive copy) and reports particle steps,
// to set beside BM_IntegrateFlatVectorPeer (bench/particles: the same rates
// added over a flat vector) in the same run; BM_ExplosionSpawn triggers 20
// explosions and reports the particles made, beside
// BM_SpawnAndReleaseMallocPeer (bench/particles).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/FrameClock.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleSystem.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "bench/particles/ParticleBenchSupport.h"
#include "engine/files/BundleIndex.h"

namespace {

using namespace keld;

constexpr int kBurning = 50;
constexpr int kTriggers = 20;
// Frames one set of explosions burns before it is made anew: all of them
// still hold their fireballs.
constexpr int kBurnFrames = 12;

std::vector<TypedReference<ExplosionEffect>> lightExplosions(int count) {
    std::vector<TypedReference<ExplosionEffect>> out;
    for (int i = 0; i < count; ++i) {
        auto* e = new ExplosionEffect(0, 1.0f);
        e->setPosition(float(i % 10) * 50.0f, 0.0f, float(i / 10) * 50.0f);
        e->play(0.0f);
        out.emplace_back(e);
    }
    return out;
}

void dropExplosions(std::vector<TypedReference<ExplosionEffect>>& all) {
    for (auto& r : all) {
        if (ExplosionEffect* e = r.get()) e->destroy();
    }
    all.clear();
    deleteDeferredObjects();
}

int32_t liveParticles() {
    int32_t n = 0;
    for (ParticleSystem* s = ParticleSystem::firstSystem(); s; s = s->nextSystem) n += s->getParticleCount();
    return n;
}

void BM_ExplosionFrame(benchmark::State& state) {
    startEffectBench();
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    setDefaultBlendMode(1);
    setFrameRate(30.0f);
    std::vector<TypedReference<ExplosionEffect>> burning = lightExplosions(kBurning);
    int frame = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        if (frame == kBurnFrames) {
            state.PauseTiming();
            dropExplosions(burning);
            burning = lightExplosions(kBurning);
            frame = 0;
            state.ResumeTiming();
        }
        steps += liveParticles();
        ParticleSystem::updateAllSystems();
        ++frame;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(steps);
    dropExplosions(burning);
    resetParticleSettings();
    File::setResourceRoot("");
    stopEffectBench();
}
BENCHMARK(BM_ExplosionFrame);

void BM_ExplosionSpawn(benchmark::State& state) {
    startEffectBench();
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    setDefaultBlendMode(1);
    int64_t made = 0;
    for (auto _ : state) {
        std::vector<TypedReference<ExplosionEffect>> fresh = lightExplosions(kTriggers);
        state.PauseTiming();
        made += liveParticles();
        dropExplosions(fresh);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(made);
    resetParticleSettings();
    File::setResourceRoot("");
    stopEffectBench();
}
BENCHMARK(BM_ExplosionSpawn);

}  // namespace
