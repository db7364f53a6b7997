// Model-file meshes measured against their floor in the same run:
// - raycast over 10,000 triangles with the triangle cache and straight over
//   the index and position copies, in ns per triangle (the cache saves the
//   index look-ups and the position decoding).
// - Reading a 10,000-vertex JSON model (parse, read, finish) against parsing
//   the same text into a data tree alone, the floor of the reader.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/app/Device.h"
#include "engine/data/Data2.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/resources/model/Rkm2Model.h"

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

BENCHMARK(BM_Rkm2RaycastCached);
BENCHMARK(BM_Rkm2RaycastUncached);
BENCHMARK(BM_Rkm2JsonLoad);
BENCHMARK(BM_Rkm2JsonParseOnly);

}  // namespace
