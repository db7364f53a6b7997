// The battle's weather. BM_WeatherFrame steps its three weather effects at
// their targets (200 snowflakes around the camera (0.75, 0.5), 200 dust
// (1.25, 0.5) in the wind, 400 motes (1, 1)) in steady state, as many topped
// up as die, and reports particle steps, to set beside
// BM_IntegrateFlatVectorPeer (bench/particles: the same rates applied over a
// flat vector) in the same run.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/particles/ParticleBenchSupport.h"
#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Camera.h"
#include "game/effects/weather/EnvironmentEffects.h"

namespace {

using namespace keld;

// 5 s at 30 frames a second: the motes have faded and come back.
constexpr int kWeatherWarmFrames = 150;

void BM_WeatherFrame(benchmark::State& state) {
    startEffectBench();
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    setFrameRate(30.0f);
    auto camera = std::make_unique<Camera>(nullptr);
    camera->setPosition(0.0f, 200.0f, 0.0f);
    camera->updateMatrices();
    auto* snow = new EnvironmentEffects(camera.get(), 0.75f, 0.5f);
    auto* dust = new EnvironmentEffects(camera.get(), 1.25f, 0.5f);
    auto* motes = new EnvironmentEffects(camera.get(), 1.0f, 1.0f);
    snow->withSnow = 1;
    dust->withDust = 1;
    dust->wind = Vector3{3.0f, 0.0f, 1.0f};
    motes->withMotes = 1;
    EnvironmentEffects* all[] = {snow, dust, motes};
    for (EnvironmentEffects* w : all) {
        w->streakLength = 0.35f;
        w->play(0.0f);
    }
    for (int f = 0; f < kWeatherWarmFrames; ++f) {
        countFrame();
        ParticleSystem::updateAllSystems();
    }
    int64_t steps = 0;
    for (auto _ : state) {
        countFrame();
        for (EnvironmentEffects* w : all) steps += w->getParticleCount();
        ParticleSystem::updateAllSystems();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(steps);
    for (EnvironmentEffects* w : all) w->destroy();
    deleteDeferredObjects();
    camera.reset();
    resetParticleSettings();
    File::setResourceRoot("");
    stopEffectBench();
}
BENCHMARK(BM_WeatherFrame);

}  // namespace
