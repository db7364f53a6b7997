#include "engine/core/math/Intersection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace keld {

bool lineMeetsSphere(float startX, float startY, float startZ, float dirX, float dirY, float dirZ,
                     float centreX, float centreY, float centreZ, float radius) {
    const float ox = startX - centreX;
    const float oy = startY - centreY;
    const float oz = startZ - centreZ;
    const float dd = dirX * dirX + dirY * dirY + dirZ * dirZ;
    const float c = ox * ox + oy * oy + oz * oz - radius * radius;
    // With no direction the discriminant is always 0: only the start itself is on the "line".
    if (dd == 0.0f) return c <= 0.0f;
    const float b = 2.0f * (dirX * ox + dirY * oy + dirZ * oz);
    return b * b - 4.0f * dd * c >= 0.0f;
}

bool rayIntersectsBox(float* distanceOut, float hitPointOut[3], float minX, float minY, float minZ,
                      float maxX, float maxY, float maxZ, float startX, float startY, float startZ,
                      float dirX, float dirY, float dirZ) {
    const float lo[3] = {minX, minY, minZ};
    const float hi[3] = {maxX, maxY, maxZ};
    const float start[3] = {startX, startY, startZ};
    const float dir[3] = {dirX, dirY, dirZ};
    const bool wantNearest = distanceOut != nullptr || hitPointOut != nullptr;
    bool hit = false;
    float best = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (dir[axis] == 0.0f) continue;
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (const float plane : {lo[axis], hi[axis]}) {
            const float s = (plane - start[axis]) / dir[axis];
            if (!(s >= 0.0f)) continue;
            const float pu = start[u] + s * dir[u];
            const float pv = start[v] + s * dir[v];
            if (pu < lo[u] || pu > hi[u] || pv < lo[v] || pv > hi[v]) continue;
            if (!wantNearest) return true;
            if (!hit || s < best) best = s;
            hit = true;
        }
    }
    if (!hit) return false;
    if (distanceOut != nullptr) *distanceOut = best;
    if (hitPointOut != nullptr) {
        for (int i = 0; i < 3; ++i) hitPointOut[i] = start[i] + best * dir[i];
    }
    return true;
}

bool rayIntersectsParallelogram(float* distanceOut, const Vector3& corner, const Vector3& edgeA,
                                const Vector3& edgeB, const Vector3& start, const Vector3& direction) {
    constexpr float kEpsilon = 0.00001f;
    if (distanceOut != nullptr) *distanceOut = -1.0f;
    const Vector3 p = direction.cross(edgeB);
    const float det = edgeA.dot(p);
    if (!(std::fabs(det) > kEpsilon)) return false;
    const float inverse = 1.0f / det;
    const Vector3 offset = start - corner;
    const float u = offset.dot(p) * inverse;
    if (u < 0.0f || u > 1.0f) return false;
    const Vector3 q = offset.cross(edgeA);
    const float v = direction.dot(q) * inverse;
    if (v < 0.0f || v > 1.0f) return false;
    const float t = edgeB.dot(q) * inverse;
    if (!(t > kEpsilon)) return false;
    if (distanceOut != nullptr) *distanceOut = t;
    return true;
}

void setQuadPolygon(ConvexPolygon& out, const Vector2& p0, const Vector2& p1, const Vector2& p2,
                    const Vector2& p3) {
    out.count = 4;
    out.points[0] = p0;
    out.points[1] = p1;
    out.points[2] = p2;
    out.points[3] = p3;
    for (int i = 0; i < 4; ++i) {
        const Vector2& a = out.points[i];
        const Vector2& b = out.points[(i + 1) % 4];
        out.normals[i] = {-(b.y - a.y), b.x - a.x};
    }
}

namespace {

void project(const ConvexPolygon& polygon, const Vector2& axis, float& min, float& max) {
    min = max = polygon.points[0].x * axis.x + polygon.points[0].y * axis.y;
    for (int i = 1; i < polygon.count; ++i) {
        const float d = polygon.points[i].x * axis.x + polygon.points[i].y * axis.y;
        min = std::min(min, d);
        max = std::max(max, d);
    }
}

bool separatedByEdgeOf(const ConvexPolygon& owner, const ConvexPolygon& a, const ConvexPolygon& b) {
    for (int i = 0; i < owner.count; ++i) {
        float minA, maxA, minB, maxB;
        project(a, owner.normals[i], minA, maxA);
        project(b, owner.normals[i], minB, maxB);
        if (maxA < minB || maxB < minA) return true;
    }
    return false;
}

int validCount(const ConvexPolygon& p) { return std::clamp(p.count, 0, ConvexPolygon::kMaxPoints); }

}  // namespace

