#include "engine/scene/CameraFrustum.h"

#include <type_traits>

#include "engine/core/math/Matrix.h"

namespace keld {

static_assert(std::is_trivially_copyable_v<CameraFrustum>);

namespace {

// The face table's axis-aligned normals, in face order.
constexpr Vector3 kAxisDirections[6] = {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};

bool allOutside(const Vector3* points, const Vector3& reference, const Vector3& normal) {
    for (int j = 0; j < 8; ++j) {
        if ((points[j] - reference).dot(normal) < 0.0f) return false;
    }
    return true;
}

}  // namespace

void CameraFrustum::updateCornerTables() {
    for (int k = 0; k < 6; ++k) {
        const Vector3& reference = box.corners[BoundingBox3D::referenceCorner(k)];
        const Vector3& normal = box.normals[k];
        int nearest = 0;
        int farthest = 0;
        float nearestDistance = 0.0f;
        float farthestDistance = 0.0f;
        for (int i = 0; i < 8; ++i) {
            // Unit cube corners in box corner order.
            const Vector3 u{float((i >> 1) & 1), float(i & 1), float((i >> 2) & 1)};
            const float distance = (u - reference).dot(normal);
            if (i == 0 || distance < nearestDistance) {
                nearest = i;
                nearestDistance = distance;
            }
            if (i == 0 || distance > farthestDistance) {
                farthest = i;
                farthestDistance = distance;
            }
        }
        const auto select = [](int32_t (&triple)[3], int corner) {
            triple[0] = 3 * ((corner >> 1) & 1) + kMinX;
            triple[1] = 3 * (corner & 1) + kMinY;
            triple[2] = 3 * ((corner >> 2) & 1) + kMinZ;
        };
        select(nearestSelectors[k], nearest);
        select(farthestSelectors[k], farthest);
    }

    for (int j = 0; j < 6; ++j) {
        const float r = j < 3 ? 0.0f : 1.0f;
        const Vector3 reference{r, r, r};
        const Vector3& direction = kAxisDirections[j];
        int nearest = 0;
        int farthest = 0;
        float nearestDistance = (box.corners[0] - reference).dot(direction);
        float farthestDistance = nearestDistance;
        for (int i = 1; i < 8; ++i) {
            const float distance = (box.corners[i] - reference).dot(direction);
            if (distance < nearestDistance) {
                nearest = i;
                nearestDistance = distance;
            }
            if (distance > farthestDistance) {
                farthest = i;
                farthestDistance = distance;
            }
        }
        axisExtremes[j][0] = nearest;
        axisExtremes[j][1] = farthest;
    }
}

bool CameraFrustum::intersectsBox(const float matrix[16], float minX, float minY, float minZ, float maxX,
                                  float maxY, float maxZ) const {
    float local[8 * 3];
    for (int i = 0; i < 8; ++i) {
        local[i * 3] = (i & 2) ? maxX : minX;
        local[i * 3 + 1] = (i & 1) ? maxY : minY;
        local[i * 3 + 2] = (i & 4) ? maxZ : minZ;
    }
    Vector3 world[8];
    transformPoints(&world[0].x, local, matrix, 8);

    for (int k = 0; k < 6; ++k) {
        if (allOutside(world, box.corners[BoundingBox3D::referenceCorner(k)], box.normals[k])) return false;
    }

    // The box's own faces: its axes are the matrix's first three columns.
    const Vector3 xAxis{matrix[0], matrix[1], matrix[2]};
    const Vector3 yAxis{matrix[4], matrix[5], matrix[6]};
    const Vector3 zAxis{matrix[8], matrix[9], matrix[10]};
    const Vector3& worldMin = world[0];
    const Vector3& worldMax = world[7];
    const Vector3 zero{};
    const struct {
        const Vector3& at;
        Vector3 axis;
    } faces[6] = {{worldMin, zero - zAxis}, {worldMin, zero - xAxis}, {worldMin, zero - yAxis},
                  {worldMax, xAxis},        {worldMax, zAxis},        {worldMax, yAxis}};
    for (const auto& face : faces) {
        if (allOutside(box.corners, face.at, face.axis)) return false;
    }
    return true;
}

}  // namespace keld
