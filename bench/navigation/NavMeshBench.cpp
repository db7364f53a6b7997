// Zone look-up for a turn of 2,000 movers on the castle mesh: through the
// mesh's quadtree, against a flat loop over the zones with the same circle
// and edge tests (NavMesh::zoneHolds). turnShare is the time of one turn's look-ups as a share of
// a 33.3 ms turn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/files/ReadStream.h"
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

}  // namespace
