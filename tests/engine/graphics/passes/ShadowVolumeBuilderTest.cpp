// Shadow volume building: facing, silhouette edges, extrusion, winding,
// the map limits and hostile mesh data.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/graphics/passes/ShadowVolumeBuilder.h"

namespace keld {
namespace {

// A unit cube, 8 corners, 12 outward counter-clockwise triangles with
// their adjacency worked out from shared edges.
struct Cube {
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    std::vector<int32_t> adjacency;

    explicit Cube(float offsetZ = 0.0f) {
        for (int i = 0; i < 8; ++i) {
            positions.push_back(float(i & 1));
            positions.push_back(float((i >> 1) & 1));
            positions.push_back(float((i >> 2) & 1) + offsetZ);
        }
        // Each face as a quad a, b, c, d counter-clockwise seen from outside.
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            for (int v : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(uint16_t(v));
        }
        adjacency = adjacencyOf(indices);
    }

    static std::vector<int32_t> adjacencyOf(const std::vector<uint16_t>& indices) {
        const int32_t triangles = int32_t(indices.size() / 3);
        std::map<std::pair<int, int>, int32_t> owner;
        for (int32_t t = 0; t < triangles; ++t) {
            for (int e = 0; e < 3; ++e) owner[{indices[size_t(t * 3 + e)], indices[size_t(t * 3 + (e + 1) % 3)]}] = t;
        }
        std::vector<int32_t> adjacency(indices.size(), -1);
        for (int32_t t = 0; t < triangles; ++t) {
            for (int e = 0; e < 3; ++e) {
                auto it = owner.find({indices[size_t(t * 3 + (e + 1) % 3)], indices[size_t(t * 3 + e)]});
                if (it != owner.end()) adjacency[size_t(t * 3 + e)] = it->second;
            }
        }
        return adjacency;
    }

    ShadowVolumeMesh mesh() const {
        ShadowVolumeMesh m;
        m.positions = positions.data();
        m.vertexCount = int32_t(positions.size() / 3);
        m.indices = indices.data();
        m.triangleCount = int32_t(indices.size() / 3);
        m.adjacency = adjacency.data();
        return m;
    }
};

struct Maps {
    std::vector<float> vertices = std::vector<float>(ShadowVolumeLimits::kVertexMapBytes / 4, -99.0f);
    std::vector<uint16_t> indices = std::vector<uint16_t>(ShadowVolumeLimits::kIndexMapBytes / 2, 0xBEEF);

