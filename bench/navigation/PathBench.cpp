// Path search on the castle mesh (its walls blocked): Path::find over 200
// fixed pairs with the gates open, and a gate falling with 200 units
// re-planning to the keep, each against a plain A* over the zone graph
// (zones as nodes, open portals as links, midpoint distances, a binary heap
// in a reserved vector, no pulling) run on the same queries. Detour, the
// peer, answers the same pairs and the same zone look-ups on the castle's
// zones turned into its polygons. Each benchmark reports the mean length of
// its routes (pathLength).
#include <benchmark/benchmark.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/Path.h"
#include "tools/navigation/NavMeshWriter.h"

namespace {

using namespace keld;
using Clock = std::chrono::steady_clock;

constexpr int kPairs = 200;
constexpr int32_t kWalls = 1;
constexpr int32_t kGates = 9;

struct Castle {
    NavMesh mesh;
    std::vector<std::pair<Vector3, Vector3>> pairs;  // both ends on open ground
    std::vector<Vector3> outside;                    // units on the outer band
    Castle() {
        const std::string bytes = navtools::writeNavMeshBytes(navtools::castlePolygons(), true, 1);
        ReadStream stream(bytes.data(), int32_t(bytes.size()));
        mesh.read(stream);
        mesh.blockZones(kWalls, nullptr);
        RandomGenerator pick(11);
        auto openPoint = [&](RandomGenerator& random, bool outerBand) {
            for (;;) {
                const Vector3 p{float(-199.0 + 398.0 * random.next()), 0.0f, float(-199.0 + 398.0 * random.next())};
                const NavMeshZone* zone = mesh.findZone(p);
                if (!zone || zone->blocked) continue;
                if (outerBand && std::max(std::fabs(p.x), std::fabs(p.z)) < 105.0f) continue;
                return p;
            }
        };
        for (int i = 0; i < kPairs; ++i) {
            const Vector3 a = openPoint(pick, false);
            pairs.push_back({a, openPoint(pick, false)});
        }
        RandomGenerator band(3);
        for (int i = 0; i < kPairs; ++i) outside.push_back(openPoint(band, true));
    }
};

Castle& pathCastle() {
    static Castle made;
    return made;
}

float keldFind(Path& path, const Vector3& from, const Vector3& to) {
    path.find(from.x, from.z, 0.0f, to.x, to.z, 0.0f);
    return path.getTotalLength();
}

// The baseline: A* over zones, entering each at a portal midpoint.
class ZoneAStar {
public:
    explicit ZoneAStar(const NavMesh& mesh) : mesh_(mesh), best_(size_t(mesh.zoneCount())), closed_(size_t(mesh.zoneCount())) {
        heap_.reserve(4096);
    }

    // The route's length through portal midpoints; -1 without a route.
    float find(const Vector3& from, const Vector3& to) {
        const NavMeshZone* start = mesh_.findZone(from);
        const NavMeshZone* goal = mesh_.findZone(to);
        if (!start || !goal || start->blocked || goal->blocked) return -1.0f;
        std::fill(best_.begin(), best_.end(), 1.0e30f);
        std::fill(closed_.begin(), closed_.end(), 0);
        heap_.clear();
        const PointXZ end{to.x, to.z};
        best_[size_t(start->index)] = 0.0f;
        push({distance({from.x, from.z}, end), 0.0f, start->index, {from.x, from.z}});
        while (!heap_.empty()) {
            std::pop_heap(heap_.begin(), heap_.end(), after);
            const Entry e = heap_.back();
            heap_.pop_back();
            if (closed_[size_t(e.zone)]) continue;
            closed_[size_t(e.zone)] = 1;
            const NavMeshZone& zone = mesh_.zones()[size_t(e.zone)];
            if (&zone == goal) return e.g + distance(e.at, end);
            for (const NavMeshPortal* portal : zone.openPortals) {
                const NavMeshZone* next = portal->otherZone(&zone);
                const float g = e.g + distance(e.at, portal->midpoint);
                if (closed_[size_t(next->index)] || g >= best_[size_t(next->index)]) continue;
                best_[size_t(next->index)] = g;
                push({g + distance(portal->midpoint, end), g, next->index, portal->midpoint});
            }
        }
        return -1.0f;
    }

private:
    struct Entry {
        float f, g;
        int32_t zone;
        PointXZ at;
    };
    static bool after(const Entry& a, const Entry& b) { return a.f > b.f; }
    static float distance(PointXZ a, PointXZ b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)); }
    void push(const Entry& e) {
        heap_.push_back(e);
        std::push_heap(heap_.begin(), heap_.end(), after);
    }

    const NavMesh& mesh_;
    std::vector<float> best_;
    std::vector<uint8_t> closed_;
    std::vector<Entry> heap_;
};

