// Eight-corner boxes and the view volume: separation by face planes, the
// frustum against boxes moved by a matrix, and the corner tables.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/BoundingBox3D.h"
#include "engine/scene/CameraFrustum.h"

namespace keld {
namespace {

BoundingBox3D axisAligned(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    BoundingBox3D box;
    box.setAxisAligned(minX, minY, minZ, maxX, maxY, maxZ);
    return box;
}

// A camera at the origin looking down -z: the near plane at z = -1 spans
// ±1, the far plane at z = -10 spans ±10.
CameraFrustum viewVolume() {
    CameraFrustum f;
    const float far = 10.0f, near = 1.0f;
    for (int i = 0; i < 4; ++i) {
        const float sx = (i & 2) ? 1.0f : -1.0f;
        const float sy = (i & 1) ? 1.0f : -1.0f;
        f.box.corners[i] = {sx * far, sy * far, -far};
        f.box.corners[i + 4] = {sx * near, sy * near, -near};
    }
    f.updateNormals();
    f.updateCornerTables();
    return f;
}

// Bit k set when frustum face k has every corner of the box outside.
int separatingFaces(const CameraFrustum& f, const BoundingBox3D& box) {
    int faces = 0;
    for (int k = 0; k < 6; ++k) {
        bool outside = true;
        for (const Vector3& c : box.corners) {
            if ((c - f.box.corners[BoundingBox3D::referenceCorner(k)]).dot(f.box.normals[k]) < 0.0f) outside = false;
        }
        if (outside) faces |= 1 << k;
    }
    return faces;
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Rotation by 45 degrees about z, then a move by (tx, ty, tz).
void rotated45(float out[16], float tx, float ty, float tz) {
    const float c = std::sqrt(0.5f);
    const float m[16] = {c, c, 0, 0, -c, c, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1};
    for (int i = 0; i < 16; ++i) out[i] = m[i];
}

TEST(BoundingBox3D, AxisAlignedCornersFollowTheBitOrderAndNormalsMatchTheCrossProducts) {
    BoundingBox3D box = axisAligned(1, 2, 3, 4, 5, 6);
    const Vector3 expected[8] = {{1, 2, 3}, {1, 5, 3}, {4, 2, 3}, {4, 5, 3},
                                 {1, 2, 6}, {1, 5, 6}, {4, 2, 6}, {4, 5, 6}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(box.corners[i], expected[i]) << "corner " << i;
    const Vector3 units[6] = {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    BoundingBox3D derived = box;
    derived.updateNormals();
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(box.normals[k], units[k]) << "face " << k;
        // Same direction, scaled by the face's area.
        EXPECT_GT(derived.normals[k].dot(units[k]), 0.0f) << "face " << k;
        EXPECT_FLOAT_EQ(derived.normals[k].cross(units[k]).length(), 0.0f) << "face " << k;
    }
}

TEST(BoundingBox3D, TransformMovesCornersAndTurnsNormals) {
    BoundingBox3D box = axisAligned(-1, -1, -1, 1, 1, 1);
    float m[16];
    rotated45(m, 5, 0, 0);
    box.transform(m);
    const float c = std::sqrt(0.5f);
    EXPECT_NEAR(box.corners[2].x, 5.0f + 2 * c, 1e-5f);  // (1, -1, -1) turns onto the x axis
    EXPECT_NEAR(box.corners[2].y, 0.0f, 1e-5f);
    const Vector3 highX = box.normals[3].normalized();
    EXPECT_NEAR(highX.x, c, 1e-5f);
    EXPECT_NEAR(highX.y, c, 1e-5f);
}

TEST(BoundingBox3D, OverlapLooksForASeparatingFaceEitherWay) {
    float turned[16];
    const struct {
        const char* name;
        BoundingBox3D other;
        bool overlaps;
    } rows[] = {
        {"sharing exactly one face", axisAligned(1, 0, 0, 2, 1, 1), false},
        {"sharing one face on the low side", axisAligned(0, 0, -1, 1, 1, 0), false},
        {"overlapping by a sliver", axisAligned(0.999f, 0, 0, 2, 1, 1), true},
        {"apart", axisAligned(3, 3, 3, 4, 4, 4), false},
        {"contained", axisAligned(0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f), true},
        {"containing", axisAligned(-5, -5, -5, 5, 5, 5), true},
        {"turned, its tip inside", [&] {
             rotated45(turned, 1.5f, 0.5f, 0.5f);
             BoundingBox3D b = axisAligned(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
             b.transform(turned);
             return b;
         }(), true},
        {"turned, its tip clear", [&] {
             rotated45(turned, 1.8f, 0.5f, 0.5f);
             BoundingBox3D b = axisAligned(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
             b.transform(turned);
             return b;
         }(), false},
    };
    const BoundingBox3D unit = axisAligned(0, 0, 0, 1, 1, 1);
    for (const auto& row : rows) {
        EXPECT_EQ(unit.overlaps(row.other), row.overlaps) << row.name;
        EXPECT_EQ(row.other.overlaps(unit), row.overlaps) << row.name << " (reversed)";
    }
}

TEST(CameraFrustum, FacesPointOutOfTheViewVolume) {
    const CameraFrustum f = viewVolume();
    EXPECT_LT(f.box.normals[0].z, 0.0f);  // far plane, pointing forward
    EXPECT_GT(f.box.normals[4].z, 0.0f);  // near plane, pointing back at the camera
    EXPECT_LT(f.box.normals[1].x, 0.0f);
    EXPECT_GT(f.box.normals[3].x, 0.0f);
    EXPECT_LT(f.box.normals[2].y, 0.0f);
    EXPECT_GT(f.box.normals[5].y, 0.0f);
}

TEST(CameraFrustum, BoxesAgainstTheViewVolume) {
    const CameraFrustum f = viewVolume();
    const struct {
        const char* name;
        float bounds[6];
        bool intersects;
        int separatingFaces;
    } rows[] = {
        {"beyond the far plane", {-1, -1, -20, 1, 1, -15}, false, 1 << 0},
        {"between camera and near plane, ahead", {-0.1f, -0.1f, -0.8f, 0.1f, 0.1f, -0.2f}, false, 1 << 4},
        {"containing the frustum", {-100, -100, -100, 100, 100, 100}, true, 0},
        {"inside", {-1, -1, -6, 1, 1, -4}, true, 0},
        {"off to the right", {20, -1, -6, 22, 1, -4}, false, 1 << 3},
        {"touching the far plane from behind", {-1, -1, -12, 1, 1, -10}, false, 1 << 0},
    };
    for (const auto& row : rows) {
        const float* b = row.bounds;
        EXPECT_EQ(f.intersectsBox(kIdentity, b[0], b[1], b[2], b[3], b[4], b[5]), row.intersects) << row.name;
        EXPECT_EQ(separatingFaces(f, axisAligned(b[0], b[1], b[2], b[3], b[4], b[5])), row.separatingFaces)
            << row.name;
    }
}

TEST(CameraFrustum, ABoxFaceSeparatesWhatNoFrustumFaceDoes) {
    const CameraFrustum f = viewVolume();
    // A huge thin plate facing (1, 1, 1), beside the frustum's right-top edge:
    // it crosses every frustum face plane, only its own face separates.
    const float s3 = 1.0f / std::sqrt(3.0f), s2 = 1.0f / std::sqrt(2.0f), s6 = 1.0f / std::sqrt(6.0f);
    const auto plate = [&](float distance, float m[16]) {
        const float columns[16] = {s2, -s2, 0, 0, s6, s6, -2 * s6, 0, s3, s3, s3, 0,
                                   distance * s3, distance * s3, distance * s3, 1};
        for (int i = 0; i < 16; ++i) m[i] = columns[i];
    };
    float m[16];
    plate(12.0f * s3, m);  // the frustum reaches (x + y + z) / sqrt 3 = 10 / sqrt 3 at most
    EXPECT_FALSE(f.intersectsBox(m, -1000, -1000, 0, 1000, 1000, 0.1f));
    BoundingBox3D moved = axisAligned(-1000, -1000, 0, 1000, 1000, 0.1f);
    moved.transform(m);
    EXPECT_EQ(separatingFaces(f, moved), 0);
    EXPECT_TRUE(moved.isSeparatedBy(f.box));

    plate(5.0f * s3, m);
    EXPECT_TRUE(f.intersectsBox(m, -1000, -1000, 0, 1000, 1000, 0.1f));
}

TEST(CameraFrustum, CornerTablesPickBoundsBySignAndZeroGivesTheMinBound) {
    const CameraFrustum f = viewVolume();
    const struct {
        int face;
        int nearest[3];
        int farthest[3];
    } rows[] = {
        {0, {0, 1, 5}, {0, 1, 2}},  // normal (0, 0, -): x and y zero
        {4, {0, 1, 2}, {0, 1, 5}},  // (0, 0, +)
        {3, {0, 1, 2}, {3, 1, 5}},  // (+, 0, +)
        {1, {3, 1, 2}, {0, 1, 5}},  // (-, 0, +)
        {2, {0, 4, 2}, {0, 1, 5}},  // (0, -, +)
        {5, {0, 1, 2}, {0, 4, 5}},  // (0, +, +)
    };
    for (const auto& row : rows) {
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(f.nearestSelectors[row.face][a], row.nearest[a]) << "face " << row.face << " axis " << a;
            EXPECT_EQ(f.farthestSelectors[row.face][a], row.farthest[a]) << "face " << row.face << " axis " << a;
        }
    }
    // Along -z the near plane's first corner is nearest and the far plane's
    // first is farthest; along +x the left corners come first.
    const int extremes[6][2] = {{4, 0}, {2, 0}, {1, 0}, {0, 2}, {0, 4}, {0, 1}};
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(f.axisExtremes[j][0], extremes[j][0]) << "direction " << j;
        EXPECT_EQ(f.axisExtremes[j][1], extremes[j][1]) << "direction " << j;
    }
}

TEST(CameraFrustum, CopiesAreWhole) {
    const CameraFrustum f = viewVolume();
    CameraFrustum copy;
    copy = f;
    EXPECT_EQ(copy.intersectsBox(kIdentity, -1, -1, -20, 1, 1, -15), false);
    EXPECT_EQ(copy.axisExtremes[3][1], f.axisExtremes[3][1]);
    EXPECT_EQ(copy.box.normals[0], f.box.normals[0]);
}

}  // namespace
}  // namespace keld
