// The editable mesh: stored index order, removals, vertex encoding and the
// vertex limit, bounds and bounding sphere, texture coordinates, face normals
// and adjacency, ray queries, and what submission hands the record.
#include "engine/scene/primitive/Primitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "tests/engine/display/RecordTestSupport.h"

namespace keld::testing {
namespace {

class PrimitiveTest : public DisplayGraphicsTest {
protected:
    Primitive* make() { return own(new Primitive()); }
    static std::vector<uint16_t> stored(const Primitive& p) {
        return std::vector<uint16_t>(p.indices.begin(), p.indices.begin() + p.triangleCount * 3);
    }
    static std::vector<int> normalBytes(const Primitive& p, int vertex) {
        const auto* b = reinterpret_cast<const int8_t*>(p.normals.data) + vertex * 3;
        return {b[0], b[1], b[2]};
    }
    // The 8 corners of the cube (lo..hi)^3 and its 12 outward triangles.
    static void addCube(Primitive& p, float lo, float hi) {
        for (int i = 0; i < 8; ++i) p.addVertex(i & 1 ? hi : lo, i & 2 ? hi : lo, i & 4 ? hi : lo);
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : quads) p.addQuad(q[0], q[1], q[2], q[3]);
    }
};

TEST_F(PrimitiveTest, TrianglesAreStoredACBAndQuadsInArgumentOrder) {
    Primitive* p = make();
    p->addTriangle(0, 1, 2);
    EXPECT_EQ(stored(*p), (std::vector<uint16_t>{0, 2, 1}));
    Primitive* q = make();
    q->addQuad(0, 1, 2, 3);
    EXPECT_EQ(stored(*q), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(q->getTriangleCapacity(), 2);
}

TEST_F(PrimitiveTest, RemovalsOutsideTheListDoNothing) {
    const struct {
        const char* name;
        bool quad;
        int32_t index;
        std::vector<uint16_t> left;
    } rows[] = {
        {"triangle at the count", false, 3, {0, 2, 1, 3, 5, 4, 6, 8, 7}},
        {"negative triangle", false, -1, {0, 2, 1, 3, 5, 4, 6, 8, 7}},
        {"middle triangle", false, 1, {0, 2, 1, 6, 8, 7}},
        {"negative quad", true, -1, {0, 2, 1, 3, 5, 4, 6, 8, 7}},
        {"quad at the last triangle", true, 2, {0, 2, 1, 3, 5, 4, 6, 8, 7}},
        {"first quad", true, 0, {6, 8, 7}},
        {"second quad", true, 1, {0, 2, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Primitive* p = make();
        for (int i = 0; i < 9; ++i) p->addVertex(float(i), 0, 0);
        for (int t = 0; t < 3; ++t) p->addTriangle(3 * t, 3 * t + 1, 3 * t + 2);
        if (row.quad) {
            p->removeQuad(row.index);
        } else {
            p->removeTriangle(row.index);
        }
        EXPECT_EQ(stored(*p), row.left);
    }
}

TEST_F(PrimitiveTest, TheDrawableBitStaysOnceSet) {
    Primitive* p = make();
    p->addTriangle(0, 1, 2);
    EXPECT_FALSE(p->isDrawable()) << "no vertex yet";
    p->addVertex(0, 0, 0);
    EXPECT_TRUE(p->isDrawable());
    p->removeTriangle(0);
    EXPECT_EQ(p->triangleCount, 0);
    EXPECT_TRUE(p->isDrawable());
}

TEST_F(PrimitiveTest, NormalsAreSignedBytes) {
    const struct {
        const char* name;
        float normal[3];
        std::vector<int> bytes;
    } rows[] = {
        {"up z", {0, 0, 1}, {-1, -1, 127}},
        {"down y", {0, -1, 0}, {-1, -128, -1}},
        {"x", {1, 0, 0}, {127, -1, -1}},
        {"half", {0.5f, -0.5f, 0}, {63, -64, -1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Primitive* p = make();
        p->addVertex(0, 0, 0, row.normal);
        EXPECT_EQ(normalBytes(*p, 0), row.bytes);
    }
    Primitive* p = make();
    p->addVertex(0, 0, 0);
    EXPECT_EQ(normalBytes(*p, 0), (std::vector<int>{0, 0, 127})) << "no normal given: +z as bytes";
}

TEST_F(PrimitiveTest, VerticesPastTheIndexRangeAreRefused) {
    Primitive* p = make();
    p->reserve(0, Primitive::kMaxVertices, false);
    for (int32_t i = 0; i < Primitive::kMaxVertices; ++i) ASSERT_TRUE(p->addVertex(float(i), 0, 0));
    EXPECT_FALSE(p->addVertex(1, 2, 3));
    EXPECT_EQ(p->vertexCount(), Primitive::kMaxVertices);
    EXPECT_EQ(p->sourceUvs.count, Primitive::kMaxVertices);
    EXPECT_EQ(p->normals.count, Primitive::kMaxVertices);
}

TEST_F(PrimitiveTest, BoundsAndSphere) {
    Primitive* negative = make();
    negative->addVertex(-5, 1, 0);
    negative->addVertex(-2, -1, 4);
    negative->refreshBounds();
    EXPECT_FLOAT_EQ(negative->boundsMax[0], -2.0f);
    EXPECT_FLOAT_EQ(negative->boundsMin[0], -5.0f);
    EXPECT_FLOAT_EQ(negative->width, 3.0f);
    EXPECT_FLOAT_EQ(negative->depthSize, 4.0f);

    // The cube's corners in two orders give the same sphere.
    for (bool reversed : {false, true}) {
        Primitive* cube = make();
        for (int k = 0; k < 8; ++k) {
            const int i = reversed ? 7 - k : k;
            cube->addVertex(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        }
        cube->refreshBounds();
        EXPECT_FLOAT_EQ(cube->boundingRadius, std::sqrt(3.0f) / 2.0f) << reversed;
        EXPECT_FLOAT_EQ(cube->boundingCenter[0], 0.0f);
    }
}

TEST_F(PrimitiveTest, DrawnTextureCoordinatesFollowTheRegion) {
    Primitive* p = make();
    const float uv[2] = {0.5f, 1.0f};
    p->addVertex(0, 0, 0, nullptr, nullptr, nullptr, uv);
    p->addVertex(1, 0, 0);
    p->addVertex(0, 1, 0);
    p->addTriangle(0, 1, 2);
    p->uvScale = TextureUV{2.0f, 0.5f};
    p->uvOffset = TextureUV{0.25f, 0.125f};
    p->invalidateUvs();
    p->submitRenderRecord(p->primaryRecord);
    ASSERT_EQ(p->uvs.count, 3);
    const auto* out = reinterpret_cast<const float*>(p->uvs.data);
    EXPECT_FLOAT_EQ(out[0], 1.25f);
    EXPECT_FLOAT_EQ(out[1], 0.625f);
    EXPECT_FLOAT_EQ(out[2], 0.25f);
    EXPECT_EQ(p->uvsDirty, 0);
}

TEST_F(PrimitiveTest, FaceNormalsAndAdjacencyOfAQuad) {
    Primitive* p = make();
    p->addVertex(0, 0, 0);
    p->addVertex(1, 0, 0);
    p->addVertex(1, 1, 0);
    p->addVertex(0, 1, 0);
    p->addQuad(0, 1, 2, 3);
    p->updateFaceNormals();
    // (255 c - 1) / 2 truncated: 0 -> 0, 1 -> 127.
    EXPECT_EQ(p->faceNormals, (std::vector<int8_t>{0, 0, 127, 0, 0, 127}));
    p->updateAdjacency();
    // Triangle 0 (0, 1, 2) meets triangle 1 (0, 2, 3) across its edge 2 -> 0.
    EXPECT_EQ(p->adjacency, (std::vector<int32_t>{-1, -1, 1, 0, -1, -1}));
}

TEST_F(PrimitiveTest, RaysReportTheEntryPoint) {
    Primitive* p = make();
    addCube(*p, -1.0f, 1.0f);
    p->refreshBounds();
    const Vector3 start{0, 0, -5}, direction{0, 0, 2};
    Vector3 hit;
    const float distance = p->intersectRayWithMode(start, direction, &hit, Primitive::kRayTriangles, false);
    EXPECT_NEAR(distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.z, -1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p->intersectRayWithMode(start, direction, nullptr, Primitive::kRayTriangles, false), 1.0f);
    EXPECT_NEAR(p->intersectRay(start, direction, &hit, false), 4.0f, 1e-4f) << "the box answers the same";
    EXPECT_LT(p->intersectRayWithMode({5, 5, -5}, direction, nullptr, Primitive::kRayTriangles, false), 0.0f);
    EXPECT_LT(p->intersectRay({5, 5, -5}, direction, nullptr, false), 0.0f);

    // A moved primitive: the ray goes into its space and the hit comes back out.
    Primitive* moved = make();
    addCube(*moved, -1.0f, 1.0f);
    moved->setPosition(10.0f, 0.0f, 0.0f);
    moved->refreshBounds();
    EXPECT_LT(moved->intersectRayWithMode(start, direction, nullptr, Primitive::kRayTriangles, false), 0.0f);
    EXPECT_NEAR(moved->intersectRayWithMode({10, 0.5f, -5}, direction, &hit, Primitive::kRayTriangles, false), 4.0f,
                1e-4f);
    EXPECT_NEAR(hit.x, 10.0f, 1e-4f);
    EXPECT_NEAR(hit.y, 0.5f, 1e-4f);

    // An index naming no vertex is not followed into the positions.
    p->addTriangle(0, 1, 40);
    EXPECT_LT(p->intersectRayWithMode(start, direction, nullptr, Primitive::kRayTriangles, false), 0.0f);
}

TEST_F(PrimitiveTest, SubmissionHandsTheRecordTheIndices) {
    Primitive* p = make();
    addCube(*p, 0.0f, 1.0f);
    p->submitRenderRecord(p->primaryRecord);
    const DrawRange& range = *p->primaryRecord->drawRange.get();
    KdIndexBuffer* buffer = p->currentIndexBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(range.indexBuffer, buffer);
    EXPECT_EQ(range.count, 36u);
    EXPECT_EQ(p->primaryRecord->vertexCount, 8);
    ASSERT_GE(buffer->dataLength(), 72u);
    const auto* copied = static_cast<const uint16_t*>(buffer->data());
    EXPECT_EQ(std::vector<uint16_t>(copied, copied + 36), stored(*p));
    // Only five arrays draw: the source coordinates stay private.
    EXPECT_EQ(p->primaryRecord->geometry->arrayCount(), 5);

    p->clear();
    EXPECT_EQ(p->triangleCount, 0);
    EXPECT_EQ(p->vertexCount(), 0);
    EXPECT_EQ(p->getTriangleCapacity(), 0);
    EXPECT_GE(graphics().pendingReleases(), 1u) << "the old buffer goes to the deferred release";
}

}  // namespace
}  // namespace keld::testing
