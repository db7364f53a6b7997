#include "engine/scene/BoundingBox3D.h"

#include <type_traits>

#include "engine/core/math/Matrix.h"

namespace keld {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "corners are handed to transformPoints as floats");
static_assert(std::is_trivially_copyable_v<BoundingBox3D>);

namespace {

// Edge pairs (from, to) of each face's two spanning edges: normal k is
// (c[a] - c[r]) x (c[b] - c[r]) with r the face's reference corner.
constexpr int kFaceEdges[6][2] = {{1, 2}, {4, 1}, {2, 4}, {6, 3}, {5, 6}, {3, 5}};

// Every corner of `box` lies on the outer side of the plane through
// `reference` with normal `normal` (distance 0 counts as outside).
bool allOutside(const BoundingBox3D& box, const Vector3& reference, const Vector3& normal) {
    for (const Vector3& corner : box.corners) {
        if ((corner - reference).dot(normal) < 0.0f) return false;
    }
    return true;
}

}  // namespace

void BoundingBox3D::setAxisAligned(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    for (int i = 0; i < 8; ++i) {
        corners[i] = {(i & 2) ? maxX : minX, (i & 1) ? maxY : minY, (i & 4) ? maxZ : minZ};
    }
    normals[0] = {0.0f, 0.0f, -1.0f};
    normals[1] = {-1.0f, 0.0f, 0.0f};
    normals[2] = {0.0f, -1.0f, 0.0f};
    normals[3] = {1.0f, 0.0f, 0.0f};
    normals[4] = {0.0f, 0.0f, 1.0f};
    normals[5] = {0.0f, 1.0f, 0.0f};
}

void BoundingBox3D::updateNormals() {
    for (int k = 0; k < 6; ++k) {
        const Vector3& r = corners[referenceCorner(k)];
        normals[k] = (corners[kFaceEdges[k][0]] - r).cross(corners[kFaceEdges[k][1]] - r);
    }
}

void BoundingBox3D::transform(const float matrix[16]) {
    float moved[8 * 3];
    transformPoints(moved, &corners[0].x, matrix, 8);
    for (int i = 0; i < 8; ++i) corners[i] = {moved[i * 3], moved[i * 3 + 1], moved[i * 3 + 2]};
    updateNormals();
}

bool BoundingBox3D::isSeparatedBy(const BoundingBox3D& other) const {
    for (int k = 0; k < 6; ++k) {
        if (allOutside(other, corners[referenceCorner(k)], normals[k])) return true;
    }
    return false;
}

bool BoundingBox3D::overlaps(const BoundingBox3D& other) const {
    if (isSeparatedBy(other)) return false;
    return !other.isSeparatedBy(*this);
}

}  // namespace keld
