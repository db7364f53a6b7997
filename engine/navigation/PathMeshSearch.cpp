// The portal searches over a navigation mesh: three points per portal,
// sampled portals, and portal midpoints (meshes without the header).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/Path.h"
#include "engine/navigation/SearchNodePool.h"

namespace keld {

namespace {

// A distance in thousandths, truncated: 64-bit arithmetic held to the int32
// range (NaN too), so far routes keep their order instead of wrapping.
int32_t searchThousandths(float distance) {
    const float v = 1000.0f * distance;
    if (!(v < 2147483647.0f)) return INT32_MAX;
    return int32_t(v);
}

int32_t addSearchCosts(int32_t a, int32_t b) { return int32_t(std::min<int64_t>(int64_t(a) + int64_t(b), INT32_MAX)); }

float searchGroundDistance(PointXZ a, PointXZ b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

PointXZ ground(const Vector3& v) { return {v.x, v.z}; }
Vector3 onGround(PointXZ p) { return {p.x, 0.0f, p.z}; }

void addPoint(Path& path, const Vector3& p) { path.addWaypoint(-1, p.x, p.z, 0.0f); }
void addPoint(Path& path, PointXZ p) { path.addWaypoint(-1, p.x, p.z, 0.0f); }

// The ends of a portal search, snapped onto open zones where they lie off them.
struct MeshEnds {
    Vector3 start, end;
    const NavMeshZone* startZone = nullptr;
    const NavMeshZone* endZone = nullptr;
    bool startSnapped = false, endSnapped = false;
    Vector3 snappedStart, snappedEnd;
    Vector3 searchStart() const { return startSnapped ? snappedStart : start; }
};

enum class Begun { Succeeded, Failed, Search };

// The common start: short routes, snapping, the end inside the start zone
// (`insideTest`), and both ends in one zone.
Begun beginSearch(const NavMesh& mesh, const Vector3& start, const Vector3& end, Path& path, bool insideTest,
                  MeshEnds& ends) {
    ends.start = start;
    ends.end = end;
    const float dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
    if (dx * dx + dy * dy + dz * dz < 1.0f) {
        addPoint(path, start);
        addPoint(path, end);
        return Begun::Succeeded;
    }
    ends.startZone = mesh.findZone(start);
    ends.endZone = mesh.findZone(end);
    if (!ends.startZone || ends.startZone->blocked) {
        ends.startZone = mesh.findNearestPoint(ends.snappedStart, nullptr, -1, start);
        ends.startSnapped = true;
    } else if (insideTest && ends.startZone->holdsEnd(end.x, end.z)) {
        addPoint(path, start);
        addPoint(path, end);
        return Begun::Succeeded;
    }
    if (!ends.endZone || ends.endZone->blocked) {
        ends.endZone = mesh.findNearestPoint(ends.snappedEnd, nullptr, -1, end);
        ends.endSnapped = true;
    }
    if (!ends.startZone || !ends.endZone) {
        addPoint(path, start);
        return Begun::Failed;
    }
    if (ends.startZone == ends.endZone) {
        addPoint(path, start);
        if (ends.startSnapped) addPoint(path, ends.snappedStart);
        if (ends.endSnapped) addPoint(path, ends.snappedEnd);
        addPoint(path, end);
        return Begun::Succeeded;
    }
    return Begun::Search;
}

bool clear(const NavMesh& mesh, const SearchNode* from, PointXZ point, PointXZ target) {
    return mesh.traceLine(nullptr, static_cast<const NavMeshZone*>(from->place), onGround(point), onGround(target));
}

// Line-of-sight pulling along the chain from the start node to the goal.
void pullWaypoints(const NavMesh& mesh, const MeshEnds& ends, SearchNode* startNode, SearchNode* goal, Path& path) {
    goal->child = nullptr;
    for (SearchNode* n = goal; n->parent; n = n->parent) n->parent->child = n;
    addPoint(path, ends.start);
    if (ends.startSnapped) addPoint(path, ends.snappedStart);
    const PointXZ target = ground(ends.endSnapped ? ends.snappedEnd : ends.end);
    SearchNode* current = startNode;
    PointXZ point = ground(ends.searchStart());
    for (;;) {
        // At the goal only the end is left: straight on to it, in sight or
        // not (after a budget stop it is not).
        if (current == goal || clear(mesh, current, point, target)) {
            if (ends.endSnapped) addPoint(path, ends.snappedEnd);
            addPoint(path, ends.end);
            return;
        }
        SearchNode* chosen = nullptr;
        for (SearchNode* n = goal; n != current; n = n->parent) {
            if (clear(mesh, current, point, n->position)) {
                chosen = n;
                break;
            }
        }
        if (!chosen) chosen = current->child;
        addPoint(path, chosen->position);
        current = chosen;
        point = chosen->position;
    }
}

// A* over the points of each portal (three per portal, or its samples).
// `pointsOf(portal, visit)` calls visit(point, slot) for each point.
template <class PointsOf, class MostNew>
bool portalSearch(const NavMesh& mesh, const MeshEnds& ends, uint64_t slotSpace, uint64_t startSlot, PointsOf pointsOf,
                  MostNew mostNew, Path& path, bool& incomplete) {
    SearchScope scope(slotSpace);
    SearchNodePool& pool = scope.pool();
    const PointXZ end = ground(ends.end);
    SearchNode* startNode = pool.create(startSlot);
    startNode->place = ends.startZone;
    startNode->position = ground(ends.searchStart());
    startNode->g = 0;
    startNode->h = startNode->f = searchThousandths(std::sqrt((ends.end.x - ends.start.x) * (ends.end.x - ends.start.x) +
                                                        (ends.end.y - ends.start.y) * (ends.end.y - ends.start.y) +
                                                        (ends.end.z - ends.start.z) * (ends.end.z - ends.start.z)));
    pool.open(startNode, SearchNodePool::key(startNode->f, 0));

    SearchNode* goal = nullptr;
    int64_t expansion = 0;
    while (SearchNode* node = pool.pop()) {
        node->state = SearchNode::kClosed;
        const NavMeshZone* zone = static_cast<const NavMeshZone*>(node->place);
        if (zone == ends.endZone) {
            goal = node;
            break;
        }
        if (pool.overBudget(mostNew(*zone))) {
            goal = node;
            incomplete = true;
            break;
        }
        ++expansion;
        int32_t gathered = 0;
        for (const NavMeshPortal* portal : zone->openPortals) {
            const NavMeshZone* neighbour = portal->otherZone(zone);
            pointsOf(*portal, [&](PointXZ p, uint64_t slot) {
                const int32_t g = addSearchCosts(node->g, searchThousandths(searchGroundDistance(node->position, p)));
                SearchNode* next = pool.find(slot);
                if (!next) {
                    next = pool.create(slot);
                    next->parent = node;
                    next->place = neighbour;
                    next->position = p;
                    next->g = g;
                    next->h = searchThousandths(searchGroundDistance(p, end));
                    next->f = addSearchCosts(g, next->h);
                    pool.open(next, SearchNodePool::key(next->f, SearchNodePool::gatherOrder(expansion, gathered++)));
                } else if (next->state != SearchNode::kClosed && g < next->g) {
                    next->g = g;
                    next->f = addSearchCosts(g, next->h);
                    next->parent = node;
                    pool.open(next, SearchNodePool::key(next->f, SearchNodePool::gatherOrder(expansion, gathered++)));
                }
            });
        }
    }
    if (!goal) {
        addPoint(path, ends.start);
        return false;
    }
    pullWaypoints(mesh, ends, startNode, goal, path);
    return true;
}

}  // namespace

bool Path::findOnMesh(const NavMesh& mesh, const Vector3& start, const Vector3& end, Path& path) {
    MeshEnds ends;
    const Begun begun = beginSearch(mesh, start, end, path, true, ends);
    if (begun != Begun::Search) return begun == Begun::Succeeded;
    const uint64_t count = uint64_t(mesh.portalCount());
    bool incomplete = false;
    const bool found = portalSearch(
        mesh, ends, 3 * count + 1, 3 * count,
        [count](const NavMeshPortal& portal, auto visit) {
            visit(portal.a, uint64_t(portal.id));
            visit(portal.b, uint64_t(portal.id) + count);
            visit(portal.midpoint, uint64_t(portal.id) + 2 * count);
        },
        [](const NavMeshZone& zone) { return int32_t(std::min<size_t>(3 * zone.openPortals.size(), INT32_MAX)); }, path,
        incomplete);
    path.incomplete_ = path.incomplete_ || incomplete;
    return found;
}

bool Path::findOnMeshSampled(const NavMesh& mesh, const Vector3& start, const Vector3& end, Path& path) {
    MeshEnds ends;
    const Begun begun = beginSearch(mesh, start, end, path, true, ends);
    if (begun != Begun::Search) return begun == Begun::Succeeded;
    const uint64_t total = uint64_t(std::max(mesh.totalPortalSamples(), 0));
    bool incomplete = false;
    const bool found = portalSearch(
        mesh, ends, total + 1, total,
        [](const NavMeshPortal& portal, auto visit) {
            const int32_t n = std::max<int32_t>(portal.sampleCount, 2);
            const float step = 1.0f / float(n - 1);
            float t = 0.0f;
            for (int32_t k = 0; k < n; ++k, t += step) {
                const float f = std::min(t, 1.0f);
                visit(PointXZ{portal.a.x + (portal.b.x - portal.a.x) * f, portal.a.z + (portal.b.z - portal.a.z) * f},
                      uint64_t(int64_t(portal.firstSample) + k));
            }
        },
        [](const NavMeshZone& zone) {
            int64_t samples = 0;
            for (const NavMeshPortal* portal : zone.openPortals) samples += std::max<int32_t>(portal->sampleCount, 2);
            return int32_t(std::min<int64_t>(samples, INT32_MAX));
        },
        path, incomplete);
    path.incomplete_ = path.incomplete_ || incomplete;
    return found;
}

bool Path::findOnMeshMidpoints(const NavMesh& mesh, const Vector3& start, const Vector3& end, Path& path) {
    MeshEnds ends;
    const Begun begun = beginSearch(mesh, start, end, path, false, ends);
    if (begun != Begun::Search) return begun == Begun::Succeeded;
    const uint64_t count = uint64_t(mesh.portalCount());
    SearchScope scope(count + 1);
    SearchNodePool& pool = scope.pool();
    const PointXZ endPoint = ground(end);
    // Among equal costs the node opened (or improved) last pops first.
    uint64_t opened = 0;
    auto open = [&](SearchNode* node) { pool.open(node, SearchNodePool::key(node->f, SearchNodePool::latestFirst(++opened))); };
    SearchNode* startNode = pool.create(count);
    startNode->place = ends.startZone;
    startNode->position = ground(ends.searchStart());
    startNode->g = 0;
    const float dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
    startNode->h = startNode->f = searchThousandths(std::sqrt(dx * dx + dy * dy + dz * dz));
    open(startNode);

    SearchNode* goal = nullptr;
    while (SearchNode* node = pool.pop()) {
        node->state = SearchNode::kClosed;
        const NavMeshZone* zone = static_cast<const NavMeshZone*>(node->place);
        if (zone == ends.endZone) {
            goal = node;
            break;
        }
        if (pool.overBudget(int32_t(std::min<size_t>(zone->openPortals.size(), INT32_MAX)))) {
            goal = node;
            path.incomplete_ = true;
            break;
        }
        for (const NavMeshPortal* portal : zone->openPortals) {
            const uint64_t slot = uint64_t(portal->id);
            const int32_t g = addSearchCosts(node->g, searchThousandths(searchGroundDistance(node->position, portal->midpoint)));
            SearchNode* next = pool.find(slot);
            // A new node is opened at once, however far: a starting cost
            // ("not reached yet") below what far routes cost would shut them out.
            const bool fresh = !next;
            if (fresh) {
                next = pool.create(slot);
                next->place = portal->otherZone(zone);
                next->position = portal->midpoint;
                next->h = searchThousandths(searchGroundDistance(portal->midpoint, endPoint));
            } else if (next->state == SearchNode::kClosed) {
                continue;
            }
            if (fresh || g < next->g) {
                next->g = g;
                next->f = addSearchCosts(g, next->h);
                next->parent = node;
                open(next);
            }
        }
    }
    if (!goal) {
        addPoint(path, start);
        return false;
    }

    // The waypoints backward from the end: a node's point is kept where the
    // way on to its parent is not clear from the last point kept.
    std::vector<PointXZ>& backward = pool.scratchPoints();
    backward.clear();
    backward.push_back(endPoint);
    if (ends.endSnapped) backward.push_back(ground(ends.snappedEnd));
    PointXZ point = backward.back();
    const NavMeshZone* zone = ends.endZone;
    for (SearchNode* n = goal; n->parent; n = n->parent) {
        const SearchNode* parent = n->parent;
        if (!mesh.traceLine(nullptr, zone, onGround(point), onGround(parent->position))) {
            backward.push_back(n->position);
            point = n->position;
            zone = static_cast<const NavMeshZone*>(n->place);
        }
        if (parent->place == ends.startZone) break;
    }
    if (ends.startSnapped) backward.push_back(ground(ends.snappedStart));
    backward.push_back(ground(start));
    for (size_t i = backward.size(); i-- > 0;) addPoint(path, backward[i]);
    return true;
}

}  // namespace keld
