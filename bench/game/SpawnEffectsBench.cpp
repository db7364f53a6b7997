// A battle's second of spawns through the spawn functions: 30 fire
// explosions, 30 energy bursts, 20 dirt bursts, 40 spark bursts and 10
// lightning bolts into an application's 3D layer, each triggered at once.
// BM_SpawnMix reports the particles made, beside BM_SpawnAndReleaseMallocPeer
// (bench/particles) in the same run, with the sheets held by idle effects. The explosions
// stand beyond the sound's hearing distance: their sound is not timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/particles/ParticleBenchSupport.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/Object.h"
#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleSystem.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/explosions/SparkExplosionEffect.h"
#include "game/effects/fire/LightningEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/SpawnEffects.h"

namespace {

using namespace keld;

void spawnBattleSecond() {
    for (int i = 0; i < 30; ++i) spawnExplosionEffect(true, 0xFF8040, float(i) * 40.0f, 0.0f, 3000.0f, 1.0f, 0.0f);
    for (int i = 0; i < 30; ++i) spawnEnergyExplosion(0x40A0FF, -1, float(i) * 40.0f, 0.0f, 100.0f, 1.0f, 0.0f);
    for (int i = 0; i < 20; ++i) spawnDirtExplosionEffect(false, float(i) * 40.0f, 0.0f, 200.0f, 1.0f, 0.0f);
    for (int i = 0; i < 40; ++i) spawnSparkExplosion(-1, float(i) * 40.0f, 20.0f, 300.0f, 1.0f, 0.0f);
    for (int i = 0; i < 10; ++i) {
        const float x = float(i) * 80.0f;
        spawnLightningBolt(-1, -1, x, 100.0f, 400.0f, x + 60.0f, 0.0f, 400.0f, 10.0f, 0.0f, -1, -1, 0.0f);
    }
}

int32_t madeParticles() {
    int32_t n = 0;
    for (ParticleSystem* s = ParticleSystem::firstSystem(); s; s = s->nextSystem) n += s->getParticleCount();
    return n;
}

void BM_SpawnMix(benchmark::State& state) {
    startEffectBench();
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    setDefaultBlendMode(1);
    resetImpactSettings();
    auto app = std::make_unique<KeldApplication>();
    auto* layer = new Layer3D();
    layer->setDestroyWhenReplaced(false);
    app->setScene(nullptr, layer);
    // One idle effect of each class holds the sheets, as a battle's live
    // effects do: the spawns are timed without decoding them again.
    std::vector<Effect*> keepers = {new ExplosionEffect(0, 1.0f), new EnergyExplosionEffect(1.0f),
                                    new DirtExplosionEffect(1.0f), new SparkExplosionEffect(1.0f),
                                    new LightningEffect(0, 0, 0, 10, 0, 0, 1.0f)};
    int64_t made = 0;
    for (auto _ : state) {
        spawnBattleSecond();
        state.PauseTiming();
        made += madeParticles();
        layer->destroyAllChildren();
        deleteDeferredObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(made);
    for (Effect* e : keepers) e->destroy();
    deleteDeferredObjects();
    app->setScene(nullptr, nullptr);
    layer->destroy();
    app.reset();
    resetParticleSettings();
    File::setResourceRoot("");
    stopEffectBench();
}
BENCHMARK(BM_SpawnMix);

}  // namespace
