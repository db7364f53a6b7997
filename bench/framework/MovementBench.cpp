// Fighters' movement on a mesh of 20 x 20 squares of 20 units with 16 zones
// closed for everyone. Walking: 500 movers one update each along planned
// paths, against a flat loop taking the same steps along the same polylines
// in packed arrays. Planning: requestPath (through goToPoint) over 200 fixed
// pairs with the shared zones and 4 zones closed for the mover alone,
// against the bare Path::find of the same pairs on the mesh with the same
// 20 zones blocked.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/Path.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "tools/navigation/NavMeshWriter.h"

namespace {

using namespace keld;

constexpr int kMovementWalkers = 500;
constexpr int kMovementWalkUpdates = 2000;
constexpr float kMovementWalkStep = 0.05f;  // per update: no path ends within the run
constexpr int kMovementPlanPairs = 200;
constexpr int32_t kMovementSharedClosed[16] = {22, 47, 65, 88, 109, 131, 150, 168, 189, 207, 226, 248, 269, 287, 306, 331};
constexpr int32_t kMovementOwnClosed[4] = {52, 143, 231, 318};

std::unique_ptr<NavMesh> movementMesh() {
    const std::string bytes = navtools::writeNavMeshBytes(
        navtools::squareGridPolygons(20, 20, 20.0f, -200.0f, -200.0f, [](int32_t, int32_t) { return 1u; }), true, 1);
    auto mesh = std::make_unique<NavMesh>();
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    mesh->read(stream);
    return mesh;
}

bool movementZoneClosed(int32_t zone) {
    for (int32_t z : kMovementSharedClosed)
        if (z == zone) return true;
    for (int32_t z : kMovementOwnClosed)
        if (z == zone) return true;
    return false;
}

// Pairs of points on open ground (not in any of the 20 closed zones), at
// least `minimum` apart.
std::vector<std::pair<Vector3, Vector3>> movementOpenPairs(const NavMesh& mesh, int count, float minimum, uint32_t seed) {
    RandomGenerator random(seed);
    auto open = [&] {
        for (;;) {
            const Vector3 p{float(-195.0 + 390.0 * random.next()), 0.0f, float(-195.0 + 390.0 * random.next())};
            const NavMeshZone* zone = mesh.findZone(p);
            if (zone && !movementZoneClosed(zone->index)) return p;
        }
    };
    std::vector<std::pair<Vector3, Vector3>> pairs;
    while (int(pairs.size()) < count) {
        const Vector3 a = open(), b = open();
        if (std::hypot(a.x - b.x, a.z - b.z) >= minimum) pairs.push_back({a, b});
    }
    return pairs;
}

struct MovementWalkers {
    std::unique_ptr<NavMesh> mesh = movementMesh();
    // Bare fighters (no body file); each movement is owned here, not by its fighter.
    std::vector<std::unique_ptr<Game3DModel>> bodies;
    std::vector<std::unique_ptr<Game3DMovement>> movers;
    MovementWalkers() {
        Game3DMovement::resetSharedZoneBlocking();
        for (int32_t zone : kMovementSharedClosed) Game3DMovement::setSharedZonePassable(zone, false);
        // Long enough that no path ends within the updates of one run.
        for (const auto& [from, to] : movementOpenPairs(*mesh, kMovementWalkers, 150.0f, 17)) {
            bodies.push_back(std::make_unique<Game3DModel>());
            bodies.back()->setPosition(from.x, 0.0f, from.z);
            movers.push_back(std::make_unique<Game3DMovement>(bodies.back().get()));
            Game3DMovement& m = *movers.back();
            m.setNavMesh(mesh.get());
            m.moveSpeed = kMovementWalkStep;
            m.goToPoint(0, to.x, 0.0f, to.z, 0.0f);
        }
    }
    ~MovementWalkers() {
        movers.clear();
        bodies.clear();
        Game3DMovement::resetSharedZoneBlocking();
    }
};

void BM_MovementWalk_Keld(benchmark::State& state) {
    MovementWalkers w;
    std::vector<Game3DMovement*> movers;
    for (auto& m : w.movers) movers.push_back(m.get());
    for (auto _ : state) {
        Game3DMovement::updateAll(movers.data(), movers.size());
        benchmark::ClobberMemory();
    }
    int walking = 0;
    for (auto& m : w.movers) walking += m->hasPath() ? 1 : 0;
    state.counters["walking"] = walking;
    state.SetItemsProcessed(state.iterations() * kMovementWalkers);
}
BENCHMARK(BM_MovementWalk_Keld)->Iterations(kMovementWalkUpdates)->Unit(benchmark::kMicrosecond);

// The same polylines in packed arrays: per mover its first waypoint, its
// waypoint count, the segment it is on and the distance walked.
void BM_MovementWalk_FlatLoop(benchmark::State& state) {
    MovementWalkers w;
    std::vector<float> px, pz, cumulative;
    std::vector<int32_t> first, count, segment;
    std::vector<float> walked, x, z;
    for (auto& m : w.movers) {
        first.push_back(int32_t(px.size()));
        count.push_back(m->path.getWaypointCount());
        for (int32_t i = 0; i < m->path.getWaypointCount(); ++i) {
            const Waypoint& p = m->path.getWaypoint(i);
            px.push_back(p.x);
            pz.push_back(p.y);
            cumulative.push_back(p.cumulative);
        }
        segment.push_back(0);
        walked.push_back(0.0f);
        x.push_back(m->getModel()->x);
        z.push_back(m->getModel()->z);
    }
    for (auto _ : state) {
        for (int i = 0; i < kMovementWalkers; ++i) {
            const int32_t base = first[size_t(i)], last = count[size_t(i)] - 1;
            float d = walked[size_t(i)] + kMovementWalkStep;
            const float total = cumulative[size_t(base + last)];
            if (d > total) d = total;
            int32_t s = segment[size_t(i)];
            while (s < last - 1 && d > cumulative[size_t(base + s + 1)]) ++s;
            const float from = cumulative[size_t(base + s)];
            const float length = cumulative[size_t(base + s + 1)] - from;
            const float t = length > 0.0f ? (d - from) / length : 1.0f;
            x[size_t(i)] = px[size_t(base + s)] + (px[size_t(base + s + 1)] - px[size_t(base + s)]) * t;
            z[size_t(i)] = pz[size_t(base + s)] + (pz[size_t(base + s + 1)] - pz[size_t(base + s)]) * t;
            segment[size_t(i)] = s;
            walked[size_t(i)] = d;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(x.data());
    benchmark::DoNotOptimize(z.data());
    state.SetItemsProcessed(state.iterations() * kMovementWalkers);
}
BENCHMARK(BM_MovementWalk_FlatLoop)->Iterations(kMovementWalkUpdates)->Unit(benchmark::kMicrosecond);

void BM_PlanWithZones_Keld(benchmark::State& state) {
    auto mesh = movementMesh();
    const auto pairs = movementOpenPairs(*mesh, kMovementPlanPairs, 100.0f, 29);
    Game3DMovement::resetSharedZoneBlocking();
    for (int32_t zone : kMovementSharedClosed) Game3DMovement::setSharedZonePassable(zone, false);
    DisplayObject body;
    auto m = std::make_unique<Game3DMovement>(&body);
    m->setNavMesh(mesh.get());
    for (int32_t zone : kMovementOwnClosed) m->setZonePassable(zone, false);
    float length = 0.0f;
    for (auto _ : state) {
        for (const auto& [from, to] : pairs) {
            body.setPosition(from.x, 0.0f, from.z);
            m->goToPoint(0, to.x, 0.0f, to.z, 0.0f);
            length += m->path.getTotalLength();
        }
    }
    state.counters["pathLength"] = length / float(state.iterations() * kMovementPlanPairs);
    state.SetItemsProcessed(state.iterations() * kMovementPlanPairs);
    m.reset();
    Game3DMovement::resetSharedZoneBlocking();
}
BENCHMARK(BM_PlanWithZones_Keld)->Unit(benchmark::kMicrosecond);

void BM_PlanWithZones_BareFind(benchmark::State& state) {
    auto mesh = movementMesh();
    const auto pairs = movementOpenPairs(*mesh, kMovementPlanPairs, 100.0f, 29);
    for (int32_t zone : kMovementSharedClosed) mesh->blockZone(const_cast<NavMeshZone*>(mesh->getZone(zone)));
    for (int32_t zone : kMovementOwnClosed) mesh->blockZone(const_cast<NavMeshZone*>(mesh->getZone(zone)));
    Path path;
    path.setNavMesh(mesh.get());
    float length = 0.0f;
    for (auto _ : state) {
        for (const auto& [from, to] : pairs) {
            path.find(from.x, from.z, 0.0f, to.x, to.z, 0.0f);
            length += path.getTotalLength();
        }
    }
    state.counters["pathLength"] = length / float(state.iterations() * kMovementPlanPairs);
    state.SetItemsProcessed(state.iterations() * kMovementPlanPairs);
}
BENCHMARK(BM_PlanWithZones_BareFind)->Unit(benchmark::kMicrosecond);

}  // namespace
