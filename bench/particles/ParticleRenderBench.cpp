// Culling and filling 7,500 camera-facing quads of one system on the
// recording back end (no GPU), all visible and with half of them behind the
// camera; the peer copies the same 112 bytes per quad with memcpy. Aims:
// within 4x of the copy and under 0.5 ms per system.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/Layer3D.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Camera.h"

namespace {

using namespace keld;

constexpr int kQuads = 7500;
constexpr size_t kParticleRenderBenchQuadBytes = kQuadPositionBytes + kQuadTexCoordBytes + kQuadColorBytes + kQuadNormalBytes;

struct ParticleRenderBenchScene {
    std::unique_ptr<Layer3D> layer;
    std::unique_ptr<ParticleSystem> system;
    std::vector<uint8_t> out = std::vector<uint8_t>(kQuads * kParticleRenderBenchQuadBytes);

    explicit ParticleRenderBenchScene(bool halfCulled) {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 64, 64);
        setFrameRate(60.0f);
        layer = std::make_unique<Layer3D>();
        layer->camera->setPosition(0.0f, 0.0f, 0.0f);
        layer->camera->setRotation(0.0f, 0.0f, 0.0f);
        layer->camera->updateMatrices();
        system = std::make_unique<ParticleSystem>();
        system->layer = layer.get();
        system->farDistance = 1000.0f;
        for (int i = 0; i < kQuads; ++i) {
            Particle* p = system->newParticle();
            p->x = float(i % 50) - 25.0f;
            p->y = float(i / 50 % 50) - 25.0f;
            // Every other particle behind the camera when half are culled.
            p->z = halfCulled && (i & 1) ? 100.0f : -200.0f - float(i % 13);
            p->width = p->height = 2.0f;
            p->rotationZ = float(i);
            p->billboardMode = 2;
        }
    }
    ~ParticleRenderBenchScene() {
        system.reset();
        layer.reset();
        stopRecordingGraphics();
        resetFrameClock();
    }
    int32_t cullAndFill() {
        system->isCulled();
        uint8_t* base = out.data();
        ParticleQuadStreams streams;
        streams.positions = reinterpret_cast<float*>(base);
        streams.texCoords = reinterpret_cast<float*>(base + kQuads * kQuadPositionBytes);
        streams.colors = base + kQuads * (kQuadPositionBytes + kQuadTexCoordBytes);
        streams.normals = base + kQuads * (kQuadPositionBytes + kQuadTexCoordBytes + kQuadColorBytes);
        streams.quadLimit = kQuads;
        return system->fillQuads(streams);
    }
};

void BM_CullAndFillQuads(benchmark::State& state) {
    ParticleRenderBenchScene scene(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.cullAndFill());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_CullAndFillQuads)->Arg(0)->Arg(1)->ArgName("halfCulled");

void BM_CopyQuadBytes(benchmark::State& state) {
    std::vector<uint8_t> from(kQuads * kParticleRenderBenchQuadBytes, 1), to(kQuads * kParticleRenderBenchQuadBytes);
    for (auto _ : state) {
        for (int q = 0; q < kQuads; ++q) std::memcpy(to.data() + q * kParticleRenderBenchQuadBytes, from.data() + q * kParticleRenderBenchQuadBytes, kParticleRenderBenchQuadBytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_CopyQuadBytes);

}  // namespace
