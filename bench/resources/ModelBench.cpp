// Model work measured against its bare peer in the same run:
// - computeSkinMatrices for 60 bones (two controllers, the rest placed from
//   their parents) against 60 bare 4 x 4 products (multiplyMatrix4): the
//   skinning adds the pose evaluation, a second product per bone and the
//   quantisation, so a few times the bare products is the expectation.
// - Shadow welding of 20,000 vertices through the hash map against the
//   linear search it replaced (same output, tested).
// - A mesh upload (four attributes into one mapped buffer on the recording
//   back end) in bytes per second against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/math/Matrix.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/resources/model/KeldModel.h"
#include "engine/resources/model/KeldModelCollection.h"
#include "engine/resources/model/ShadowWelding.h"

namespace {

using namespace keld;

struct BenchCollection : KeldModelCollection {
    void reloadVertexData() override {}
    void reloadShadowSource() override {}
    void reloadGeometry() override {}
    bool load(std::string_view) override { return false; }
    bool loadLegacy(ReadStream&) override { return false; }
    bool write(std::string_view) override { return false; }
    Data* sideFileData() override { return nullptr; }
    void rescale(float) override {}
    bool hasAttachment(std::string_view) override { return false; }
    std::array<float, 3> dummyPosition(std::string_view, float) override { return {}; }
    std::array<float, 3> dummyTransform(std::string_view, float*, float) override { return {}; }
    std::array<float, 3> pointPosition(std::string_view) override { return {}; }
    void pointTransform(std::string_view, float*, float*) override {}
    int32_t textureSetCount() const override { return 1; }
    void boundsAtFrame(float*, float*, float, float) override {}
};

struct BenchMesh : KeldModel {
    using KeldModel::KeldModel;
    void buildPickingCache() override {}
    float raycast(const float*, const float*, float, float*) override { return -1.0f; }
    int32_t gpuMemorySize() const override { return 0; }
    int32_t cpuMemorySize() const override { return 0; }
    void resetMaterialStates(bool) override {}
    void buildMaterialState(int, int, const ModelSettings&, bool) override {}
};

struct TurningController : BoneController {
    uint32_t poseSlotCount() const override { return 64; }
    void evaluatePose(const BoneControllerEntry&, float (*pose)[4], uint32_t count) override {
        for (uint32_t i = 0; i < count; ++i) {
            pose[i][0] = 0.1f;
            pose[i][1] = 0.2f;
            pose[i][2] = 0.0f;
            pose[i][3] = 0.97f;
        }
    }
    void boneRotation(uint32_t, float out[4]) const override {
        out[0] = 0.1f;
        out[1] = 0.2f;
        out[2] = 0.0f;
        out[3] = 0.97f;
    }
    void rootOffset(float out[3]) const override { out[0] = out[1] = out[2] = 0.5f; }
};

struct ModelBenchNode : BoneControllerTree {
    std::vector<BoneController*> controllers;
    std::vector<BoneControllerEntry> entries;
    const BoneControllerTree* child() const override { return nullptr; }
    int controllerCount() const override { return int(controllers.size()); }
    BoneController* controller(int i) const override { return controllers[size_t(i)]; }
    const BoneControllerEntry* findEntry(const BoneController* c) const override {
        for (const BoneControllerEntry& e : entries) {
            if (e.controller == c) return &e;
        }
        return nullptr;
    }
};

void BM_ComputeSkinMatrices60(benchmark::State& state) {
    BenchCollection c;
    for (int i = 0; i < 60; ++i) {
        ModelBone bone;
        bone.index = i;
        bone.parent = i == 30 ? 29 : i - 1;
        bone.position[1] = 1.0f;
        c.bones.push_back(bone);
        c.boneControllerIndex.push_back(uint32_t(i));
    }
    c.positionScale = 20.0f;
    c.positionScaleInverse = 0.05f;
    TurningController a, b;
    ModelBenchNode tree;
    tree.controllers = {&a, &b};
    tree.entries = {{&a, 0, {}}, {&b, 30, {}}};
    for (int i = 1; i < 30; ++i) tree.entries[0].furtherBones.push_back(i);
    for (int i = 31; i < 60; ++i) tree.entries[1].furtherBones.push_back(i);
    std::vector<float> matrices(60 * 16, 0.0f);
    for (auto _ : state) {
        c.computeSkinMatrices(tree, matrices.data());
        benchmark::DoNotOptimize(matrices.data());
    }
}
BENCHMARK(BM_ComputeSkinMatrices60)->Unit(benchmark::kMicrosecond);

void BM_Bare4x4Products60(benchmark::State& state) {
    std::vector<float> matrices(61 * 16, 0.0f);
    for (int i = 0; i < 61; ++i) matrices[size_t(i) * 16] = matrices[size_t(i) * 16 + 5] = 1.0f;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            multiplyMatrix4(&matrices[size_t(i + 1) * 16], &matrices[size_t(i + 1) * 16], &matrices[size_t(i) * 16]);
        }
        benchmark::DoNotOptimize(matrices.data());
    }
}
BENCHMARK(BM_Bare4x4Products60)->Unit(benchmark::kMicrosecond);

