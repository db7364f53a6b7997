// The auras' frame. BM_AuraEffectsFrame steps 200 aura effects, each with
// two auras (the rising motes of type 0 and the orbiting sparks of type 8),
// in their steady state: every frame walks each effect's records once,
// emits what is due and integrates every particle. It reports particle
// steps, to set beside BM_IntegrateFlatVectorPeer (bench/particles) in the
// same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/particles/ParticleBenchSupport.h"
#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleSystem.h"
#include "game/effects/auras/AuraEffect.h"

namespace {

using namespace keld;

constexpr int kAuraEffects = 200;
// Frames before measuring: both auras' particles reach their steady count.
constexpr int kSettleFrames = 90;

int32_t auraParticles() {
    int32_t n = 0;
    for (ParticleSystem* s = ParticleSystem::firstSystem(); s; s = s->nextSystem) n += s->getParticleCount();
    return n;
}

void BM_AuraEffectsFrame(benchmark::State& state) {
    startEffectBench();
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    setDefaultBlendMode(1);
    setFrameRate(30.0f);
    std::vector<TypedReference<AuraEffect>> auras;
    for (int i = 0; i < kAuraEffects; ++i) {
        auto* e = new AuraEffect(1.0f);
        e->setPosition(float(i % 20) * 60.0f, 0.0f, float(i / 20) * 60.0f);
        e->addAura("glow", 0, 109, 255, 240, 1.0f, 0.0f, -1.0f, 0.0f);
        e->addAura("sparks", 8, 255, 200, 60, 1.0f, 0.0f, -1.0f, 0.0f);
        e->play(0.0f);
        auras.emplace_back(e);
    }
    for (int i = 0; i < kSettleFrames; ++i) ParticleSystem::updateAllSystems();
    int64_t steps = 0;
    for (auto _ : state) {
        steps += auraParticles();
        ParticleSystem::updateAllSystems();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(steps);
    for (auto& r : auras) {
        if (AuraEffect* e = r.get()) e->destroy();
    }
    auras.clear();
    resetParticleSettings();
    File::setResourceRoot("");
    stopEffectBench();
}
BENCHMARK(BM_AuraEffectsFrame);

}  // namespace
