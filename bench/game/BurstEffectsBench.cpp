// The bursts' frame and trigger. BM_BurstEffectsFrame steps ten of each
// burst class (void, dirt, snow, energy, light beam, shockwave, energy
// sphere) burning, their animations on the global animator included, and
// reports particle steps, to set beside BM_IntegrateFlatVectorPeer
// (bench/particles) in the same run; BM_BurstEffectsSpawn makes and triggers
// one of each class and reports the particles made, beside
// BM_SpawnAndReleaseMallocPeer (bench/particles), with the sheets loaded.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/particles/ParticleBenchSupport.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleSystem.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/EnergySphereExplosionEffect.h"
#include "game/effects/explosions/LightBeamExplosionEffect.h"
#include "game/effects/explosions/ShockwaveExplosionEffect.h"
#include "game/effects/explosions/SnowExplosionEffect.h"
#include "game/effects/explosions/VoidExplosionEffect.h"

namespace {

using namespace keld;

constexpr int kEachClass = 10;
// Frames one set burns before it is made anew: every burst still runs.
constexpr int kBurstFrames = 12;

Effect* makeBurst(int kind) {
    switch (kind) {
        case 0: return new VoidExplosionEffect(1.0f);
        case 1: return new DirtExplosionEffect(1.0f);
        case 2: return new SnowExplosionEffect(1.0f);
        case 3: return new EnergyExplosionEffect(1.0f);
        case 4: return new LightBeamExplosionEffect(1.0f);
        case 5: return new ShockwaveExplosionEffect(1.0f);
        default: return new EnergySphereExplosionEffect(1.0f);
    }
}
constexpr int kBurstKinds = 7;

std::vector<TypedReference<Effect>> lightBursts(int each) {
    std::vector<TypedReference<Effect>> out;
    for (int i = 0; i < each; ++i) {
        for (int kind = 0; kind < kBurstKinds; ++kind) {
            Effect* e = makeBurst(kind);
            e->setPosition(float(kind) * 60.0f, 0.0f, float(i) * 60.0f);
            e->play(0.0f);
            out.emplace_back(e);
        }
    }
    return out;
}

void dropBursts(std::vector<TypedReference<Effect>>& all) {
    for (auto& r : all) {
        if (Effect* e = r.get()) e->destroy();
    }
    all.clear();
    deleteDeferredObjects();
}

int32_t burningParticles() {
    int32_t n = 0;
    for (ParticleSystem* s = ParticleSystem::firstSystem(); s; s = s->nextSystem) n += s->getParticleCount();
    return n;
}

void BM_BurstEffectsFrame(benchmark::State& state) {
    startEffectBench();
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    setDefaultBlendMode(1);
    setFrameRate(30.0f);
    std::vector<TypedReference<Effect>> burning = lightBursts(kEachClass);
    int frame = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        if (frame == kBurstFrames) {
            state.PauseTiming();
            dropBursts(burning);
            burning = lightBursts(kEachClass);
            frame = 0;
            state.ResumeTiming();
        }
        steps += burningParticles();
        globalAnimator().advance();
        ParticleSystem::updateAllSystems();
        ++frame;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(steps);
    dropBursts(burning);
    resetParticleSettings();
    File::setResourceRoot("");
    stopEffectBench();
}
BENCHMARK(BM_BurstEffectsFrame);

void BM_BurstEffectsSpawn(benchmark::State& state) {
    startEffectBench();
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    setDefaultBlendMode(1);
    // Two idle bursts hold the sheets, as a battle's live effects do: the
    // spawn is timed without decoding them again.
    std::vector<TypedReference<Effect>> keepers;
    keepers.emplace_back(makeBurst(0));
    keepers.emplace_back(makeBurst(6));
    int64_t made = 0;
    for (auto _ : state) {
        std::vector<TypedReference<Effect>> fresh = lightBursts(1);
        state.PauseTiming();
        made += burningParticles();
        dropBursts(fresh);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(made);
    dropBursts(keepers);
    resetParticleSettings();
    File::setResourceRoot("");
    stopEffectBench();
}
BENCHMARK(BM_BurstEffectsSpawn);

}  // namespace
