// Zone look-up for a turn of 2,000 movers on the castle mesh: through the
// mesh's quadtree, against a flat loop over the zones with the same circle
// and edge tests (NavMesh::zoneHolds). turnShare is the time of one turn's
// look-ups as a share of a 33.3 ms turn. And the zone grid's line walk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/NavMesh.h"
#include "tools/navigation/NavMeshWriter.h"

namespace {

using namespace keld;

constexpr int kMovers = 2000;

struct CastleMesh {
    NavMesh mesh;
    std::vector<Vector3> points;
    CastleMesh() {
        const std::string bytes = navtools::writeNavMeshBytes(navtools::castlePolygons(), true, 1);
        ReadStream stream(bytes.data(), int32_t(bytes.size()));
        mesh.read(stream);
        RandomGenerator random(7);
        points.reserve(kMovers);
        for (int i = 0; i < kMovers; ++i) {
            const float x = float(-200.0 + 400.0 * random.next());
            const float z = float(-200.0 + 400.0 * random.next());
            points.push_back({x, 0.0f, z});
        }
    }
};

const CastleMesh& castle() {
    static const CastleMesh made;
    return made;
}

using Clock = std::chrono::steady_clock;

// One turn's look-ups as a share of a 33.3 ms turn, from the wall time of the
// whole timed loop.
void reportTurnShare(benchmark::State& state, Clock::time_point started) {
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    state.counters["turnShare"] = seconds / (double(state.iterations()) * 0.0333);
    state.SetItemsProcessed(state.iterations() * kMovers);
}

void BM_FindZoneTurn_Keld(benchmark::State& state) {
    const CastleMesh& c = castle();
    const Clock::time_point started = Clock::now();
    for (auto _ : state) {
        int found = 0;
        for (const Vector3& p : c.points) found += c.mesh.findZone(p) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    reportTurnShare(state, started);
}
BENCHMARK(BM_FindZoneTurn_Keld);

void BM_FindZoneTurn_FlatLoop(benchmark::State& state) {
    const CastleMesh& c = castle();
    const Clock::time_point started = Clock::now();
    for (auto _ : state) {
        int found = 0;
        for (const Vector3& p : c.points) {
            for (int32_t zone = 0; zone < c.mesh.zoneCount(); ++zone) {
                if (c.mesh.zoneHolds(zone, p.x, p.z)) {
                    ++found;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    reportTurnShare(state, started);
}
BENCHMARK(BM_FindZoneTurn_FlatLoop);

// The grid line walk: 64 cells in each of 8 directions from the middle of a
// 256 x 256 grid of open zones in blocks, against reading the same 64 cells
// by index.
struct OpenGrid {
    NavGrid grid;
    std::vector<std::vector<size_t>> cellsOf;  // per direction, the cells the walk reads
    static constexpr float kDirections[8][2] = {{1, 0},  {0.70710678f, 0.70710678f},   {0, 1},  {-0.70710678f, 0.70710678f},
                                                {-1, 0}, {-0.70710678f, -0.70710678f}, {0, -1}, {0.70710678f, -0.70710678f}};
    OpenGrid() {
        std::vector<int8_t> cells(256 * 256);
        // Zones in blocks of 16 x 16 cells.
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = int8_t((i % 256 / 16 + i / 256 / 16) % 5);
        const std::string bytes = navtools::writeNavGridBytes(1.0f, 0.0f, 0.0f, 256, 256, cells);
        ReadStream stream(bytes.data(), int32_t(bytes.size()));
        grid.read(stream);
        for (const auto& d : kDirections) {
            std::vector<size_t>& read = cellsOf.emplace_back();
            for (int k = 0; k < 64; ++k) {
                const float x = 128.5f + d[0] * float(k), z = 128.5f + d[1] * float(k);
                read.push_back(size_t(x) + 256 * size_t(z));
            }
        }
    }
};

const OpenGrid& openGrid() {
    static const OpenGrid made;
    return made;
}

void BM_GridTrace_Keld(benchmark::State& state) {
    const OpenGrid& g = openGrid();
    for (auto _ : state) {
        float walked = 0.0f;
        for (const auto& d : OpenGrid::kDirections) {
            int32_t zone = 0;
            Vector3 point;
            walked += g.grid.traceLine({128.5f, 0.0f, 128.5f}, {d[0], 0.0f, d[1]}, &zone, &point, false, false, nullptr, 63.0f);
        }
        benchmark::DoNotOptimize(walked);
    }
    state.SetItemsProcessed(state.iterations() * 8 * 64);
}
BENCHMARK(BM_GridTrace_Keld);

void BM_GridTrace_FlatLoop(benchmark::State& state) {
    const OpenGrid& g = openGrid();
    for (auto _ : state) {
        int sum = 0;
        for (const std::vector<size_t>& cells : g.cellsOf)
            for (const size_t cell : cells) sum += g.grid.cells[cell];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 8 * 64);
}
BENCHMARK(BM_GridTrace_FlatLoop);

}  // namespace
