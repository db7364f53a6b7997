#pragma once
// A convex box as eight corners with six outward face normals: axis-aligned
// boxes, boxes moved by a matrix, and the camera's view volume all use it.
// The tests only look for a separating face plane (no edge-edge axes), so
// some disjoint rotated boxes still count as overlapping.
//
// Corner i is high on x when bit 1 of i is set, on y with bit 0, on z with
// bit 2. Faces 0-2 (low z, low x, low y) pass through corner 0, faces 3-5
// (high x, high z, high y) through corner 7. In a view volume corners 0-3 lie
// on the far plane and 4-7 on the near plane, so face 0 is the far plane and
// face 4 the near plane.
//
// A plain record: copies are byte copies.

#include "engine/core/math/MathTypes.h"

namespace keld {

struct BoundingBox3D {
    Vector3 corners[8];
    Vector3 normals[6];  // not normalised once derived from corners

    // Writes the corners in order and the six unit normals; no cross products.
    void setAxisAligned(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    // Recomputes the normals from the corners.
    void updateNormals();
    // Moves every corner through the column-major matrix (w = 1), then
    // recomputes the normals.
    void transform(const float matrix[16]);
    // True when one of this box's faces has every corner of `other` on its
    // outer side; a corner on the plane counts as outside, so touching boxes
    // are separated.
    bool isSeparatedBy(const BoundingBox3D& other) const;
    // False when either box separates the other.
    bool overlaps(const BoundingBox3D& other) const;

    // The corner a face's plane passes through.
    static constexpr int referenceCorner(int face) { return face < 3 ? 0 : 7; }
};

}  // namespace keld
