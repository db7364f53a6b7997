// A zone's geometry, its walls and its point tests.
#include <cmath>
#include <cstddef>

#include "engine/navigation/NavMeshRecords.h"

namespace keld {

namespace {

// A stop on an edge while it is cut into walls: a portal end, or the edge's
// own end (no portal), ordered by squared distance from the edge's start.
struct WallStop {
    PointXZ point;
    float key;
    const NavMeshPortal* portal;
};

float pointDistanceSquared(PointXZ a, PointXZ b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Inserts before the first stop whose key is not smaller.
void insertStop(std::vector<WallStop>& stops, const WallStop& stop) {
    size_t at = 0;
    while (at < stops.size() && stops[at].key < stop.key) ++at;
    stops.insert(stops.begin() + std::ptrdiff_t(at), stop);
}

}  // namespace

void NavMeshZone::finalize() {
    const size_t count = points.size();
    centroid = {};
    radius = 0.0f;
    area = 0.0f;
    triangleAreas.clear();
    normals.clear();
    if (count == 0) return;

    double sumX = 0.0, sumZ = 0.0;
    for (const PointXZ& p : points) {
        sumX += p.x;
        sumZ += p.z;
    }
    centroid = {float(sumX / double(count)), float(sumZ / double(count))};

    float farthest = 0.0f;
    for (const PointXZ& p : points) {
        const float d = pointDistanceSquared(p, centroid);
        if (d > farthest) farthest = d;
    }
    radius = std::sqrt(farthest);

    if (count >= 3) triangleAreas.reserve(count - 2);
    for (size_t i = 0; i + 2 < count; ++i) {
        const PointXZ& p0 = points[0];
        const PointXZ& p1 = points[i + 1];
        const PointXZ& p2 = points[i + 2];
        const float twice = p0.x * (p1.z - p2.z) + p1.x * (p2.z - p0.z) + p2.x * (p0.z - p1.z);
        const float triangle = std::fabs(twice) / 2.0f;
        triangleAreas.push_back(triangle);
        area += triangle;
    }

    normals.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const PointXZ& p = points[i];
        const PointXZ& q = points[(i + 1) % count];
        PointXZ n{q.z - p.z, -(q.x - p.x)};
        float length = std::sqrt(n.x * n.x + n.z * n.z);
        if (length == 0.0f) length = 1.0f;
        n.x /= length;
        n.z /= length;
        if (n.x * (centroid.x - p.x) + n.z * (centroid.z - p.z) < 0.0f) n = {-n.x, -n.z};
        normals.push_back(n);
    }
}

void NavMeshZone::computeWalls() {
    walls.clear();
    const size_t count = points.size();
    std::vector<WallStop> stops;
    std::vector<const NavMeshPortal*> open;  // portals the walk is inside of
    for (size_t i = 0; i < count; ++i) {
        const PointXZ& p = points[i];
        const PointXZ& q = points[(i + 1) % count];
        const std::vector<NavMeshPortal*>& onEdge = edgePortals[i];
        if (onEdge.empty()) {
            walls.push_back({p, q});
            continue;
        }
        stops.clear();
        for (const NavMeshPortal* portal : onEdge) {
            insertStop(stops, {portal->a, pointDistanceSquared(portal->a, p), portal});
            insertStop(stops, {portal->b, pointDistanceSquared(portal->b, p), portal});
        }
        stops.push_back({q, pointDistanceSquared(q, p), nullptr});

        open.clear();
        PointXZ cursor = p;
        for (const WallStop& stop : stops) {
            if (open.empty() && pointDistanceSquared(stop.point, cursor) > 0.001f * 0.001f) walls.push_back({cursor, stop.point});
            cursor = stop.point;
            if (!stop.portal) continue;
            size_t at = 0;
            while (at < open.size() && open[at] != stop.portal) ++at;
            if (at < open.size())
                open.erase(open.begin() + std::ptrdiff_t(at));
            else
                open.push_back(stop.portal);
        }
    }
    wallNodes.assign(walls.size(), NavMeshWallNodes{});
}

std::vector<NavMeshPortal*> NavMeshZone::getEdges() const {
    std::vector<NavMeshPortal*> edges;
    edges.reserve(openPortals.size() + closedPortals.size());
    edges.insert(edges.end(), openPortals.begin(), openPortals.end());
    edges.insert(edges.end(), closedPortals.begin(), closedPortals.end());
    return edges;
}

bool NavMeshZone::holdsEnd(float x, float z) const {
    const size_t count = normals.size();
    for (size_t i = 0; i < count; ++i) {
        const PointXZ& n = normals[i];
        const float gx = x - points[i].x, gz = z - points[i].z;
        const float s = n.x * gx + n.z * gz;
        if (s * std::fabs(s) < -1.0e-8f * (gx * gx + gz * gz)) return false;
    }
    return true;
}

}  // namespace keld