std::vector<int16_t> weldInput() {
    std::vector<int16_t> positions(3 * 20000);
    uint32_t seed = 5;
    for (int16_t& p : positions) {
        seed = seed * 1103515245u + 12345u;
        p = int16_t((seed >> 16) % 24);  // about a third of the vertices repeat
    }
    return positions;
}

void BM_WeldShadowPositionsHashed(benchmark::State& state) {
    const std::vector<int16_t> positions = weldInput();
    WeldedVertices out;
    for (auto _ : state) {
        weldPositions(positions.data(), 20000, out);
        benchmark::DoNotOptimize(out.firstSource.data());
    }
}
BENCHMARK(BM_WeldShadowPositionsHashed)->Unit(benchmark::kMicrosecond);

void BM_WeldShadowPositionsLinear(benchmark::State& state) {
    const std::vector<int16_t> positions = weldInput();
    WeldedVertices out;
    for (auto _ : state) {
        weldPositionsLinear(positions.data(), 20000, out);
        benchmark::DoNotOptimize(out.firstSource.data());
    }
}
BENCHMARK(BM_WeldShadowPositionsLinear)->Unit(benchmark::kMillisecond);

constexpr int32_t kUploadVertices = 20000;
// Positions 3 x int16 widened to 8, normals 3 x int8 widened to 4, uv 2 x
// float, colours 4 x uint8.
constexpr int64_t kUploadBytes = int64_t(kUploadVertices) * (8 + 4 + 8 + 4);

void fillMesh(BenchMesh& mesh) {
    const uint8_t layouts[4][3] = {{2, 3, KeldModel::kSlotPosition}, {0, 3, KeldModel::kSlotNormal},
                                   {6, 2, KeldModel::kSlotUv}, {1, 4, KeldModel::kSlotColor}};
    for (const auto& l : layouts) {
        VertexAttributeArray& a = mesh.attributes[l[2]];
        a.init(l[2], l[0], l[1], kUploadVertices, false);
        a.allocate(kUploadVertices);
        std::memset(a.data, 3, a.blockBytes());
    }
}

void BM_MeshUpload(benchmark::State& state) {
    keld::resetDeviceValues();
    startRecordingGraphics(RecordingProfile::MesaEs3, 64, 64);
    {
        BenchCollection c;
        auto* mesh = new BenchMesh(&c, 0);
        c.meshes.push_back(mesh);
        mesh->vertexCount = kUploadVertices;
        for (auto _ : state) {
            state.PauseTiming();
            KdBuffer::destroyDeferred(mesh->vertexBuffer);
            mesh->vertexBuffer = nullptr;
            graphicsInstance()->endFrame();  // frees the buffer of three rounds ago
            fillMesh(*mesh);
            state.ResumeTiming();
            mesh->upload(true);
        }
        state.SetBytesProcessed(state.iterations() * kUploadBytes);
    }
    stopRecordingGraphics();
}
BENCHMARK(BM_MeshUpload)->Unit(benchmark::kMicrosecond);

void BM_MeshUploadPeerMemcpy(benchmark::State& state) {
    std::vector<uint8_t> source(static_cast<size_t>(kUploadBytes), 3);
    std::vector<uint8_t> target(static_cast<size_t>(kUploadBytes));
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * kUploadBytes);
}
BENCHMARK(BM_MeshUploadPeerMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
