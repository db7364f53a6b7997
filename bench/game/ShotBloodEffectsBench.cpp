// The battle's shots and blood. BM_ShotsFrame steps one shooting effect with
// 20 shots a second of every kind fired for 3 s (steady: as many arrive as
// leave) and BM_BloodFrame one blood effect with 50 fighters bleeding every
// 0.1 s (landing off, as in battles); both report particle steps, to set
// beside BM_IntegrateFlatVectorPeer (bench/particles) in the same run.
// BM_ShotSpawn fires one shot of every kind and reports the particles made,
// beside BM_SpawnAndReleaseMallocPeer (bench/particles).
#include <benchmark/benchmark.h>

#include "bench/particles/ParticleBenchSupport.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleSystem.h"
#include "game/effects/blood/BloodEffects.h"
#include "game/effects/shots/ShootingEffects.h"

namespace {

using namespace keld;

constexpr int kFighters = 50;
// Frames of fire before the measured frames: 3 s at 30 a second.
constexpr int kWarmFrames = 90;

// One shot of every kind, the n-th of the run (paths vary a little).
void fireEveryKind(ShootingEffects& s, int n) {
    const float z = float(n % 7) * 20.0f;
    const Vector3 a{-300.0f, 40.0f, z}, b{300.0f, 40.0f, z + 30.0f};
    s.muzzleFlash(255, 153, 0, a, b, 20.0f);
    s.tracer(a, b, 40.0f, 60.0f, 6.0f, 0.05f);
    s.energyBolt(a, b, 40.0f, 60.0f, 10.0f, 0.05f);
    s.orbBolt(a, b, 40.0f, 60.0f, 10.0f, 0.05f);
    s.fadingBeam(255, 0, 0, a, b, 6.0f, 1.0f, 0.5f);
    s.beam(255, 0, 0, a, b, 6.0f, 1.0f, 0.3f);
    s.slowFadeBeam(255, 0, 0, a, b, 6.0f, 1.0f, 0.3f);
    s.travellingBolt(0, 255, 0, a, b, 60.0f, 6.0f, 1.0f, 0.6f);
    s.segmentedBeam(0, 0, 255, a, b, 12.0f, 1.0f, 0.2f);
    s.smokeBurst(200, 200, 200, 90, 90, 90, true, a, b, 60.0f, 20.0f);
}

// 20 a second at 30 frames a second: two of every kind every third frame.
void shotsFrame(ShootingEffects& s, int frame) {
    if (frame % 3 != 0) return;
    fireEveryKind(s, frame);
    fireEveryKind(s, frame + 1);
}

// Each fighter every 0.1 s (every third frame), a third of them a frame.
void bloodFrame(BloodEffects& b, int frame) {
    for (int f = frame % 3; f < kFighters; f += 3) {
        b.bleed(6, float(f % 10) * 40.0f, 30.0f, float(f / 10) * 40.0f, 3.0f, 190, 0, 0, 1.0f, -1.0f);
    }
}

template <class E, class Fire>
void runFrames(benchmark::State& state, E* effect, Fire fire) {
    for (int f = 0; f < kWarmFrames; ++f) {
        fire(*effect, f);
        ParticleSystem::updateAllSystems();
    }
    int frame = kWarmFrames;
    int64_t steps = 0;
    for (auto _ : state) {
        fire(*effect, frame++);
        steps += effect->getParticleCount();
        ParticleSystem::updateAllSystems();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(steps);
}

void beginBench() {
    startEffectBench();
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    setDefaultBlendMode(1);
    setFrameRate(30.0f);
}

void endBench(Effect* e) {
    e->destroy();
    deleteDeferredObjects();
    resetParticleSettings();
    File::setResourceRoot("");
    stopEffectBench();
}

void BM_ShotsFrame(benchmark::State& state) {
    beginBench();
    auto* shots = new ShootingEffects(1.0f);
    runFrames(state, shots, shotsFrame);
    endBench(shots);
}
BENCHMARK(BM_ShotsFrame);

void BM_BloodFrame(benchmark::State& state) {
    beginBench();
    auto* blood = new BloodEffects();
    blood->landing = false;
    runFrames(state, blood, bloodFrame);
    endBench(blood);
}
BENCHMARK(BM_BloodFrame);

void BM_ShotSpawn(benchmark::State& state) {
    beginBench();
    auto* shots = new ShootingEffects(1.0f);
    int64_t made = 0;
    int n = 0;
    for (auto _ : state) {
        fireEveryKind(*shots, n++);
        state.PauseTiming();
        made += shots->getParticleCount();
        shots->clearParticles();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(made);
    endBench(shots);
}
BENCHMARK(BM_ShotSpawn);

}  // namespace
