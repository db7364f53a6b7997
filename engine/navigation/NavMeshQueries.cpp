// The point and line queries of a built navigation mesh.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "engine/core/math/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/WayPointGraph.h"

namespace keld {

namespace {

bool onLayer(const NavMeshZone& zone, int32_t layer) { return ((zone.layerMask >> (layer & 31)) & 1u) != 0; }

// Corner k of the zone's outline moved the margin inwards: where inset edge k
// meets inset edge k + 1. False when the two are parallel or meet outside
// their stretches (the zone is too narrow for the margin).
bool insetCorner(const NavMeshZone& zone, size_t k, float margin, PointXZ& corner) {
    const size_t count = zone.points.size();
    auto insetEdge = [&](size_t i, PointXZ& start, PointXZ& end) {
        PointXZ n = zone.normals[i];
        float length = std::sqrt(n.x * n.x + n.z * n.z);
        if (length == 0.0f) length = 1.0f;
        n.x /= length;
        n.z /= length;
        const PointXZ& p = zone.points[i];
        const PointXZ& q = zone.points[(i + 1) % count];
        start = {p.x + n.x * margin, p.z + n.z * margin};
        end = {q.x + n.x * margin, q.z + n.z * margin};
    };
    PointXZ s1, end1, s2, end2;
    insetEdge(k, s1, end1);
    insetEdge((k + 1) % count, s2, end2);
    const PointXZ e1{end1.x - s1.x, end1.z - s1.z};
    const PointXZ e2{end2.x - s2.x, end2.z - s2.z};
    const float d = e1.z * e2.x - e1.x * e2.z;
    if (!(std::fabs(d) >= 1.0e-4f)) return false;
    const PointXZ w{end2.x - end1.x, end2.z - end1.z};
    const float v = (e1.z * w.x - e1.x * w.z) / d;
    const float u = (e2.z * w.x - e2.x * w.z) / d;
    if (!(v <= 1.0005f && v >= -0.0005f && u <= 1.0005f && u >= -0.0005f)) return false;
    corner = {s2.x + e2.x * (1.0f - v), s2.z + e2.z * (1.0f - v)};
    return true;
}

}  // namespace

const NavMeshZone* NavMesh::findZone(const Vector3& point) const {
    const float x = point.x, z = point.z;
    if (quadCells_.empty()) {
        for (int32_t i = 0; i < zoneCount(); ++i)
            if (zoneHolds(i, x, z)) return &zones_[size_t(i)];
        return nullptr;
    }
    // A node that was split holds more than five zones, the root aside:
    // without zones the mesh has nothing to find.
    const QuadCell* cell = &quadCells_.front();
    if (cell->zoneCount == 0) return nullptr;
    const QuadCell* parent = cell;
    // Without branches on the point's side: the walk's turns are as good as
    // random across movers.
    while (cell->firstChild >= 0) {
        const int32_t side = int32_t(x > cell->middle.x) + 2 * int32_t(z > cell->middle.z);
        parent = cell;
        cell = &quadCells_[size_t(cell->firstChild + side)];
    }
    if (cell->zoneCount == 0) cell = parent;
    const uint32_t* zone = quadCellZones_.data() + cell->zoneBegin;
    const uint32_t count = cell->zoneCount;
    for (uint32_t i = 0; i < count; ++i)
        if (shapeHolds(shapes_[zone[i]], x, z)) return &zones_[zone[i]];
    return nullptr;
}

NavMeshZone* NavMesh::findZone(const Vector3& point) {
    return const_cast<NavMeshZone*>(std::as_const(*this).findZone(point));
}

const NavMeshZone* NavMesh::findNearestPoint(Vector3& out, int32_t* edgeOut, int32_t layer,
                                             const Vector3& point) const {
    double best = DBL_MAX, root = DBL_MAX;
    const NavMeshZone* found = nullptr;
    PointXZ nearest{0.0f, 0.0f};
    int32_t edge = -1;
    for (const NavMeshZone& zone : zones_) {
        if (zone.blocked) continue;
        if (layer >= 0 && !onLayer(zone, layer)) continue;
        const double cx = double(point.x) - zone.centroid.x, cz = double(point.z) - zone.centroid.z;
        const double radius = zone.radius;
        if (best + 2.0 * root * radius + radius * radius < cx * cx + cz * cz) continue;
        const size_t count = zone.points.size();
        for (size_t i = 0; i < count; ++i) {
            const PointXZ& p = zone.points[i];
            const PointXZ& q = zone.points[(i + 1) % count];
            const float dx = q.x - p.x, dz = q.z - p.z;
            const float length = std::max(1.0e-4f, dx * dx + dz * dz);
            const float t = std::clamp((point.x - p.x) * dx + (point.z - p.z) * dz, 0.0f, length) / length;
            const PointXZ candidate{p.x + t * dx, p.z + t * dz};
            const float ox = candidate.x - point.x, oz = candidate.z - point.z;
            const double distance = double(ox * ox + oz * oz);
            if (distance < best) {
                best = distance;
                root = std::sqrt(std::max(1.0e-6, distance));
                found = &zone;
                nearest = candidate;
                edge = int32_t(i);
            }
        }
    }
    out = {nearest.x, 0.0f, nearest.z};
    if (edgeOut) *edgeOut = edge;
    return found;
}

NavMeshZone* NavMesh::findNearestPoint(Vector3& out, int32_t* edgeOut, int32_t layer, const Vector3& point) {
    return const_cast<NavMeshZone*>(std::as_const(*this).findNearestPoint(out, edgeOut, layer, point));
}

Vector3 NavMesh::insetPoint(const NavMeshZone* zone, const Vector3& point, float margin) const {
    if (!zone || zone->points.empty()) return point;
    const size_t count = zone->points.size();
    const Vector3 centroid{zone->centroid.x, 0.0f, zone->centroid.z};

    bool inside = true;
    for (size_t k = 0; k < count; ++k) {
        PointXZ n = zone->normals[k];
        float length = std::sqrt(n.x * n.x + n.z * n.z);
        if (length == 0.0f) length = 1.0f;
        n.x /= length;
        n.z /= length;
        const float sx = zone->points[k].x + n.x * margin, sz = zone->points[k].z + n.z * margin;
        if ((zone->centroid.x - sx) * n.x + (zone->centroid.z - sz) * n.z < 0.0f) return centroid;
        if (!((point.x - sx) * n.x + (point.z - sz) * n.z >= 0.0f)) inside = false;
    }
    if (inside) return point;

    PointXZ corner;
    for (size_t k = 0; k < count; ++k)
        if (!insetCorner(*zone, k, margin, corner)) return centroid;

    // The nearest point on the polygon of inset corners, sides from corner l
    // to corner l + 1. The corners were all found above, so these calls
    // succeed again.
    float best = FLT_MAX;
    Vector3 result = centroid;
    PointXZ first, from;
    insetCorner(*zone, 0, margin, first);
    from = first;
    for (size_t l = 0; l < count; ++l) {
        PointXZ to = first;
        if (l + 1 < count) insetCorner(*zone, l + 1, margin, to);
        const float sx = to.x - from.x, sz = to.z - from.z;
        const float t = (point.x - from.x) * sx + (point.z - from.z) * sz;
        const float side = sx * sx + sz * sz;
        PointXZ candidate;
        if (t <= 0.0f)
            candidate = from;
        else if (t >= side)
            candidate = to;
        else
            candidate = {from.x + sx * t / side, from.z + sz * t / side};
        const float ox = candidate.x - point.x, oz = candidate.z - point.z;
        const float distance = ox * ox + point.y * point.y + oz * oz;
        if (distance < best) {
            best = distance;
            result = {candidate.x, 0.0f, candidate.z};
        }
        from = to;
    }
    return result;
}

Vector3 NavMesh::clampToWalkable(const Vector3& point, float margin) const {
    Vector3 result = point;
    const NavMeshZone* zone = findZone(point);
    if (!zone || zone->blocked) zone = findNearestPoint(result, nullptr, -1, point);
    if (margin > 0.0f && zone) return insetPoint(zone, result, margin);
    return result;
}

Vector3 NavMesh::getRandomPoint(int32_t layer, bool synchronised) const {
    // Only zones with a fan triangle can hold the point.
    auto qualifies = [layer](const NavMeshZone& zone) {
        return !zone.blocked && onLayer(zone, layer) && !zone.triangleAreas.empty();
    };
    float sum = 0.0f;
    bool any = false;
    for (const NavMeshZone& zone : zones_) {
        if (!qualifies(zone)) continue;
        sum += zone.area;
        any = true;
    }
    if (!any) return {};
    auto draw = [synchronised](float min, float max) {
        return synchronised ? randomFloat(min, max) : localRandomFloat(min, max);
    };

    // A draw that passes every running sum (rounding, areas that are not
    // finite) takes the last candidate.
    const float r = draw(0.0f, sum);
    const NavMeshZone* chosen = nullptr;
    float running = 0.0f;
    for (const NavMeshZone& zone : zones_) {
        if (!qualifies(zone)) continue;
        chosen = &zone;
        running += zone.area;
        if (!(running < r)) break;
    }

    const float r2 = draw(0.0f, chosen->area);
    const size_t triangles = chosen->triangleAreas.size();
    size_t k = 0;
    running = 0.0f;
    for (; k + 1 < triangles; ++k) {
        running += chosen->triangleAreas[k];
        if (!(running < r2)) break;
    }
    const PointXZ p = randomPointInTriangle(synchronised, chosen->points[0], chosen->points[k + 1], chosen->points[k + 2]);
    return {p.x, 0.0f, p.z};
}

bool NavMesh::traceLine(Vector3* out, const NavMeshZone* startZone, const Vector3& from, const Vector3& to) const {
    if (out) *out = to;
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float lengthSquared = dx * dx + dz * dz;
    if (lengthSquared < 0.001f * 0.001f) return true;
    const float length = std::sqrt(lengthSquared);
    const float dirX = dx / length, dirZ = dz / length;

    const NavMeshZone* zone = startZone ? startZone : findZone(from);
    if (!zone || zone->blocked) {
        if (out) *out = from;
        return false;
    }
    if (zone->holdsEnd(to.x, to.z)) return true;

    const float farX = from.x + 1000.0f * dx, farZ = from.z + 1000.0f * dz;
    int64_t budget = 2 * int64_t(zones_.size());

    // Portals the line runs along, and the zones across them that the line
    // could continue in (tried when the line leaves nowhere else).
    const NavMeshPortal* parallel[kTraceListSize];
    const NavMeshZone* candidates[kTraceListSize];
    int32_t parallelCount = 0, candidateCount = 0, candidateNext = 0;
    bool listed = false;

    for (;;) {
        const NavMeshPortal* taken = nullptr;
        bool lastRefused = false;
        for (const NavMeshPortal* portal : zone->openPortals) {
            lastRefused = false;
            const PointXZ& normal = portal->normalIn(zone);
            const float c = normal.x * dirX + normal.z * dirZ;
            if (c > 1.0e-4f) continue;
            if (c > -1.0e-4f) {
                if (parallelCount < kTraceListSize) parallel[parallelCount++] = portal;
                continue;
            }
            // The line leaves over this portal's edge: through the portal
            // unless both ends lie clearly on one side of the line.
            if (std::fabs(dirZ * (portal->b.x - portal->a.x) - dirX * (portal->b.z - portal->a.z)) < 1.0e-4f) {
                lastRefused = true;
                continue;
            }
            const float gax = portal->a.x - from.x, gaz = portal->a.z - from.z;
            const float gbx = portal->b.x - from.x, gbz = portal->b.z - from.z;
            const float ga2 = gax * gax + gaz * gaz, gb2 = gbx * gbx + gbz * gbz;
            if (ga2 < 1.0e-4f || gb2 < 1.0e-4f) {
                taken = portal;
                break;
            }
            const float crossA = gaz * dirX - gax * dirZ, crossB = gbz * dirX - gbx * dirZ;
            const float sideA = std::copysign(crossA * crossA / ga2, crossA);
            const float sideB = std::copysign(crossB * crossB / gb2, crossB);
            if ((sideA > 1.0e-8f && sideB > 1.0e-8f) || (sideA <= -1.0e-8f && sideB <= -1.0e-8f)) {
                lastRefused = true;
                continue;
            }
            taken = portal;
            break;
        }

        if (taken) {
            zone = taken->otherZone(zone);
            const float cx = to.x - zone->centroid.x, cz = to.z - zone->centroid.z;
            if (cx * cx + cz * cz <= zone->radius * zone->radius && zone->holdsEnd(to.x, to.z)) return true;
            if (budget < 2) return false;
            --budget;
            if (zone->openPortals.empty()) break;
            parallelCount = candidateCount = candidateNext = 0;
            listed = false;
            continue;
        }

        if (lastRefused && !listed) {
            listed = true;
            for (int32_t i = 0; i < parallelCount && candidateCount < kTraceListSize; ++i) {
                const NavMeshPortal* portal = parallel[i];
                const float gax = portal->a.x - from.x, gaz = portal->a.z - from.z;
                const float cross = gaz * dirX - gax * dirZ;
                const float dir2 = dirX * dirX + dirZ * dirZ;
                if (cross * cross < 1.0e-8f * dir2 * (gax * gax + gaz * gaz))
                    candidates[candidateCount++] = portal->otherZone(zone);
            }
        }
        if (candidateNext >= candidateCount) break;
        zone = candidates[candidateNext++];
    }

    if (!out) return false;
    // Where the line leaves the zone it ended in.
    const double fx = double(farX) - from.x, fz = double(farZ) - from.z;
    const size_t count = zone->points.size();
    for (size_t k = 0; k < count; ++k) {
        const PointXZ& n = zone->normals[k];
        if (n.x * dx + n.z * dz > 0.0f) continue;
        const PointXZ& p = zone->points[k];
        const PointXZ& q = zone->points[(k + 1) % count];
        const double ex = double(q.x) - p.x, ez = double(q.z) - p.z;
        const double d = ez * fx - ex * fz;
        if (!(std::fabs(d) >= 1.0e-4)) continue;
        const double wx = double(farX) - q.x, wz = double(farZ) - q.z;
        const double s = (ez * wx - ex * wz) / d;
        const double t = (fz * wx - fx * wz) / d;
        if (s >= -0.0005 && s <= 1.0005 && t >= -0.0005 && t <= 1.0005) {
            out->x = float(from.x + fx * (1.0 - s));
            out->z = float(from.z + fz * (1.0 - s));
            return false;
        }
    }
    return true;
}

bool NavMesh::isLineWalkable(const NavMeshZone* startZone, const Vector3& from, const Vector3& to) const {
    if (useWayPointGraph_ && graphLineTest_ && graph_) return graph_->isClearAxis(from.x, from.z, to.x, to.z);
    return traceLine(nullptr, startZone, from, to);
}

}  // namespace keld