void reportTurnShare(benchmark::State& state, Clock::duration timed) {
    state.counters["turnShare"] = std::chrono::duration<double>(timed).count() / (double(state.iterations()) * 0.0333);
}

void BM_PathFind_Keld(benchmark::State& state) {
    Castle& c = pathCastle();
    Path path;
    path.setNavMesh(&c.mesh);
    double length = 0.0;
    for (const auto& [from, to] : c.pairs) length += keldFind(path, from, to);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& [from, to] : c.pairs) sum += keldFind(path, from, to);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["pathLength"] = length / kPairs;
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_PathFind_Keld);

void BM_PathFind_HeapAStar(benchmark::State& state) {
    Castle& c = pathCastle();
    ZoneAStar search(c.mesh);
    double length = 0.0;
    for (const auto& [from, to] : c.pairs) length += search.find(from, to);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& [from, to] : c.pairs) sum += search.find(from, to);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["pathLength"] = length / kPairs;
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_PathFind_HeapAStar);

// The gate falls and every unit outside re-plans to the keep; the gate rises
// again untimed.
template <class Search>
void gateReplan(benchmark::State& state, Search search) {
    Castle& c = pathCastle();
    c.mesh.blockZones(kGates, nullptr);
    Clock::duration timed{};
    double length = 0.0;
    for (auto _ : state) {
        const Clock::time_point started = Clock::now();
        c.mesh.unblockZones(kGates, nullptr);
        float sum = 0.0f;
        for (const Vector3& unit : c.outside) sum += search(unit, Vector3{0.0f, 0.0f, 0.0f});
        benchmark::DoNotOptimize(sum);
        timed += Clock::now() - started;
        length = sum;
        state.PauseTiming();
        c.mesh.blockZones(kGates, nullptr);
        state.ResumeTiming();
    }
    c.mesh.unblockZones(kGates, nullptr);
    reportTurnShare(state, timed);
    state.counters["pathLength"] = length / kPairs;
    state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_GateReplan_Keld(benchmark::State& state) {
    Path path;
    path.setNavMesh(&pathCastle().mesh);
    gateReplan(state, [&](const Vector3& from, const Vector3& to) { return keldFind(path, from, to); });
}
BENCHMARK(BM_GateReplan_Keld);

void BM_GateReplan_HeapAStar(benchmark::State& state) {
    ZoneAStar search(pathCastle().mesh);
    gateReplan(state, [&](const Vector3& from, const Vector3& to) { return search.find(from, to); });
}
BENCHMARK(BM_GateReplan_HeapAStar);

// ---- Detour ----

constexpr unsigned short kWalkable = 1;
constexpr unsigned short kWall = 2;
constexpr float kCell = 0.5f;

// The castle's zones as one Detour tile: each zone a polygon (zones of more
// than six corners split into fans), walls flagged so the filter leaves them.
struct DetourCastle {
    dtNavMesh* navMesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    DetourCastle() {
        const NavMesh& mesh = pathCastle().mesh;
        const float bmin[3] = {mesh.boundsMin().x, -1.0f, mesh.boundsMin().z};
        const float bmax[3] = {mesh.boundsMax().x, 1.0f, mesh.boundsMax().z};
        std::vector<unsigned short> verts;
        std::map<std::pair<unsigned short, unsigned short>, unsigned short> vertexAt;
        auto vertex = [&](PointXZ p) {
            const auto key = std::make_pair(static_cast<unsigned short>(std::lround((p.x - bmin[0]) / kCell)),
                                            static_cast<unsigned short>(std::lround((p.z - bmin[2]) / kCell)));
            const auto found = vertexAt.find(key);
            if (found != vertexAt.end()) return found->second;
            const auto index = static_cast<unsigned short>(verts.size() / 3);
            verts.insert(verts.end(), {key.first, 0, key.second});
            vertexAt.emplace(key, index);
            return index;
        };
        constexpr int nvp = 6;
        std::vector<std::vector<unsigned short>> polygons;
        std::vector<unsigned short> flags;
        for (const NavMeshZone& zone : mesh.zones()) {
            std::vector<unsigned short> corners;
            // Detour winds its polygons the other way round.
            for (size_t i = zone.points.size(); i-- > 0;) corners.push_back(vertex(zone.points[i]));
            const unsigned short flag = zone.layerMask == navtools::kCastleWall ? kWall : kWalkable;
            if (corners.size() <= size_t(nvp)) {
                polygons.push_back(corners);
                flags.push_back(flag);
                continue;
            }
            for (size_t from = 1; from + 1 < corners.size();) {
                const size_t to = std::min(from + nvp - 2, corners.size() - 1);
                std::vector<unsigned short> polygon = {corners[0]};
                for (size_t k = from; k <= to; ++k) polygon.push_back(corners[k]);
                polygons.push_back(polygon);
                flags.push_back(flag);
                from = to;
            }
        }
        // Neighbours across shared edges.
        std::map<std::pair<unsigned short, unsigned short>, std::vector<std::pair<size_t, size_t>>> edges;
        for (size_t p = 0; p < polygons.size(); ++p)
            for (size_t e = 0; e < polygons[p].size(); ++e) {
                const unsigned short a = polygons[p][e], b = polygons[p][(e + 1) % polygons[p].size()];
                edges[{std::min(a, b), std::max(a, b)}].push_back({p, e});
            }
        std::vector<unsigned short> polys(polygons.size() * 2 * nvp, 0xffff);
        for (size_t p = 0; p < polygons.size(); ++p)
            for (size_t e = 0; e < polygons[p].size(); ++e) polys[p * 2 * nvp + e] = polygons[p][e];
        for (const auto& [key, sides] : edges)
            if (sides.size() == 2) {
                polys[sides[0].first * 2 * nvp + nvp + sides[0].second] = static_cast<unsigned short>(sides[1].first);
                polys[sides[1].first * 2 * nvp + nvp + sides[1].second] = static_cast<unsigned short>(sides[0].first);
            }
        std::vector<unsigned char> areas(polygons.size(), 0);
        dtNavMeshCreateParams params{};
        params.verts = verts.data();
        params.vertCount = int(verts.size() / 3);
        params.polys = polys.data();
        params.polyFlags = flags.data();
        params.polyAreas = areas.data();
        params.polyCount = int(polygons.size());
        params.nvp = nvp;
        std::copy(bmin, bmin + 3, params.bmin);
        std::copy(bmax, bmax + 3, params.bmax);
        params.walkableHeight = 2.0f;
        params.walkableRadius = 0.0f;
        params.walkableClimb = 1.0f;
        params.cs = kCell;
        params.ch = kCell;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&params, &data, &size)) return;
        navMesh = dtAllocNavMesh();
        if (dtStatusFailed(navMesh->init(data, size, DT_TILE_FREE_DATA))) return;
        query = dtAllocNavMeshQuery();
        query->init(navMesh, 6000);
        filter.setIncludeFlags(kWalkable);
    }
    ~DetourCastle() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(navMesh);
    }

    // The straight path's length; -1 without a route.
    float find(const Vector3& from, const Vector3& to) {
        const float extents[3] = {2.0f, 2.0f, 2.0f};
        const float a[3] = {from.x, 0.0f, from.z}, b[3] = {to.x, 0.0f, to.z};
        dtPolyRef startRef = 0, endRef = 0;
        float start[3], end[3];
        query->findNearestPoly(a, extents, &filter, &startRef, start);
        query->findNearestPoly(b, extents, &filter, &endRef, end);
        if (!startRef || !endRef) return -1.0f;
        dtPolyRef corridor[256];
        int corridorCount = 0;
        query->findPath(startRef, endRef, start, end, &filter, corridor, &corridorCount, 256);
        float straight[3 * 256];
        int straightCount = 0;
        query->findStraightPath(start, end, corridor, corridorCount, straight, nullptr, nullptr, &straightCount, 256);
        float length = 0.0f;
        for (int i = 1; i < straightCount; ++i)
            length += std::hypot(straight[3 * i] - straight[3 * i - 3], straight[3 * i + 2] - straight[3 * i - 1]);
        return length;
    }
};

