// Model-file meshes measured against their floor in the same run:
// - raycast over 10,000 triangles with the triangle cache and straight over
//   the index and position copies, in ns per triangle (the cache saves the
//   index look-ups and the position decoding).
// - Reading a 10,000-vertex JSON model (parse, read, finish) against parsing
//   the same text into a data tree alone, the floor of the reader.
// - Reading a 50,000-vertex model file (the stand-in box, finely cut) in
//   MB/s and vertices/s, against a copy of its bytes (the floor) and against
//   assimp reading the same mesh as binary PLY.
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/data/Data2.h"
#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Material.h"
#include "engine/resources/model/Rkm2Model.h"
#include "tools/stand_in_models/StandInModels.h"

namespace {

using namespace keld;

void startGraphics() {
    static const bool started = [] {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 64, 64);
        return true;
    }();
    (void)started;
}

// A grid of columns x rows quads (two triangles each) in the z = 0 plane.
std::string gridModel(int columns, int rows) {
    std::string positions, normals, faces;
    for (int y = 0; y <= rows; ++y) {
        for (int x = 0; x <= columns; ++x) {
            positions += std::to_string(x) + "," + std::to_string(y) + ",0,";
            normals += "0,0,1,";
        }
    }
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const int a = y * (columns + 1) + x;
            const int b = a + 1, c = a + columns + 1, d = c + 1;
            faces += std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(d) + "," + std::to_string(a) +
                     "," + std::to_string(d) + "," + std::to_string(c) + ",";
        }
    }
    positions.pop_back();
    normals.pop_back();
    faces.pop_back();
    return R"({"scale": 100, "objects": [{"name": "grid", "faces": [)" + faces +
           R"(], "channels": [{"name": "position", "data": [)" + positions + R"(]}, {"name": "normal", "data": [)" +
           normals + "]}]}]}";
}

void raycastGrid(benchmark::State& state, bool cached) {
    startGraphics();
    Data2 document;
    document.parse(gridModel(100, 50));
    Rkm2Collection c;
    c.name = "bench_grid.rkm2json";
    c.loadJson(document);
    c.finishLoad();
    auto& mesh = *static_cast<Rkm2Model*>(c.meshes[0]);
    if (cached) mesh.buildPickingCache();
    float hit[3];
    int32_t triangle = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            mesh.raycast(hit, &triangle, -1, 0.0f, 37.3f, 21.6f, 5.0f, 0.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f));
    }
    // Seconds per triangle (shown with an SI prefix: 4n is 4 ns).
    state.counters["per_triangle"] = benchmark::Counter(double(state.iterations()) * 10000.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Rkm2RaycastCached(benchmark::State& state) { raycastGrid(state, true); }
void BM_Rkm2RaycastUncached(benchmark::State& state) { raycastGrid(state, false); }

// 100 x 99 vertices.
const std::string& loadText() {
    static const std::string text = gridModel(99, 98);
    return text;
}

void BM_Rkm2JsonLoad(benchmark::State& state) {
    startGraphics();
    for (auto _ : state) {
        Data2 document;
        document.parse(loadText());
        Rkm2Collection c;
        c.name = "bench_load.rkm2json";
        c.loadJson(document);
        c.finishLoad();
        benchmark::DoNotOptimize(c.meshes[0]->vertexCount);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(loadText().size()));
}

void BM_Rkm2JsonParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        Data2 document;
        document.parse(loadText());
        benchmark::DoNotOptimize(document.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(loadText().size()));
}

// The box of 6 x 91 x 91 = 49,686 vertices as a model file.
const standin::BoxShape kLargeBox{90, 1};

const std::string& largeModelFile() {
    static const std::string file = [] {
        startGraphics();
        return standin::texturedBox(kLargeBox)->writeToBytes();
    }();
    return file;
}

