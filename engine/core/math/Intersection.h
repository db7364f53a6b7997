#pragma once
// Intersection tests of lines and rays with spheres, boxes and parallelograms,
// 2D convex polygon overlap, and triangle adjacency of index lists.

#include <cstdint>

#include "engine/core/math/MathTypes.h"

namespace keld {

// Whether the line through start along direction meets the sphere (points
// behind the start count; the direction need not be normalised). A zero
// direction meets the sphere only when the start lies in it.
bool lineMeetsSphere(float startX, float startY, float startZ, float dirX, float dirY, float dirZ,
                     float centreX, float centreY, float centreZ, float radius);

// Tests the ray start + s * direction (s >= 0) against the faces of the box,
// axis by axis. With neither output it returns true at the first face hit.
// Otherwise it keeps the smallest s over the faces hit and writes it to
// distanceOut (when given) and the point to hitPointOut. A miss writes nothing.
bool rayIntersectsBox(float* distanceOut, float hitPointOut[3], float minX, float minY, float minZ,
                      float maxX, float maxY, float maxZ, float startX, float startY, float startZ,
                      float dirX, float dirY, float dirZ);

// Moller-Trumbore against the parallelogram corner + u * edgeA + v * edgeB with
// u and v in [0, 1]. A determinant within 1e-5 of 0 and hits at a distance not
// above 1e-5 are misses. distanceOut gets the ray parameter, or -1 on a miss.
bool rayIntersectsParallelogram(float* distanceOut, const Vector3& corner, const Vector3& edgeA,
                                const Vector3& edgeB, const Vector3& start, const Vector3& direction);

// A convex 2D polygon of up to 8 points with a normal of each edge (edge i
// runs from point i to point i + 1; the normal is the edge turned a quarter,
// not scaled to length 1, which the separating-edge test does not need).
struct ConvexPolygon {
    static constexpr int kMaxPoints = 8;
    int count = 0;
    Vector2 points[kMaxPoints];
    Vector2 normals[kMaxPoints];
};

void setQuadPolygon(ConvexPolygon& out, const Vector2& p0, const Vector2& p1, const Vector2& p2,
                    const Vector2& p3);

// Separating-edge test: false when an edge normal of either polygon separates
// them; touching polygons overlap. Empty polygons never overlap.
bool convexPolygonsOverlap(const ConvexPolygon& a, const ConvexPolygon& b);

// Whether the point lies inside the quad around the segment widened by
// halfWidth on both sides (edges included; no caps beyond the ends). A segment
// of zero length encloses nothing.
bool pointNearSegment(float px, float pz, float startX, float startZ, float endX, float endZ,
                      float halfWidth);

// For each edge k (vertex k to vertex k + 1 mod 3) of each triangle of a
// 16-bit index list, writes into adjacency[triangle * 3 + k] the lowest index
// of another triangle that shares that edge (either winding), or -1.
void buildTriangleAdjacency(const uint16_t* indices, int triangleCount, int32_t* adjacency);

// Two-sided Moller-Trumbore test of the ray start + t * direction against one
// triangle (corner c0, edges e1 and e2): its t, or -1 when the ray misses it
// or runs parallel to it (|det| <= 1e-4). A hit needs 0 <= u <= 1, v >= 0,
// u + v <= 1 and t > 1e-4.
inline float rayTriangleDistance(const float start[3], const float d[3], const float c0[3], const float e1[3],
                                 const float e2[3]) {
    const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (!(det > 0.0001f || det < -0.0001f)) return -1.0f;
    const float t0[3] = {start[0] - c0[0], start[1] - c0[1], start[2] - c0[2]};
    const float u = (t0[0] * p[0] + t0[1] * p[1] + t0[2] * p[2]) / det;
    if (u < 0.0f || u > 1.0f) return -1.0f;
    const float q[3] = {t0[1] * e1[2] - t0[2] * e1[1], t0[2] * e1[0] - t0[0] * e1[2], t0[0] * e1[1] - t0[1] * e1[0]};
    const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    if (v < 0.0f || u + v > 1.0f) return -1.0f;
    const float t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
    return t > 0.0001f ? t : -1.0f;
}

// The same test against the triangles of a 16-bit index list whose indices
// lie in [firstIndex, endIndex), positions 3 components apart; a hit needs 0 <= u <= 1, v >= 0, u + v <= 1 and t > 1e-4.
// Without a hit-point output the first hit answers 1 (and its triangle goes
// to triangleOut when given). Otherwise the nearest hit wins: its t (or -1),
// the point start + t * direction ((0, 0, 0) on a miss) and the triangle
// (first index / 3, or -1) are written.
float rayIntersectTriangles(int32_t firstIndex, int32_t endIndex, const uint16_t* indices, const float* positions,
                            float hitOut[3], int32_t* triangleOut, const float start[3], const float direction[3]);
// The same over int16 positions, each component taken as a float as stored.
float rayIntersectTrianglesInt16(int32_t firstIndex, int32_t endIndex, const uint16_t* indices,
                                 const int16_t* positions, float hitOut[3], int32_t* triangleOut,
                                 const float start[3], const float direction[3]);

}  // namespace keld