DetourCastle& detourCastle() {
    static DetourCastle made;
    return made;
}

void BM_PathFind_Detour(benchmark::State& state) {
    DetourCastle& d = detourCastle();
    if (!d.query) {
        state.SkipWithError("Detour refused the pathCastle");
        return;
    }
    double length = 0.0;
    for (const auto& [from, to] : pathCastle().pairs) length += d.find(from, to);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& [from, to] : pathCastle().pairs) sum += d.find(from, to);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["pathLength"] = length / kPairs;
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_PathFind_Detour);

// findNearestPoly against findZone over the 2,000 points of BM_FindZoneTurn.
void BM_FindZone_Detour(benchmark::State& state) {
    DetourCastle& d = detourCastle();
    if (!d.query) {
        state.SkipWithError("Detour refused the pathCastle");
        return;
    }
    RandomGenerator random(7);
    std::vector<Vector3> points;
    for (int i = 0; i < 2000; ++i) {
        const float x = float(-200.0 + 400.0 * random.next());
        const float z = float(-200.0 + 400.0 * random.next());
        points.push_back({x, 0.0f, z});
    }
    dtQueryFilter all;
    const float extents[3] = {0.01f, 1.0f, 0.01f};
    for (auto _ : state) {
        int found = 0;
        for (const Vector3& p : points) {
            const float at[3] = {p.x, 0.0f, p.z};
            dtPolyRef ref = 0;
            float nearest[3];
            d.query->findNearestPoly(at, extents, &all, &ref, nearest);
            found += ref != 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FindZone_Detour);

}  // namespace
