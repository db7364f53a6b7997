#pragma once
// A camera's view volume: the eight corners (0-3 on the far plane, 4-7 on the
// near plane; left-bottom, left-top, right-bottom, right-top) with their face
// normals, plus corner tables for axis-aligned box culling. The camera writes
// the corners, then calls updateNormals and updateCornerTables; the layers copy
// the whole record for the renderer each frame.
//
// A plain record: copies are byte copies.

#include <cstdint>

#include "engine/scene/BoundingBox3D.h"

namespace keld {

struct CameraFrustum {
    // Box bounds as the selector tables name them.
    enum Bound : int32_t { kMinX = 0, kMinY = 1, kMinZ = 2, kMaxX = 3, kMaxY = 4, kMaxZ = 5 };

    // Per axis direction of the face table (in face order): the index of the
    // frustum corner lying nearest and farthest along it.
    int32_t axisExtremes[6][2] = {};
    // Per frustum face: the box bounds forming the box corner lying furthest
    // inside the face, and the one lying furthest outside.
    int32_t nearestSelectors[6][3] = {};
    int32_t farthestSelectors[6][3] = {};
    BoundingBox3D box;

    void updateNormals() { box.updateNormals(); }
    // Refills axisExtremes and the selector tables from the box.
    void updateCornerTables();

    // False when a frustum face or a face of the box (local bounds moved by the
    // column-major world matrix) separates the two; true otherwise.
    bool intersectsBox(const float matrix[16], float minX, float minY, float minZ, float maxX, float maxY,
                       float maxZ) const;
};

}  // namespace keld
