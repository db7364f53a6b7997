// The per-frame work of the shader types on 10,000 lit materials: the light
// assignment's applyLights and the draw key, per drawable. The floor it is
// measured against is copying the same keys (what the two calls read and
// write) with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/app/Device.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/MaterialState.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/types/ShaderStateController.h"
#include "engine/graphics/shader/types/ShaderTypes.h"

namespace {

constexpr int kMaterials = 10000;

struct BenchLight : keld::RenderLight {
    void countRecords(keld::LightRecordCount&) const override {}
    void writeRecords(uint8_t*&, uint8_t*&) override {}
};

BenchLight lights[4];

keld::RenderLight* findLight(uint16_t id) { return id >= 1 && id <= 4 ? &lights[id - 1] : nullptr; }

// 10,000 bound materials on the recording back end, each lit by a pixel
// light and two or three further lights.
struct MaterialBenchScene {
    std::vector<keld::MaterialState> materials;
    MaterialBenchScene() {
        keld::resetDeviceValues();
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 640, 480);
        keld::createShaderTypes();
        for (int i = 0; i < 4; ++i) {
            lights[i].lightId = uint16_t(i + 1);
            lights[i].kind = i == 3 ? 2 : 0;
        }
        lights[1].castsShadows = true;
        keld::setLightLookup(&findLight);
        keld::graphicsInstance()->shadowsMode = 2;
        materials.resize(kMaterials);
        keld::ShaderStateKey queueKey;
        for (int i = 0; i < kMaterials; ++i) {
            keld::MaterialState& m = materials[size_t(i)];
            m.init();
            m.flags = keld::kMatLighting | keld::kMatSpecular | keld::kMatFog |
                      (i % 3 == 0 ? keld::kMatReceivesShadows : 0) | (i % 2 ? keld::kMatColor : 0);
            m.color = i % 2 ? 0x80FFFFFF : 0xFFFFFFFF;
            m.bindShader(keld::getBuiltinShader(0), keld::shaderTypeTable[0], queueKey);
            m.setMainLightId(1);
            m.setLightSlot(0, 2);
            m.setLightSlot(1, 3);
            if (i % 4 == 0) m.setLightSlot(2, 4);
        }
        for (keld::MaterialState& m : materials) m.shaderType->applyLights(m);  // the permutations exist
    }
    ~MaterialBenchScene() {
        materials.clear();
        keld::releaseShaderTypes();
        keld::setLightLookup(nullptr);
        keld::stopRecordingGraphics();
        keld::recordingLog().clear();
    }
};

void BM_ApplyLightsAndDrawKey(benchmark::State& state) {
    MaterialBenchScene scene;
    uint64_t sum = 0;
    for (auto _ : state) {
        for (keld::MaterialState& m : scene.materials) {
            m.shaderType->applyLights(m);
            sum += m.shaderType->computeDrawKey(m).word0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMaterials);
}
BENCHMARK(BM_ApplyLightsAndDrawKey)->Unit(benchmark::kMicrosecond);

// The floor: the state key read and the lit and draw keys written per
// material, copied with memcpy.
void BM_ApplyLightsAndDrawKeyMemcpyFloor(benchmark::State& state) {
    std::vector<keld::ShaderStateKey> from(kMaterials), lit(kMaterials), draw(kMaterials);
    for (int i = 0; i < kMaterials; ++i) from[size_t(i)] = {uint64_t(i) * 0x9E3779B97F4A7C15ull, uint64_t(i)};
    for (auto _ : state) {
        std::memcpy(lit.data(), from.data(), kMaterials * sizeof(keld::ShaderStateKey));
        std::memcpy(draw.data(), lit.data(), kMaterials * sizeof(keld::ShaderStateKey));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMaterials);
}
BENCHMARK(BM_ApplyLightsAndDrawKeyMemcpyFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
