// Flames and lightning. BM_FlameFrame steps 30 burning flames (half with
// four tongues) and reports particle steps, to set beside
// BM_IntegrateFlatVectorPeer (bench/particles) in the same run;
// BM_LightningStrike strikes one bolt of depth 4 or 8 and releases its
// pieces and core again, and reports the particles made, beside
// BM_SpawnAndReleaseMallocPeer (bench/particles).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/particles/ParticleBenchSupport.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleSystem.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/fire/LightningEffect.h"

namespace {

using namespace keld;

constexpr int kFlames = 30;
// Frames the flames burn before the measured ones: their particles come
// and go in step.
constexpr int kLitFrames = 60;

void beginFireBench() {
    startEffectBench();
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    setDefaultBlendMode(1);
    setFrameRate(30.0f);
}

void endFireBench() {
    resetParticleSettings();
    File::setResourceRoot("");
    stopEffectBench();
}

void BM_FlameFrame(benchmark::State& state) {
    beginFireBench();
    std::vector<TypedReference<FlameEffect>> flames;
    for (int i = 0; i < kFlames; ++i) {
        auto* f = new FlameEffect(30.0f, 0.4f, -1.0f);
        f->fourTongues = uint8_t(i % 2);
        f->setPosition(float(i % 6) * 60.0f, 0.0f, float(i / 6) * 60.0f);
        f->play(0.0f);
        flames.emplace_back(f);
    }
    for (int i = 0; i < kLitFrames; ++i) ParticleSystem::updateAllSystems();
    int64_t steps = 0;
    for (auto _ : state) {
        for (auto& f : flames) steps += f->getParticleCount();
        ParticleSystem::updateAllSystems();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(steps);
    for (auto& f : flames) {
        if (FlameEffect* e = f.get()) e->destroy();
    }
    endFireBench();
}
BENCHMARK(BM_FlameFrame);

void BM_LightningStrike(benchmark::State& state) {
    beginFireBench();
    auto* bolt = new LightningEffect(-300.0f, 0.0f, 0.0f, 300.0f, 20.0f, 0.0f, 1.0f);
    bolt->mainDepth = int32_t(state.range(0));
    int64_t made = 0;
    for (auto _ : state) {
        bolt->strike();
        made += bolt->getParticleCount();
        // Released as the peer frees its records.
        bolt->clearParticles();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(made);
    bolt->destroy();
    endFireBench();
}
BENCHMARK(BM_LightningStrike)->Arg(4)->Arg(8);

}  // namespace
