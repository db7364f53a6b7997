// One frame of a scene's lights: four shadow cascade fits of the sun, the
// uniform records of 64 point lights, the sun's cascade volumes, and the
// renderer's walk of a layer's 64 lights by index (the layer keeps its active
// lights in an array, so the walk is linear: compare 16, 64 and 256 lights).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/Device.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"

namespace {

using namespace keld;

struct LightBenchSun {
    Camera camera{nullptr};
    Layer layer;
    Light& light = *new Light(Light::Directional);
    LightBenchSun() {
        camera.setRotation(20.0f, 15.0f, 0.0f);
        camera.setPosition(0.0f, 50.0f, 0.0f);
        camera.updateMatrices();
        layer.addLight(&light);
        light.layerCamera = &camera;
        light.turnOn();
        light.setCastsShadows(true);
        light.direction[0] = 0.3f;
        light.direction[1] = 1.0f;
        light.direction[2] = 0.2f;
    }
};

struct LightBenchGraphics {
    LightBenchGraphics() {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        graphicsInstance()->shadowsMode = 2;
        graphicsInstance()->cascadedShadows = true;
    }
    ~LightBenchGraphics() { stopRecordingGraphics(); }
};

void BM_LightFourCascadeFits(benchmark::State& state) {
    LightBenchSun sun;
    for (auto _ : state) {
        sun.light.updateShadowMatrices(&sun.camera, true);
        benchmark::DoNotOptimize(sun.light.cascadeViewProjection[3][0]);
    }
}
BENCHMARK(BM_LightFourCascadeFits);

void BM_LightWriteUniformsOf64(benchmark::State& state) {
    std::vector<Light*> lights;
    Layer layer;
    for (int i = 0; i < 64; ++i) {
        auto* light = new Light(i % 4 == 0 ? Light::Spot : Light::Point);
        layer.addLight(light);
        light->turnOn();
        light->setPosition(float(i), 10.0f, float(-i));
        light->setFadeRange(50.0f, 120.0f);
        lights.push_back(light);
    }
    std::vector<uint8_t> block(64 * (Light::kRecordBytes + Light::kVolumeMatrixBytes));
    for (auto _ : state) {
        uint8_t* first = block.data();
        uint8_t* second = block.data() + 64 * Light::kRecordBytes;
        for (Light* light : lights) light->writeRecords(first, second);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_LightWriteUniformsOf64);

void BM_LightCascadeVolumes(benchmark::State& state) {
    LightBenchGraphics graphics;
    {
        LightBenchSun sun;
        sun.light.updateShadowMatrices(&sun.camera, true);
        for (auto _ : state) {
            sun.light.updateCascadeVolumes();
            benchmark::DoNotOptimize(sun.light.cascades()[3].volumeDepth);
        }
    }
}
BENCHMARK(BM_LightCascadeVolumes);

void BM_LightLayerWalk(benchmark::State& state) {
    const int count = int(state.range(0));
    Layer layer;
    for (int i = 0; i < count; ++i) {
        auto* light = new Light(Light::Point);
        light->priority = i % 7;
        layer.addLight(light);
        light->turnOn();
    }
    layer.rebuildActiveLights();
    RenderLayer& renderLayer = layer;
    for (auto _ : state) {
        float sum = 0.0f;
        const int n = renderLayer.lightCount();
        for (int i = 0; i < n; ++i) sum += renderLayer.light(i)->position[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_LightLayerWalk)->Arg(16)->Arg(64)->Arg(256)->Complexity();

}  // namespace