bool convexPolygonsOverlap(const ConvexPolygon& a, const ConvexPolygon& b) {
    ConvexPolygon pa = a;
    ConvexPolygon pb = b;
    pa.count = validCount(a);
    pb.count = validCount(b);
    if (pa.count == 0 || pb.count == 0) return false;
    return !separatedByEdgeOf(pa, pa, pb) && !separatedByEdgeOf(pb, pa, pb);
}

bool pointNearSegment(float px, float pz, float startX, float startZ, float endX, float endZ,
                      float halfWidth) {
    const float dx = endX - startX;
    const float dz = endZ - startZ;
    const float lengthSquared = dx * dx + dz * dz;
    if (!(lengthSquared > 0.0f)) return false;
    const float wx = px - startX;
    const float wz = pz - startZ;
    const float along = wx * dx + wz * dz;
    if (along < 0.0f || along > lengthSquared) return false;
    const float across = dx * wz - dz * wx;
    return std::fabs(across) <= halfWidth * std::sqrt(lengthSquared);
}

void buildTriangleAdjacency(const uint16_t* indices, int triangleCount, int32_t* adjacency) {
    if (triangleCount <= 0) return;
    struct Edge {
        uint32_t key;  // low vertex << 16 | high vertex
        int32_t triangle;
        int32_t slot;  // triangle * 3 + edge
    };
    std::vector<Edge> edges;
    edges.reserve(static_cast<size_t>(triangleCount) * 3);
    for (int t = 0; t < triangleCount; ++t) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = indices[t * 3 + k];
            const uint32_t b = indices[t * 3 + (k + 1) % 3];
            edges.push_back({std::min(a, b) << 16 | std::max(a, b), t, t * 3 + k});
            adjacency[t * 3 + k] = -1;
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        return x.key != y.key ? x.key < y.key : x.slot < y.slot;
    });
    for (size_t first = 0; first < edges.size();) {
        size_t end = first + 1;
        while (end < edges.size() && edges[end].key == edges[first].key) ++end;
        // Within a group triangles are in increasing order: the lowest other one is
        // the group's first triangle, or the first that differs from it.
        const int32_t lowest = edges[first].triangle;
        int32_t second = -1;
        for (size_t i = first + 1; i < end; ++i) {
            if (edges[i].triangle != lowest) {
                second = edges[i].triangle;
                break;
            }
        }
        for (size_t i = first; i < end; ++i) {
            adjacency[edges[i].slot] = edges[i].triangle == lowest ? second : lowest;
        }
        first = end;
    }
}

namespace {

template <class P>
float rayIntersectTrianglesOf(int32_t firstIndex, int32_t endIndex, const uint16_t* indices, const P* positions,
                              float hitOut[3], int32_t* triangleOut, const float start[3], const float d[3]) {
    float nearest = 3.4028235e38f;
    int32_t nearestTriangle = -1;
    for (int32_t i = std::max(firstIndex, 0); i + 2 < endIndex; i += 3) {
        const P* a = positions + size_t(indices[i]) * 3;
        const P* b = positions + size_t(indices[i + 1]) * 3;
        const P* c = positions + size_t(indices[i + 2]) * 3;
        const float c0[3] = {float(a[0]), float(a[1]), float(a[2])};
        const float e1[3] = {float(b[0]) - c0[0], float(b[1]) - c0[1], float(b[2]) - c0[2]};
        const float e2[3] = {float(c[0]) - c0[0], float(c[1]) - c0[1], float(c[2]) - c0[2]};
        const float t = rayTriangleDistance(start, d, c0, e1, e2);
        if (t < 0.0f) continue;
        if (!hitOut) {
            if (triangleOut) *triangleOut = i / 3;
            return 1.0f;
        }
        if (t < nearest) {
            nearest = t;
            nearestTriangle = i / 3;
        }
    }
    if (triangleOut) *triangleOut = nearestTriangle;
    if (nearestTriangle < 0) {
        if (hitOut) hitOut[0] = hitOut[1] = hitOut[2] = 0.0f;
        return -1.0f;
    }
    for (int k = 0; k < 3; ++k) hitOut[k] = start[k] + d[k] * nearest;
    return nearest;
}

}  // namespace

float rayIntersectTriangles(int32_t firstIndex, int32_t endIndex, const uint16_t* indices, const float* positions,
                            float hitOut[3], int32_t* triangleOut, const float start[3], const float direction[3]) {
    return rayIntersectTrianglesOf(firstIndex, endIndex, indices, positions, hitOut, triangleOut, start, direction);
}

float rayIntersectTrianglesInt16(int32_t firstIndex, int32_t endIndex, const uint16_t* indices,
                                 const int16_t* positions, float hitOut[3], int32_t* triangleOut,
                                 const float start[3], const float direction[3]) {
    return rayIntersectTrianglesOf(firstIndex, endIndex, indices, positions, hitOut, triangleOut, start, direction);
}

}  // namespace keld