    void begin(ShadowVolumeBuilder& b) {
        b.begin(vertices.data(), ShadowVolumeLimits::kVertexMapBytes, indices.data(),
                ShadowVolumeLimits::kIndexMapBytes);
    }
};

ShadowVolumeLight directional(float x, float y, float z) {
    ShadowVolumeLight l;
    l.kind = 0;
    l.vector[0] = x, l.vector[1] = y, l.vector[2] = z;
    return l;
}

ShadowVolumeLight positional(float x, float y, float z, int kind = 1) {
    ShadowVolumeLight l = directional(x, y, z);
    l.kind = kind;
    return l;
}

// The caster-vertex edges (w 1 at both ends) of the side triangles (those
// reaching to infinity, not all of them).
std::multiset<std::pair<int, int>> casterEdges(const Maps& maps, const ShadowVolumeBuilder& b) {
    std::multiset<std::pair<int, int>> edges;
    for (int32_t t = 0; t < b.triangleCount(); ++t) {
        int finite = 0;
        for (int c = 0; c < 3; ++c) finite += maps.vertices[size_t(maps.indices[size_t(t * 3 + c)]) * 4 + 3] == 1.0f;
        if (finite == 3 || finite == 0) continue;
        for (int e = 0; e < 3; ++e) {
            const int i0 = maps.indices[size_t(t * 3 + e)];
            const int i1 = maps.indices[size_t(t * 3 + (e + 1) % 3)];
            if (maps.vertices[size_t(i0) * 4 + 3] == 1.0f && maps.vertices[size_t(i1) * 4 + 3] == 1.0f) {
                edges.insert({std::min(i0, i1), std::max(i0, i1)});
            }
        }
    }
    return edges;
}

TEST(ShadowVolumeBuilderTest, ClosedCubeExtrudesOnlyItsSilhouetteOnce) {
    struct Row {
        const char* name;
        ShadowVolumeLight light;
        int32_t facingTriangles;
        int32_t silhouetteEdges;
        int32_t vertices;  // caster vertices + points at infinity
    };
    const Row rows[] = {
        {"directional straight down: the bottom face's 4 edges", directional(0, 0, -1), 2, 4, 4 + 1},
        {"directional oblique: 3 back faces, a 6-edge outline", directional(0.3f, 0.5f, -1), 6, 6, 7 + 1},
        {"positional above: all but the top face", positional(0.5f, 0.5f, 5), 10, 4, 8 + 8},
        {"positional spot, oblique", positional(3, 4, 5, 2), 6, 6, 7 + 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Cube cube;
        Maps maps;
        ShadowVolumeBuilder b;
        maps.begin(b);
        ASSERT_TRUE(b.addCaster(cube.mesh(), row.light));
        EXPECT_EQ(b.sideEdgeCount(), row.silhouetteEdges);
        // Sides plus the near cap, and for a positional light the far cap.
        const int32_t perFace = row.light.directional() ? 1 : 2;
        EXPECT_EQ(b.triangleCount(), (row.silhouetteEdges + row.facingTriangles) * perFace);
        EXPECT_EQ(b.vertexCount(), row.vertices);
        const auto edges = casterEdges(maps, b);
        EXPECT_EQ(int32_t(edges.size()), row.silhouetteEdges) << "one side per silhouette edge, none inside";
        for (const auto& e : edges) EXPECT_EQ(edges.count(e), 1u);
        EXPECT_EQ(maps.indices[size_t(b.triangleCount()) * 3], 0xBEEF) << "nothing past the count";
        EXPECT_EQ(maps.vertices[size_t(b.vertexCount()) * 4], -99.0f);
    }
}

// Depth-fail counting along a ray from a receiver point away from the eye:
// back faces (leaving the volume) count up, front faces down. Points at
// infinity stand at a great distance.
int stencilCount(const Maps& maps, const ShadowVolumeBuilder& b, const ShadowVolumeLight& light, const double p[3]) {
    const double K = 1e4;
    const double dir[3] = {0.123, 0.456, -0.789};
    const double length = 1e8;
    auto point = [&](int index, double out[3]) {
        const float* v = &maps.vertices[size_t(index) * 4];
        for (int k = 0; k < 3; ++k) {
            out[k] = v[3] == 1.0f ? double(v[k]) : light.directional() ? v[k] * K : light.vector[k] + v[k] * K;
        }
    };
    int count = 0;
    for (int32_t t = 0; t < b.triangleCount(); ++t) {
        double v0[3], v1[3], v2[3];
        point(maps.indices[size_t(t * 3)], v0);
        point(maps.indices[size_t(t * 3 + 1)], v1);
        point(maps.indices[size_t(t * 3 + 2)], v2);
        const double e1[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
        const double e2[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
        const double h[3] = {dir[1] * e2[2] - dir[2] * e2[1], dir[2] * e2[0] - dir[0] * e2[2],
                             dir[0] * e2[1] - dir[1] * e2[0]};
        const double det = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
        if (std::fabs(det) < 1e-12) continue;
        const double s[3] = {p[0] - v0[0], p[1] - v0[1], p[2] - v0[2]};
        const double u = (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]) / det;
        if (u < 0 || u > 1) continue;
        const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
        const double v = (dir[0] * q[0] + dir[1] * q[1] + dir[2] * q[2]) / det;
        if (v < 0 || u + v > 1) continue;
        const double at = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
        if (at <= 0 || at > length) continue;
        // det < 0: the ray meets the face from behind, a back face.
        count += det < 0 ? 1 : -1;
    }
    return count;
}

TEST(ShadowVolumeBuilderTest, DepthFailCountsOneInShadowAndZeroElsewhere) {
    struct Row {
        const char* name;
        ShadowVolumeLight light;
        double point[3];
        int count;
    };
    const Row rows[] = {
        {"under the cube, sun overhead", directional(0, 0, -1), {0.5, 0.5, -3}, 1},
        {"beside the shadow", directional(0, 0, -1), {2, 0.5, -3}, 0},
        {"above the cube, lit", directional(0, 0, -1), {0.5, 0.5, 3}, 0},
        {"above the cube, its ray through the near cap", directional(0, 0, -1), {0.3, -0.5, 2}, 0},
        {"oblique sun, along its travel", directional(0.3f, 0.5f, -1), {1.7, 2.5, -3.5}, 1},
        {"oblique sun, off to the side", directional(0.3f, 0.5f, -1), {-1, 0.5, -3}, 0},
        {"lamp overhead: the widening shadow", positional(0.5f, 0.5f, 5), {0.5, 1.3, -3}, 1},
        {"lamp overhead: past the shadow's edge", positional(0.5f, 0.5f, 5), {0.5, 1.8, -3}, 0},
        {"lamp overhead: between lamp and cube", positional(0.5f, 0.5f, 5), {0.5, 0.5, 3}, 0},
        {"lamp overhead: a ray through both caps", positional(0.5f, 0.5f, 5), {0.3, -0.5, 2}, 0},
        {"lamp up the ray: out through the far cap", positional(-0.115f, -1.78f, 4.445f), {0.254, -0.412, 2.078}, 0},
        {"spot, oblique: behind the cube", positional(3, 4, 5, 2), {-1, -1.5, -2}, 1},
        {"spot, oblique: lit floor", positional(3, 4, 5, 2), {3, 0, -2}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Cube cube;
        Maps maps;
        ShadowVolumeBuilder b;
        maps.begin(b);
        b.addCaster(cube.mesh(), row.light);
        EXPECT_EQ(stencilCount(maps, b, row.light, row.point), row.count);
    }
}

TEST(ShadowVolumeBuilderTest, NothingEmittedWithoutALightFacingTriangle) {
    struct Row {
        const char* name;
        ShadowVolumeLight light;
        std::vector<uint16_t> indices;
    };
    // One triangle in the plane z = 0 with its normal up (+z).
    const Row rows[] = {
        {"lamp above, shining on its face", positional(0, 0, 3), {0, 1, 2}},
        {"directional light shining on its face", directional(0, 0, -1), {0, 1, 2}},
        {"edge-on directional light", directional(1, 0, 0), {0, 1, 2}},
        {"degenerate triangle", directional(0, 0, 1), {0, 0, 1}},
        {"indices past the vertices", directional(0, 0, 1), {0, 1, 7}},
    };
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShadowVolumeMesh mesh;
        mesh.positions = positions;
        mesh.vertexCount = 3;
        mesh.indices = row.indices.data();
        mesh.triangleCount = 1;
        Maps maps;
        ShadowVolumeBuilder b;
        maps.begin(b);
        EXPECT_TRUE(b.addCaster(mesh, row.light));
        EXPECT_EQ(b.vertexCount(), 0);
        EXPECT_EQ(b.triangleCount(), 0);
    }
}

TEST(ShadowVolumeBuilderTest, BadMeshDataIsAMissingNeighbourOrASkippedTriangle) {
    Cube cube;
    struct Row {
        const char* name;
        int32_t triangleCount;
        std::vector<int32_t> adjacency;
        std::vector<uint16_t> indices;
        int32_t silhouetteEdges;
    };
    std::vector<int32_t> farNeighbours = cube.adjacency;
    for (int32_t& n : farNeighbours) n += 1000;
    const std::vector<int32_t> onePast(cube.adjacency.size(), 12);
    std::vector<uint16_t> farIndices = cube.indices;
    farIndices[0] = 60000;  // the bottom face's first triangle is skipped
    const Row rows[] = {
        {"neighbours past the triangles: every back-face edge open", 12, farNeighbours, cube.indices, 6},
        {"neighbours one past the last triangle", 12, onePast, cube.indices, 6},
        {"index past the vertices", 12, cube.adjacency, farIndices, 3},
        {"triangle count cut to the bottom face", 2, cube.adjacency, cube.indices, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShadowVolumeMesh mesh = cube.mesh();
        mesh.triangleCount = row.triangleCount;
        mesh.adjacency = row.adjacency.data();
        mesh.indices = row.indices.data();
        Maps maps;
        ShadowVolumeBuilder b;
        maps.begin(b);
        EXPECT_TRUE(b.addCaster(mesh, directional(0, 0, -1)));
        EXPECT_EQ(b.sideEdgeCount(), row.silhouetteEdges);
        for (int32_t i = 0; i < b.triangleCount() * 3; ++i) EXPECT_LT(maps.indices[size_t(i)], b.vertexCount());
    }
}

// A caster whose volume does not fit whole is left out; the ones before it
// stay and the maps are never written past their room.
TEST(ShadowVolumeBuilderTest, CastersThatDoNotFitAreLeftOut) {
    struct Row {
        const char* name;
        uint32_t vertexBytes;
        uint32_t indexBytes;
        int32_t casters;
        int32_t kept;
        bool lamp = false;
    };
    // A cube under the sun: 5 vertices and 6 triangles per caster; under a
    // lamp: 16 vertices and 28 triangles.
    const Row rows[] = {
        {"room for exactly two", 2 * 5 * 16, 2 * 6 * 6, 3, 2},
        {"vertex room one short of the second", 2 * 5 * 16 - 16, 1000, 3, 1},
        {"index room one short of the second", 1000, 2 * 6 * 6 - 6, 3, 1},
        {"no maps", 0, 0, 2, 0},
        {"full maps, 65535-vertex limit: 13107 of 13200 fit", ShadowVolumeLimits::kVertexMapBytes,
         ShadowVolumeLimits::kIndexMapBytes, 13200, 13107},
        {"full maps, 100000-triangle limit: 3571 of 3600 fit", ShadowVolumeLimits::kVertexMapBytes,
         ShadowVolumeLimits::kIndexMapBytes, 3600, 3571, true},
    };
    Cube cube;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<float> vertices(row.vertexBytes / 4 + 4, -99.0f);
        std::vector<uint16_t> indices(row.indexBytes / 2 + 3, 0xBEEF);
        ShadowVolumeBuilder b;
        b.begin(row.vertexBytes ? vertices.data() : nullptr, row.vertexBytes,
                row.indexBytes ? indices.data() : nullptr, row.indexBytes);
        int32_t kept = 0;
        const ShadowVolumeLight light = row.lamp ? positional(0.5f, 0.5f, 5) : directional(0, 0, -1);
        for (int32_t i = 0; i < row.casters; ++i) kept += b.addCaster(cube.mesh(), light) ? 1 : 0;
        EXPECT_EQ(kept, row.kept);
        EXPECT_EQ(b.droppedCasters(), row.casters - row.kept);
        EXPECT_EQ(b.vertexCount(), row.kept * (row.lamp ? 16 : 5));
        EXPECT_EQ(b.triangleCount(), row.kept * (row.lamp ? 28 : 6));
        EXPECT_LE(b.vertexCount(), ShadowVolumeLimits::kMaxVertices);
        EXPECT_LE(b.triangleCount(), ShadowVolumeLimits::kMaxTriangles);
        EXPECT_EQ(vertices[row.vertexBytes / 4], -99.0f) << "written past the vertex map";
        EXPECT_EQ(indices[row.indexBytes / 2], 0xBEEF) << "written past the index map";
    }
}

TEST(ShadowVolumeBuilderTest, WorldMatrixPlacesTheVolume) {
    Cube cube;
    // Lifted by 10 along z, column-major.
    const float lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    ShadowVolumeMesh mesh = cube.mesh();
    mesh.worldMatrix = lift;
    Maps maps;
    ShadowVolumeBuilder b;
    maps.begin(b);
    // A point light at z 5 sits below the lifted cube: the bottom face (z 10)
    // is lit, the outline is its rim.
    b.addCaster(mesh, positional(0.5f, 0.5f, 5));
    ASSERT_EQ(b.sideEdgeCount(), 4);
    int32_t casterVertices = 0;
    for (int32_t v = 0; v < b.vertexCount(); ++v) {
        const float* p = &maps.vertices[size_t(v) * 4];
        if (p[3] == 1.0f) {
            ++casterVertices;
            EXPECT_TRUE(p[2] == 10.0f || p[2] == 11.0f) << p[2];
        } else {
            EXPECT_TRUE(p[2] == 5.0f || p[2] == 6.0f) << "extruded away from the light: " << p[2];
        }
    }
    EXPECT_EQ(casterVertices, 8);
}

}  // namespace
}  // namespace keld
