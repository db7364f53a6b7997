// The point and line queries of a navigation mesh and the random points'
// draws from the two streams.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavTestSupport.h"

namespace keld {
namespace {

using test::corridor;
using test::meshOf;
using test::square;
using test::twoSquares;

void expectVector(const Vector3& got, const Vector3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
    EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}

TEST(NavMeshQuery, FindZoneHoldsPointsWithinItsTolerance) {
    const auto mesh = meshOf(twoSquares());
    const struct {
        Vector3 point;
        int32_t zone;  // -1: none
    } rows[] = {
        {{10, 0, 5}, 0},          // on the shared edge: the first zone of the leaf
        {{10.00005f, 0, 5}, 1},   // past the middle: the right quarter holds only zone 1
        {{-0.00005f, 0, 5}, 0},   // 5e-5 outside: still held
        {{-0.0002f, 0, 5}, -1},   // 2e-4 outside: not held
        {{15, 9, 9.9f}, 1},       // y is ignored
        {{25, 0, 5}, -1},
    };
    for (const auto& row : rows) {
        const NavMeshZone* zone = mesh->findZone(row.point);
        EXPECT_EQ(zone ? zone->index : -1, row.zone) << row.point.x << ", " << row.point.z;
    }
    EXPECT_EQ(meshOf({})->findZone({0, 0, 0}), nullptr);
}

TEST(NavMeshQuery, FindNearestPointIsOnABorderOfAnOpenZoneOfTheLayer) {
    const auto mesh = meshOf(twoSquares());
    const struct {
        const char* name;
        int32_t layer;
        Vector3 point;
        int32_t zone;
        Vector3 nearest;
        int32_t edge;
    } rows[] = {
        {"inside zone 0: its nearest border", -1, {3, 7, 4}, 0, {0, 0, 4}, 3},
        {"the centre: ties keep the earlier edge", -1, {5, 7, 5}, 0, {5, 0, 0}, 0},
        {"layer 1 is zone 1 only", 1, {3, 7, 4}, 1, {10, 0, 4}, 3},
        {"layer 33 is layer 1", 33, {3, 7, 4}, 1, {10, 0, 4}, 3},
        {"no zone on layer 4", 4, {3, 7, 4}, -1, {0, 0, 0}, -1},
        {"outside, right of zone 1", -1, {26, 0, 12}, 1, {20, 0, 10}, 1},
    };
    for (const auto& row : rows) {
        Vector3 out{9, 9, 9};
        int32_t edge = 99;
        const NavMeshZone* zone = mesh->findNearestPoint(out, &edge, row.layer, row.point);
        EXPECT_EQ(zone ? zone->index : -1, row.zone) << row.name;
        expectVector(out, row.nearest, 1e-5f, row.name);
        EXPECT_EQ(edge, row.edge) << row.name;
    }
    Vector3 out{9, 9, 9};
    int32_t edge = 99;
    EXPECT_EQ(meshOf({})->findNearestPoint(out, &edge, -1, {1, 2, 3}), nullptr);
    EXPECT_EQ(out, (Vector3{0, 0, 0}));
    EXPECT_EQ(edge, -1);
}

TEST(NavMeshQuery, InsetAndClampKeepPointsOnWalkableGround) {
    const auto mesh = meshOf({square(0, 0, 10, 10), square(20, 0, 30, 1.5f), {0x1, {{40, 0}, {52, 0}, {40, 12}}}});
    const NavMeshZone* zone = mesh->getZone(0);
    const NavMeshZone* narrow = mesh->getZone(1);
    const NavMeshZone* triangle = mesh->getZone(2);
    expectVector(mesh->insetPoint(zone, {0.2f, 7, 0.3f}, 1), {1, 0, 1}, 1e-5f, "a corner");
    expectVector(mesh->insetPoint(zone, {5, 7, 5}, 1), {5, 7, 5}, 0, "inside: unchanged, y kept");
    expectVector(mesh->insetPoint(zone, {9.8f, 3, 5}, 1), {9, 0, 5}, 1e-5f, "beside an edge");
    expectVector(mesh->insetPoint(narrow, {21, 3, 1}, 1), {25, 0, 0.75f}, 1e-5f, "too narrow: the centroid");
    // The inset triangle's corners: (41, 1), (51 - sqrt 2, 1), (41, 11 - sqrt 2).
    expectVector(mesh->insetPoint(triangle, {40.2f, 7, 0.3f}, 1), {41, 0, 1}, 1e-4f, "the triangle's right angle");
    expectVector(mesh->insetPoint(triangle, {51, 3, 0.5f}, 1), {51 - std::sqrt(2.0f), 0, 1}, 1e-4f,
                 "the triangle's sharp corner");
    expectVector(mesh->insetPoint(triangle, {48, 3, 6}, 1), {47 - std::sqrt(0.5f), 0, 5 - std::sqrt(0.5f)}, 1e-4f,
                 "beside the long side");

    const auto two = meshOf(twoSquares());
    expectVector(two->clampToWalkable({-5, 3, 5}, 0), {0, 0, 5}, 1e-5f, "outside, margin 0");
    expectVector(two->clampToWalkable({-5, 3, 5}, 1), {1, 0, 5}, 1e-5f, "outside, margin 1");
    expectVector(two->clampToWalkable({5, 3, 5}, 0), {5, 3, 5}, 0, "inside");
    expectVector(two->clampToWalkable({0.5f, 3, 5}, 1), {1, 0, 5}, 1e-5f, "inside, within the margin");
    expectVector(meshOf({})->clampToWalkable({4, 3, 2}, 1), {0, 0, 0}, 0, "no zones");
}

TEST(NavMeshQuery, TraceLineWalksThroughPortals) {
    const auto mesh = meshOf(corridor());
    const struct {
        const char* name;
        Vector3 from, to;
        bool clear;
        Vector3 out;
    } rows[] = {
        {"along the corridor", {5, 0, 5}, {25, 0, 5}, true, {25, 0, 5}},
        {"diagonal through two portals", {1, 0, 1}, {29, 0, 9}, true, {29, 0, 9}},
        {"out of the side", {5, 0, 5}, {5, 2, 25}, false, {5, 2, 10}},
        {"out of the far end", {15, 0, 5}, {45, 1, 5}, false, {30, 1, 5}},
        {"within zone 0", {2, 0, 2}, {8, 0, 8}, true, {8, 0, 8}},
        {"from off the mesh", {-5, 0, 5}, {5, 0, 5}, false, {-5, 0, 5}},
        {"shorter than 0.001", {-5, 0, 5}, {-5.0005f, 0, 5}, true, {-5.0005f, 0, 5}},
    };
    for (const auto& row : rows) {
        Vector3 out;
        EXPECT_EQ(mesh->traceLine(&out, nullptr, row.from, row.to), row.clear) << row.name;
        expectVector(out, row.out, 1e-3f, row.name);
        EXPECT_EQ(mesh->isLineWalkable(nullptr, row.from, row.to), row.clear) << row.name;
    }
    Vector3 out;
    EXPECT_TRUE(meshOf({})->traceLine(&out, nullptr, {7, 0, 7}, {7.0005f, 0, 7}));
    EXPECT_FALSE(meshOf({})->traceLine(&out, nullptr, {7, 0, 7}, {9, 0, 7}));
}

TEST(NavMeshQuery, TraceLineAlongAPortalTriesTheZonesBesideIt) {
    // A [0,10]², B [10,20]x[0,10], C [10,20]² above B, D [0,5]x[10,20] above
    // A. The line runs along the A-B portal (x = 10) and leaves A over the
    // A-D portal's edge beside that portal: B, across the parallel portal,
    // takes it on into C.
    const auto mesh = meshOf({square(0, 0, 10, 10), square(10, 0, 20, 10), square(10, 10, 20, 20), square(0, 10, 5, 20)});
    ASSERT_EQ(mesh->portalCount(), 3);
    Vector3 out;
    EXPECT_TRUE(mesh->traceLine(&out, mesh->getZone(0), {10, 0, 2}, {10, 0, 18}));
    // One unit to the side the line does not run along the portal.
    EXPECT_FALSE(mesh->traceLine(&out, mesh->getZone(0), {9, 0, 2}, {9, 0, 18}));
    expectVector(out, {9, 0, 10}, 1e-3f, "beside the portal");
}

TEST(NavMeshQuery, RandomPointsDrawFourValuesFromTheChosenStream) {
    const auto mesh = meshOf({square(0, 0, 10, 10), square(10, 0, 20, 10), square(20, 0, 40, 10)});
    for (const int32_t seed : {1, 77, 12345}) {
        seedRandom(seed);
        seedLocalRandom(3);
        const int32_t local = localRandomDrawCount();
        const Vector3 p = mesh->getRandomPoint(0, true);
        EXPECT_EQ(syncRandomDrawCount(), 4);
        EXPECT_EQ(localRandomDrawCount(), local);

        // The same draws by hand: a zone by area, a fan triangle by area, a point in it.
        seedRandom(seed);
        const float r = randomFloat(0, 400);
        const int32_t zone = r <= 100 ? 0 : r <= 200 ? 1 : 2;
        const NavMeshZone& z = *mesh->getZone(zone);
        const float r2 = randomFloat(0, z.area);
        const size_t k = r2 <= z.triangleAreas[0] ? 0 : 1;
        const PointXZ q = randomPointInTriangle(true, z.points[0], z.points[k + 1], z.points[k + 2]);
        EXPECT_EQ(p, (Vector3{q.x, 0, q.z})) << seed;
        EXPECT_EQ(mesh->findZone(p), &z) << seed;

        seedRandom(seed);
        const int32_t localBefore = localRandomDrawCount();
        mesh->getRandomPoint(0, false);
        EXPECT_EQ(syncRandomDrawCount(), 0);
        EXPECT_EQ(localRandomDrawCount(), localBefore + 4);
    }
}

TEST(NavMeshQuery, RandomPointsOnlyFromZonesWithTriangles) {
    const auto two = meshOf(twoSquares());
    const auto headerless = meshOf(twoSquares(), false);
    // A zone of two points would qualify with area 0 and leave no triangle
    // to draw in.
    const auto flat = meshOf({{0x1, {{0, 0}, {10, 0}}}});
    const struct {
        const char* name;
        const NavMesh& mesh;
        int32_t layer;
    } rows[] = {
        {"layer 5 on the two squares", *two, 5},
        {"layer 0 on the headerless copy", *headerless, 0},
        {"layer 1 on the headerless copy", *headerless, 1},
        {"a zone of two points", *flat, 0},
    };
    for (const auto& row : rows) {
        seedRandom(9);
        EXPECT_EQ(row.mesh.getRandomPoint(row.layer, true), (Vector3{0, 0, 0})) << row.name;
        EXPECT_EQ(syncRandomDrawCount(), 0) << row.name;
    }
    // Layer 33 is layer 1 (zone 1 only).
    seedRandom(4);
    const Vector3 p33 = two->getRandomPoint(33, true);
    seedRandom(4);
    EXPECT_EQ(p33, two->getRandomPoint(1, true));
    EXPECT_EQ(two->findZone(p33), two->getZone(1));
}

}  // namespace
}  // namespace keld
