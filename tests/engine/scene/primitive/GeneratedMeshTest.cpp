// The generated meshes: vertex and triangle counts, spans, cheap updates
// that move vertices without regenerating, counts held within what 16-bit
// indices can name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/primitive/Box.h"
#include "engine/scene/primitive/Cylinder.h"
#include "engine/scene/primitive/Sphere.h"
#include "engine/scene/primitive/Tube.h"
#include "tests/engine/display/RecordTestSupport.h"
#include "tests/support/LogCapture.h"

namespace keld::testing {
namespace {

class GeneratedMeshTest : public DisplayGraphicsTest {
protected:
    static std::vector<float> positionsOf(const Primitive& p) {
        const float* data = p.positionData();
        return std::vector<float>(data, data + p.vertexCount() * 3);
    }
    static Vector3 vertex(const Primitive& p, int i) {
        const float* d = p.positionData() + i * 3;
        return {d[0], d[1], d[2]};
    }
    static Vector2 uvOf(const Primitive& p, int i) {
        const auto* d = reinterpret_cast<const float*>(p.sourceUvs.data) + i * 2;
        return {d[0], d[1]};
    }
    static int32_t largestIndex(const Primitive& p) {
        const auto begin = p.indices.begin(), end = begin + p.triangleCount * 3;
        return begin == end ? -1 : int32_t(*std::max_element(begin, end));
    }
    test::LogCapture quiet;
};

TEST_F(GeneratedMeshTest, BoxSpansFromTheOrigin) {
    Box* box = own(new Box("", Box::kUvSplit, false, 2, 3, 4));
    EXPECT_EQ(box->vertexCount(), 24);
    EXPECT_EQ(box->triangleCount, 12);
    box->refreshBounds();
    EXPECT_EQ(std::vector<float>(box->boundsMin, box->boundsMin + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(box->boundsMax, box->boundsMax + 3), (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(std::vector<float>(box->boundingCenter, box->boundingCenter + 3), (std::vector<float>{1, 1.5f, 2}));
    EXPECT_EQ(largestIndex(*box), 23);
}

TEST_F(GeneratedMeshTest, BoxFacesPointOutwardsAndWindOneWay) {
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        Box* box = own(new Box("", Box::kUvSplit, inverted, 2, 3, 4));
        const Vector3 centre{1.0f, 1.5f, 2.0f};
        const auto* n = reinterpret_cast<const int8_t*>(box->normals.data);
        const float outwards = inverted ? -1.0f : 1.0f;
        for (int v = 0; v < 24; ++v) {
            // The normal is one axis; the vertex lies on that side of the box.
            const Vector3 normal{float(n[v * 3]), float(n[v * 3 + 1]), float(n[v * 3 + 2])};
            const Vector3 offset = vertex(*box, v) - centre;
            const float along = normal.x > 0   ? offset.x
                                : normal.x < -1 ? -offset.x
                                : normal.y > 0  ? offset.y
                                : normal.y < -1 ? -offset.y
                                : normal.z > 0  ? offset.z
                                                : -offset.z;
            EXPECT_GT(along * outwards, 0.0f) << "vertex " << v;
        }
        // Every stored triangle turns the same way seen from outside.
        int clockwise = 0;
        for (int t = 0; t < box->triangleCount; ++t) {
            const uint16_t* tri = &box->indices[size_t(t) * 3];
            const Vector3 a = vertex(*box, tri[0]), b = vertex(*box, tri[1]), c = vertex(*box, tri[2]);
            const Vector3 face = (b - a).cross(c - a);
            const Vector3 mid = (a + b + c) * (1.0f / 3.0f) - centre;
            if (face.dot(mid) < 0.0f) ++clockwise;
        }
        EXPECT_TRUE(clockwise == 0 || clockwise == 12) << clockwise << " of 12 wound against the rest";
    }
}

TEST_F(GeneratedMeshTest, WideningABoxMovesOnlyItsFarSide) {
    Box* box = own(new Box("", Box::kUvSplit, false, 2, 3, 4));
    const std::vector<float> before = positionsOf(*box);
    const std::vector<uint16_t> indices = box->indices;
    box->setSize(5, 3, 4);
    box->updateMesh();
    const std::vector<float> after = positionsOf(*box);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const bool farX = i % 3 == 0 && before[i] == 2.0f;
        EXPECT_EQ(after[i], farX ? 5.0f : before[i]) << "component " << i;
    }
    EXPECT_EQ(box->indices, indices) << "not regenerated";
    box->refreshBounds();
    EXPECT_FLOAT_EQ(box->boundsMax[0], 5.0f);
}

TEST_F(GeneratedMeshTest, BoxTextureLayouts) {
    // Vertex 8 is the high-y face's first corner; vertex 0 the low-z face's.
    const struct {
        const char* name;
        uint8_t mode;
        Vector2 first, highY;
    } rows[] = {
        {"split", Box::kUvSplit, {1, 0}, {0, 1}},
        {"tiled", Box::kUvTiled, {3, 0}, {0, 5}},
        {"quarters", Box::kUvQuarters, {1, 0}, {0, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Box* box = own(new Box("", row.mode, false, 1, 1, 1, 3, 4, 5));
        EXPECT_EQ(uvOf(*box, 0).x, row.first.x);
        EXPECT_EQ(uvOf(*box, 0).y, row.first.y);
        EXPECT_EQ(uvOf(*box, 8).x, row.highY.x);
        EXPECT_EQ(uvOf(*box, 8).y, row.highY.y);
    }
    Box* inverted = own(new Box("", Box::kUvSplit, true, 1, 1, 1));
    const auto* n = reinterpret_cast<const int8_t*>(inverted->normals.data);
    EXPECT_EQ(n[2], 127) << "the low-z face's normal turned inwards";
}

TEST_F(GeneratedMeshTest, SphereCounts) {
    const struct {
        const char* name;
        int32_t segments, rings;
        int32_t vertices, triangles;
    } rows[] = {
        {"8 x 6", 8, 6, 47, 80},
        {"two rings: no bands", 8, 2, 11, 16},
        {"too few segments: made with 3", 2, 6, 22, 30},
        {"one ring: made with 2", 8, 1, 11, 16},
        {"nothing: made with 3 x 2", 0, 0, 6, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Sphere* sphere = own(new Sphere(row.segments, row.rings, 1.0f));
        EXPECT_EQ(sphere->vertexCount(), row.vertices);
        EXPECT_EQ(sphere->triangleCount, row.triangles);
        EXPECT_LT(largestIndex(*sphere), sphere->vertexCount());
        EXPECT_EQ(sphere->segments, row.segments) << "the wanted count is kept";
    }
}

TEST_F(GeneratedMeshTest, SphereUpdates) {
    Sphere* sphere = own(new Sphere(8, 6, 2.0f));
    sphere->segments = 2;
    sphere->updateMesh();
    EXPECT_EQ(sphere->segments, 3);
    EXPECT_EQ(sphere->vertexCount(), 22);

    // A radius change scales the positions; nothing is generated again.
    const std::vector<float> before = positionsOf(*sphere);
    const int32_t generations = sphere->generationCount();
    sphere->radius = 3.0f;
    sphere->updateMesh();
    EXPECT_EQ(sphere->generationCount(), generations);
    const std::vector<float> after = positionsOf(*sphere);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_FLOAT_EQ(after[i], before[i] * 1.5f) << i;
    sphere->refreshBounds();
    EXPECT_FLOAT_EQ(sphere->boundingRadius, 3.0f);
    EXPECT_FLOAT_EQ(sphere->width, 6.0f);

    sphere->locked = 1;
    sphere->radius = 5.0f;
    sphere->updateMesh();
    EXPECT_FLOAT_EQ(sphere->builtRadius, 3.0f) << "a locked sphere keeps its mesh";
}

TEST_F(GeneratedMeshTest, ASphereOfZeroRadiusHasUnitNormals) {
    Sphere* sphere = own(new Sphere(4, 3, 0.0f));
    const auto* n = reinterpret_cast<const int8_t*>(sphere->normals.data);
    EXPECT_EQ(n[1], -128) << "the bottom pole faces down";
    sphere->radius = 2.0f;
    sphere->updateMesh();
    EXPECT_FLOAT_EQ(vertex(*sphere, 0).y, -2.0f);
}

TEST_F(GeneratedMeshTest, CountsAreHeldWithinSixteenBitIndices) {
    Sphere* sphere = own(new Sphere(400, 400, 1.0f));
    EXPECT_LE(sphere->vertexCount(), Primitive::kMaxVertices);
    EXPECT_LT(largestIndex(*sphere), sphere->vertexCount());
    sphere->rings = 401;
    sphere->updateMesh();
    EXPECT_LE(sphere->vertexCount(), Primitive::kMaxVertices);
    EXPECT_LT(largestIndex(*sphere), sphere->vertexCount());
    EXPECT_LE((sphere->rings - 1) * (sphere->segments + 1) + 2, Primitive::kMaxVertices);

    Tube* tube = own(new Tube(40000, false, 1, 1, 1));
    EXPECT_LE(tube->vertexCount(), Primitive::kMaxVertices);
    EXPECT_LT(largestIndex(*tube), tube->vertexCount());
    Cylinder* cylinder = own(new Cylinder(20000, true, true, 1, 1, 1));
    EXPECT_LE(cylinder->vertexCount(), Primitive::kMaxVertices);
    EXPECT_LT(largestIndex(*cylinder), cylinder->vertexCount());
}

TEST_F(GeneratedMeshTest, TubeOfAFullTurn) {
    Tube* tube = own(new Tube(12, false, 2, 1, 3, 4.0f));
    EXPECT_EQ(tube->vertexCount(), 26);
    EXPECT_EQ(tube->triangleCount, 24);
    EXPECT_LT(largestIndex(*tube), 26);
    // The last pair repeats angle 0 at u = uRepeat.
    EXPECT_FLOAT_EQ(vertex(*tube, 24).x, 2.0f);
    EXPECT_FLOAT_EQ(vertex(*tube, 24).z, 0.0f);
    EXPECT_FLOAT_EQ(vertex(*tube, 25).x, 1.0f);
    EXPECT_FLOAT_EQ(uvOf(*tube, 24).x, 4.0f);
    EXPECT_FLOAT_EQ(uvOf(*tube, 0).x, 0.0f);
}

TEST_F(GeneratedMeshTest, TubeOfAQuarterTurn) {
    Tube* tube = own(new Tube(12, true, 1, 1, 1));
    tube->arcDegrees = 90.0f;
    tube->updateMesh();
    EXPECT_EQ(tube->vertexCount(), 10) << "4 pairs and the closing pair";
    EXPECT_EQ(tube->triangleCount, 8);
    EXPECT_NEAR(vertex(*tube, 8).x, 0.0f, 1e-6f);
    EXPECT_NEAR(vertex(*tube, 8).z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(uvOf(*tube, 8).x, 0.25f);
}

TEST_F(GeneratedMeshTest, TubeUpdatesMoveThePairs) {
    Tube* tube = own(new Tube(6, false, 1, 2, 3));
    tube->topRadius = 2.0f;
    tube->setHeight(5.0f);
    tube->updateMesh();
    EXPECT_FLOAT_EQ(vertex(*tube, 0).x, 2.0f);
    EXPECT_FLOAT_EQ(vertex(*tube, 0).y, 5.0f);
    EXPECT_FLOAT_EQ(vertex(*tube, 1).x, 2.0f) << "the bottom keeps its radius";
    EXPECT_FLOAT_EQ(vertex(*tube, 1).y, 0.0f);
}

TEST_F(GeneratedMeshTest, CylinderWithBothCaps) {
    Cylinder* cylinder = own(new Cylinder(12, true, true, 1, 1, 2));
    EXPECT_EQ(cylinder->vertexCount(), 52);
    EXPECT_EQ(cylinder->triangleCount, 48);
    EXPECT_LT(largestIndex(*cylinder), 52);
    Cylinder* open = own(new Cylinder(12, false, true, 1, 1, 2));
    EXPECT_EQ(open->vertexCount(), 39);
    EXPECT_EQ(open->triangleCount, 36);
}

TEST_F(GeneratedMeshTest, ACylinderKeepsItsCapsThroughSizeChanges) {
    Cylinder* cylinder = own(new Cylinder(12, true, true, 1, 1, 2));
    cylinder->setHeight(4.0f);
    cylinder->bottomRadius = 3.0f;
    cylinder->updateMesh();
    ASSERT_EQ(cylinder->vertexCount(), 52);
    // Top cap: 26 centre, 27-38 rim; bottom cap: 39 centre, 40-51 rim.
    for (int i = 26; i < 39; ++i) EXPECT_FLOAT_EQ(vertex(*cylinder, i).y, 4.0f) << i;
    for (int i = 39; i < 52; ++i) EXPECT_FLOAT_EQ(vertex(*cylinder, i).y, 0.0f) << i;
    EXPECT_FLOAT_EQ(vertex(*cylinder, 40).x, 3.0f);
    EXPECT_FLOAT_EQ(vertex(*cylinder, 27).x, 1.0f);
}

}  // namespace
}  // namespace keld::testing