// The same mesh as binary PLY: float positions, normals and uv per vertex,
// triangles as a byte count and three int indices.
const std::string& largePlyFile() {
    static const std::string file = [] {
        startGraphics();
        auto box = standin::texturedBox(kLargeBox);
        const KeldModel& mesh = *box->meshes[0];
        const int32_t vertices = mesh.vertexCount;
        const uint32_t triangles = mesh.drawRange->elementCount;
        std::string out = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
                          "\nproperty float x\nproperty float y\nproperty float z\n"
                          "property float nx\nproperty float ny\nproperty float nz\n"
                          "property float s\nproperty float t\nelement face " +
                          std::to_string(triangles) + "\nproperty list uchar int vertex_indices\nend_header\n";
        const auto* p = reinterpret_cast<const int16_t*>(mesh.attributes[KeldModel::kSlotPosition].data);
        const auto* n = reinterpret_cast<const int8_t*>(mesh.attributes[KeldModel::kSlotNormal].data);
        const auto* uv = reinterpret_cast<const float*>(mesh.attributes[KeldModel::kSlotUv].data);
        for (int32_t v = 0; v < vertices; ++v) {
            float record[8];
            for (int k = 0; k < 3; ++k) {
                record[k] = float(p[v * 3 + k]) * box->positionScaleInverse;
                record[3 + k] = float(n[v * 3 + k]) / 127.0f;
            }
            record[6] = uv[v * 2];
            record[7] = uv[v * 2 + 1];
            out.append(reinterpret_cast<const char*>(record), sizeof record);
        }
        const auto* indices = static_cast<const uint16_t*>(mesh.indexBuffer->data());
        for (uint32_t t = 0; t < triangles; ++t) {
            out.push_back(char(3));
            for (int k = 0; k < 3; ++k) {
                const int32_t index = indices[t * 3 + uint32_t(k)];
                out.append(reinterpret_cast<const char*>(&index), 4);
            }
        }
        return out;
    }();
    return file;
}

void countLargeModel(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * standin::boxVertexCount(kLargeBox));
}

// Read and finished as a load does, the side file's material in place.
void BM_Rkm2FileLoad(benchmark::State& state) {
    const std::string& file = largeModelFile();
    for (auto _ : state) {
        Rkm2Collection c;
        c.name = "bench_box.rkm2";
        auto* material = new Rkm2Material(&c, 0);
        c.materials.push_back(material);
        KeldModelMaterialMap* map = material->createMap(KeldModelMaterial::kDiffuseMap, true);
        map->channel = 0;
        map->used = true;
        const bool ok = c.loadFromBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        if (!ok) {
            state.SkipWithError("the model file did not load");
            break;
        }
        benchmark::DoNotOptimize(c.meshes[0]->attributes[KeldModel::kSlotUv].data);
    }
    countLargeModel(state, file.size());
}

void BM_Rkm2FileCopy(benchmark::State& state) {
    const std::string& file = largeModelFile();
    std::vector<char> copy(file.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    countLargeModel(state, file.size());
}

void BM_AssimpPlyLoad(benchmark::State& state) {
    const std::string& file = largePlyFile();
    Assimp::Importer importer;
    for (auto _ : state) {
        const aiScene* scene = importer.ReadFileFromMemory(file.data(), file.size(), 0, "ply");
        if (!scene || scene->mNumMeshes != 1) {
            state.SkipWithError("assimp did not read the PLY file");
            break;
        }
        benchmark::DoNotOptimize(scene);
        importer.FreeScene();
    }
    countLargeModel(state, file.size());
}

BENCHMARK(BM_Rkm2FileLoad);
BENCHMARK(BM_Rkm2FileCopy);
BENCHMARK(BM_AssimpPlyLoad);
BENCHMARK(BM_Rkm2RaycastCached);
BENCHMARK(BM_Rkm2RaycastUncached);
BENCHMARK(BM_Rkm2JsonLoad);
BENCHMARK(BM_Rkm2JsonParseOnly);

}  // namespace
