// The renderer core on the recording back end: CPU batching of vertices
// against the same transform-and-pack loop written with glm, stream copies
// against memcpy, the frame's final render and end frame (empty and with 8
// cameras), and registry and release-ring churn.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/Device.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/providers/VertexSource.h"
#include "engine/graphics/queues/VertexAppend.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace {

constexpr uint32_t kVertices = 1024;

struct Geometry : keld::VertexSource {
    std::vector<float> positions, normals, uvs;
    std::vector<uint8_t> colors;
    Geometry() {
        for (uint32_t i = 0; i < kVertices; ++i) {
            const float f = float(i);
            positions.insert(positions.end(), {f, f * 0.5f, -f});
            normals.insert(normals.end(), {0.0f, 0.6f, 0.8f});
            uvs.insert(uvs.end(), {f / kVertices, 1.0f - f / kVertices});
            colors.insert(colors.end(), {uint8_t(i), 200, 100, 255});
        }
    }
    uint32_t vertexCount() const override { return kVertices; }
    bool findArray(int id, keld::VertexArrayView& out) const override {
        switch (id) {
            case keld::kStreamNormal: out = {reinterpret_cast<const uint8_t*>(normals.data()), 12, 12, 3}; return true;
            case keld::kStreamColor: out = {colors.data(), 4, 4, 0}; return true;
            case 5: out = {reinterpret_cast<const uint8_t*>(uvs.data()), 8, 8, 2}; return true;
            default: return false;
        }
    }
    bool positionsAt(float, keld::PositionFrames& out) override {
        out.first = {reinterpret_cast<const uint8_t*>(positions.data()), 12, 12, 3};
        return true;
    }
};

const float kWorld[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};

void BM_AppendVertices(benchmark::State& state) {
    Geometry geometry;
    std::vector<uint8_t> positions(kVertices * 12), normals(kVertices * 4), colors(kVertices * 4), uvs(kVertices * 8);
    keld::VertexAppendContext context;
    context.worldMatrix = kWorld;
    context.tinted = true;
    for (auto _ : state) {
        keld::VertexStream streams[4] = {{keld::kStreamPosition, 12, positions.data()},
                                         {keld::kStreamNormal, 4, normals.data()},
                                         {keld::kStreamColor, 4, colors.data()},
                                         {5, 8, uvs.data()}};
        benchmark::DoNotOptimize(keld::appendVertices(geometry, streams, 4, context));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_AppendVertices);

// The same work written directly with glm: transform, turn and pack the
// normal, tint the colour, copy the uv.
void BM_AppendVerticesGlm(benchmark::State& state) {
    Geometry geometry;
    std::vector<uint8_t> positions(kVertices * 12), normals(kVertices * 4), colors(kVertices * 4), uvs(kVertices * 8);
    glm::mat4 world;
    std::memcpy(&world[0][0], kWorld, sizeof kWorld);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
    const uint8_t tint[4] = {255, 255, 255, 255};
    for (auto _ : state) {
        for (uint32_t v = 0; v < kVertices; ++v) {
            const glm::vec3 p(geometry.positions[v * 3], geometry.positions[v * 3 + 1], geometry.positions[v * 3 + 2]);
            const glm::vec3 out = glm::vec3(world * glm::vec4(p, 1.0f));
            std::memcpy(positions.data() + v * 12, &out, 12);
            const glm::vec3 n = glm::normalize(
                normalMatrix * glm::vec3(geometry.normals[v * 3], geometry.normals[v * 3 + 1], geometry.normals[v * 3 + 2]));
            const glm::vec3 s = glm::clamp((n * 255.0f - 1.0f) * 0.5f, glm::vec3(-128.0f), glm::vec3(127.0f));
            const int8_t packed[4] = {int8_t(s.x), int8_t(s.y), int8_t(s.z), 0};
            std::memcpy(normals.data() + v * 4, packed, 4);
            for (int k = 0; k < 4; ++k) colors[v * 4 + k] = uint8_t((geometry.colors[v * 4 + k] * tint[k]) >> 8);
            std::memcpy(uvs.data() + v * 8, geometry.uvs.data() + v * 2, 8);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_AppendVerticesGlm);

// A stream copied unchanged, against memcpy of the same bytes.
void BM_AppendCopyStream(benchmark::State& state) {
    Geometry geometry;
    std::vector<uint8_t> uvs(kVertices * 8);
    keld::VertexAppendContext context;
    for (auto _ : state) {
        keld::VertexStream stream{5, 8, uvs.data()};
        keld::appendVertices(geometry, &stream, 1, context);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * 8);
}
BENCHMARK(BM_AppendCopyStream);

void BM_MemcpyStream(benchmark::State& state) {
    Geometry geometry;
    std::vector<uint8_t> uvs(kVertices * 8);
    for (auto _ : state) {
        std::memcpy(uvs.data(), geometry.uvs.data(), kVertices * 8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * 8);
}
BENCHMARK(BM_MemcpyStream);

struct RecordingRun {
    RecordingRun() {
        keld::resetDeviceValues();
        keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 1280, 720);
    }
    ~RecordingRun() {
        keld::stopRecordingGraphics();
        keld::recordingLog().clear();
    }
};

// Final render and end frame with `range(0)` cameras in the frame.
void BM_FinalRenderAndEndFrame(benchmark::State& state) {
    RecordingRun run;
    keld::IGraphics* graphics = keld::graphicsInstance();
    std::vector<keld::RenderCamera> cameras(size_t(state.range(0)));
    for (auto _ : state) {
        keld::recordingLog().clear();
        for (keld::RenderCamera& camera : cameras) keld::registerCameraForFrame(&camera);
        keld::GraphicsLockGuard hold;
        graphics->finalRender();
        graphics->endFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_FinalRenderAndEndFrame)->Arg(0)->Arg(8);

// A texture made through the factory (its registry id) and deleted.
void BM_RegistryChurn(benchmark::State& state) {
    RecordingRun run;
    keld::GraphicsFactory* factory = keld::graphicsFactory();
    for (auto _ : state) {
        keld::recordingLog().clear();
        keld::KdTexture* texture = factory->createTexture();
        benchmark::DoNotOptimize(texture->registryId);
        delete texture;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RegistryChurn);

// A texture released into the ring and freed three end frames later.
void BM_ReleaseRingChurn(benchmark::State& state) {
    RecordingRun run;
    keld::GraphicsFactory* factory = keld::graphicsFactory();
    keld::IGraphics* graphics = keld::graphicsInstance();
    for (auto _ : state) {
        keld::recordingLog().clear();
        graphics->releaseTexture(factory->createTexture());
        graphics->endFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ReleaseRingChurn);

}  // namespace
