// findPoints over 200 registered spawn points with kind sets, against a
// plain loop over a vector of the same records doing the same tests; and
// loading a level's navigation (a 2,000-zone mesh and camera bounds from a
// data-file scene, the boundary from the mesh's walls) against decoding the
// same base64 text and reading the mesh from it.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/data/DataFile.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "framework/levels/GameLevel.h"
#include "framework/levels/GameSpawnPoint.h"
#include "tools/navigation/NavMeshWriter.h"

namespace {

using namespace keld;

constexpr int kBenchSpawnPoints = 200;
constexpr int kBenchKinds = 20;

struct SpawnPointRecord {
    int32_t category = -1;
    int32_t enabled = 1;
    std::set<int32_t> excluded;
    std::set<int32_t> allowed;
};

SpawnPointRecord benchRecord(int i) {
    SpawnPointRecord r;
    r.category = i % 4;
    r.enabled = i % 17 != 0;
    if (i % 3 == 0) r.excluded = {i % kBenchKinds, (i + 5) % kBenchKinds};
    if (i % 5 == 0) r.allowed = {i % kBenchKinds, (i + 1) % kBenchKinds, (i + 2) % kBenchKinds};
    return r;
}

void registerBenchPoints() {
    static bool done = false;
    if (done) return;
    done = true;
    GameSpawnPoint::destroyAll();
    for (int i = 0; i < kBenchSpawnPoints; ++i) {
        const SpawnPointRecord r = benchRecord(i);
        auto* p = new GameSpawnPoint(i, float(i), 0.0f, 0.0f);
        p->typeId = r.category;
        p->enabled = r.enabled;
        p->excludedKinds = r.excluded;
        p->allowedKinds = r.allowed;
        GameSpawnPoint::registerPoint(p, 180.0f);
    }
}

void BM_FindSpawnPoints_Keld(benchmark::State& state) {
    registerBenchPoints();
    for (auto _ : state) {
        size_t found = 0;
        for (int32_t kind = 0; kind < kBenchKinds; ++kind) {
            found += GameSpawnPoint::findPoints(kind, -1).size();
            found += GameSpawnPoint::findPoints(kind, kind % 4).size();
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindSpawnPoints_Keld);

void BM_FindSpawnPoints_FlatLoop(benchmark::State& state) {
    std::vector<SpawnPointRecord> records;
    for (int i = 0; i < kBenchSpawnPoints; ++i) records.push_back(benchRecord(i));
    auto find = [&](int32_t kind, int32_t category) {
        std::vector<const SpawnPointRecord*> out;
        for (const SpawnPointRecord& r : records) {
            if ((category == -1 || r.category == category) && r.enabled > 0 && !r.excluded.contains(kind) &&
                (r.allowed.empty() || r.allowed.contains(kind))) {
                out.push_back(&r);
            }
        }
        return out;
    };
    for (auto _ : state) {
        size_t found = 0;
        for (int32_t kind = 0; kind < kBenchKinds; ++kind) {
            found += find(kind, -1).size();
            found += find(kind, kind % 4).size();
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindSpawnPoints_FlatLoop);

// 50 x 40 squares of 10 units.
const std::string& benchMeshText() {
    static const std::string text = base64Encode(navtools::writeNavMeshBytes(
        navtools::squareGridPolygons(50, 40, 10.0f, 0.0f, 0.0f, [](int32_t, int32_t) { return 1u; }), true, 1));
    return text;
}

void installBenchLevel() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::string markup = "<keld><scenes name=\"bench_level\"><objects name=\"navMesh\" data=\"" +
                               benchMeshText() +
                               "\"/><objects name=\"cameraBounds\" data=\"BAAAAAAAoMAAAKDAAAA0QgAAoMAAADRCAACgwAAANEIA"
                               "AHBBAAA0QgAAcEEAAKDAAABwQQAAoMAAAHBBAACgwAAAoMA=\"/></scenes></keld>";
    installDataFile("bench_levels", markup);
    loadDataFile("bench_levels");
    GameLevel::destroyAll();
    auto* level = new GameLevel(0);
    level->navigationScene = "bench_level";
    level->navMeshName = "navMesh";
    level->cameraBoundsName = "cameraBounds";
}

void BM_LoadNavigation_Keld(benchmark::State& state) {
    installBenchLevel();
    for (auto _ : state) benchmark::DoNotOptimize(GameLevel::loadNavigation());
    state.counters["zones"] = double(GameLevel::navMesh()->zoneCount());
}
BENCHMARK(BM_LoadNavigation_Keld)->Unit(benchmark::kMillisecond);

void BM_LoadNavigation_DecodeAndRead(benchmark::State& state) {
    const std::string& text = benchMeshText();
    for (auto _ : state) {
        const FileBuffer bytes = base64Decode(text);
        ReadStream stream(bytes.data(), bytes.size());
        NavMesh mesh;
        mesh.read(stream);
        benchmark::DoNotOptimize(mesh.zoneCount());
    }
}
BENCHMARK(BM_LoadNavigation_DecodeAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
