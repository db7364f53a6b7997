// Reading navigation data and building zones, portals, walls, samples and
// the quadtree; short and hostile data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/data/Data.h"
#include "engine/files/FileTestSupport.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavTestSupport.h"
#include "support/NavMeshChecks.h"

namespace keld {
namespace {

using test::corridor;
using test::meshOf;
using test::meshOfBytes;
using test::NavPolygon;
using test::square;
using test::twoSquares;

// "two squares" written by hand: NAVM, version 1, two zones of four points
// (x, 0, z), masks 0x1 and 0x2.
const unsigned char kTwoSquaresBytes[] = {
    'N', 'A', 'V', 'M', 1, 0, 0, 0, 2, 0, 0, 0,
    // zone 0: mask 1, 4 points: (0,0) (10,0) (10,10) (0,10)
    1, 0, 0, 0, 4, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0x20, 0x41,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x41,
    // zone 1: mask 2, 4 points: (10,0) (20,0) (20,10) (10,10)
    2, 0, 0, 0, 4, 0, 0, 0,
    0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0xa0, 0x41, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0xa0, 0x41, 0, 0, 0, 0, 0, 0, 0x20, 0x41,
    0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0x20, 0x41,
};

std::string handTwoSquares() { return std::string(reinterpret_cast<const char*>(kTwoSquaresBytes), sizeof kTwoSquaresBytes); }

void putInt(std::string& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

void expectPoint(PointXZ got, float x, float z, const std::string& what) {
    EXPECT_NEAR(got.x, x, 1e-5f) << what;
    EXPECT_NEAR(got.z, z, 1e-5f) << what;
}

int32_t deepestLevel(const NavMeshQuadNode* node) {
    int32_t deepest = 0;
    for (const NavMeshQuadNode* child : node->children)
        if (child) deepest = std::max(deepest, 1 + deepestLevel(child));
    return deepest;
}

TEST(NavMeshRead, TheWriterWritesTheHandWrittenTwoSquares) {
    EXPECT_EQ(navtools::writeNavMeshBytes(twoSquares(), true, 1), handTwoSquares());
}

TEST(NavMeshRead, TwoSquaresBuildOnePortalAndTheirGeometry) {
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "NAVM" : "headerless");
        std::string bytes = handTwoSquares();
        if (!header) bytes = navtools::writeNavMeshBytes(twoSquares(), false, 0);
        const auto mesh = meshOfBytes(bytes);
        EXPECT_EQ(mesh->formatVersion(), header ? 1 : 0);
        ASSERT_EQ(mesh->zoneCount(), 2);
        ASSERT_EQ(mesh->portalCount(), 1);
        const NavMeshPortal& portal = mesh->portals()[0];
        expectPoint(portal.a, 10, 0, "a");
        expectPoint(portal.b, 10, 10, "b");
        expectPoint(portal.midpoint, 10, 5, "midpoint");
        expectPoint(portal.normalA, -1, 0, "normal A");
        expectPoint(portal.normalB, 1, 0, "normal B");
        EXPECT_EQ(portal.id, 0);
        EXPECT_EQ(portal.zoneA, mesh->getZone(0));
        EXPECT_EQ(portal.zoneB, mesh->getZone(1));
        EXPECT_FALSE(portal.closed);
        for (int32_t i = 0; i < 2; ++i) {
            const NavMeshZone& zone = *mesh->getZone(i);
            EXPECT_EQ(zone.index, i);
            EXPECT_EQ(zone.layerMask, header ? uint32_t(1 + i) : 0u);
            EXPECT_EQ(zone.walls.size(), 3u);
            EXPECT_EQ(zone.wallNodes.size(), 3u);
            expectPoint(zone.centroid, 5 + 10.0f * float(i), 5, "centroid");
            EXPECT_FLOAT_EQ(zone.radius, std::sqrt(50.0f));
            EXPECT_FLOAT_EQ(zone.area, 100.0f);
            ASSERT_EQ(zone.triangleAreas.size(), 2u);
            EXPECT_FLOAT_EQ(zone.triangleAreas[0], 50.0f);
            EXPECT_FLOAT_EQ(zone.triangleAreas[1], 50.0f);
            ASSERT_EQ(zone.getEdges().size(), 1u);
            EXPECT_EQ(zone.getEdges()[0], &portal);
        }
        EXPECT_EQ(mesh->boundsMin(), (Vector3{0, 0, 0}));
        EXPECT_EQ(mesh->boundsMax(), (Vector3{20, 0, 10}));
        EXPECT_EQ(mesh->quadTreeNodes().size(), 5u);
        EXPECT_EQ(test::navMeshInvariantError(*mesh), "");
    }
}

TEST(NavMeshRead, EmptyAndHostileCountsGiveNoZones) {
    const struct {
        const char* name;
        std::string bytes;
        size_t quadNodes;
    } rows[] = {
        {"NAVM count 0", std::string("NAVM\1\0\0\0\0\0\0\0", 12), 5},
        {"NAVM count -5", std::string("NAVM\1\0\0\0\xfb\xff\xff\xff", 12), 5},
        {"NAVM cut after the version", std::string("NAVM\1\0\0\0", 8), 5},
        {"no bytes", std::string(), 5},
        {"headerless count 2^31-1 with nothing after it", std::string("\xff\xff\xff\x7f", 4), 5},
    };
    for (const auto& row : rows) {
        const auto mesh = meshOfBytes(row.bytes);
        EXPECT_EQ(mesh->zoneCount(), 0) << row.name;
        EXPECT_EQ(mesh->portalCount(), 0) << row.name;
        EXPECT_EQ(mesh->quadTreeNodes().size(), row.quadNodes) << row.name;
        EXPECT_EQ(mesh->findZone({0, 0, 0}), nullptr) << row.name;
    }
}

TEST(NavMeshRead, DataNodesAndBundleFiles) {
    Data without;
    Data garbage;
    garbage.child("data").setText("!!!!");
    Data good;
    good.child("data").setText(base64Encode(handTwoSquares()));
    const struct {
        const char* name;
        const Data& node;
        int32_t zones;
        size_t quadNodes;
    } rows[] = {{"no data", without, 0, 0}, {"not base64", garbage, 0, 0}, {"two squares", good, 2, 5}};
    for (const auto& row : rows) {
        const NavMesh mesh(row.node);
        EXPECT_EQ(mesh.zoneCount(), row.zones) << row.name;
        EXPECT_EQ(mesh.quadTreeNodes().size(), row.quadNodes) << row.name;
        EXPECT_EQ(mesh.name(), "") << row.name;
    }
}

class NavMeshFiles : public test::FileStateTest {
protected:
    test::TempFolder bundle;
};

TEST_F(NavMeshFiles, ReadsBounds2dFilesInAnyCaseAndKeepsTheName) {
    bundle.write("level/Mesh.BOUNDS2D", handTwoSquares());
    bundle.write("level/mesh.navm", handTwoSquares());
    File::setResourceRoot(bundle.dir());
    const struct {
        const char* name;
        int32_t zones;
        size_t quadNodes;
    } rows[] = {{"level/Mesh.BOUNDS2D", 2, 5}, {"level/mesh.navm", 0, 0}, {"level/missing.bounds2d", 0, 0}, {"", 0, 0}};
    for (const auto& row : rows) {
        const NavMesh mesh{std::string(row.name)};
        EXPECT_EQ(mesh.zoneCount(), row.zones) << row.name;
        EXPECT_EQ(mesh.quadTreeNodes().size(), row.quadNodes) << row.name;
        EXPECT_EQ(mesh.name(), row.name);
    }
}

struct Stretch {
    float ax, az, bx, bz;
};

TEST(NavMeshRead, PortalsWhereEdgesMatchOrOverlap) {
    const struct {
        const char* name;
        std::vector<NavPolygon> zones;
        std::vector<Stretch> portals;
    } rows[] = {
        {"second square 0.09 off the shared line: the first square's edge",
         {square(0, 0, 10, 10), square(10.09f, 0, 20, 10)},
         {{10, 0, 10, 10}}},
        {"second square 0.11 off: none", {square(0, 0, 10, 10), square(10.11f, 0, 20, 10)}, {}},
        {"a shorter edge inside a longer one", {square(0, 0, 10, 10), square(10, 2, 20, 6)}, {{10, 2, 10, 6}}},
        {"an overlap of 0.005", {square(0, 0, 10, 10), square(10, 9.995f, 20, 20)}, {}},
        {"a corner touch", {square(0, 0, 10, 10), square(10, 10, 20, 20)}, {}},
        {"a triangle on the square: its first matching edge",
         {square(0, 0, 10, 10), {0x1, {{0, 0}, {10, 0}, {0, 10}}}},
         {{0, 0, 10, 0}}},
        {"two squares under one: one portal each in list order, and one between them",
         {square(0, 0, 10, 10), square(0, -10, 5, 0), square(5.0005f, -10, 10, 0)},
         {{0, 0, 5, 0}, {5.0005f, 0, 10, 0}, {5, -10, 5, 0}}},
    };
    for (const auto& row : rows) {
        const auto mesh = meshOf(row.zones);
        ASSERT_EQ(size_t(mesh->portalCount()), row.portals.size()) << row.name;
        for (size_t i = 0; i < row.portals.size(); ++i) {
            const NavMeshPortal& p = mesh->portals()[i];
            expectPoint(p.a, row.portals[i].ax, row.portals[i].az, std::string(row.name) + " a");
            expectPoint(p.b, row.portals[i].bx, row.portals[i].bz, std::string(row.name) + " b");
        }
        EXPECT_EQ(test::navMeshInvariantError(*mesh), "") << row.name;
    }
}

// Zones of very different sizes, listed out of place order: every pair
// that shares an edge gets its portal, and portal ids follow the pairs in
// zone order (the first zone's index, then the second's).
TEST(NavMeshRead, EveryNeighbourPairLinksInZoneOrderWhateverTheSizes) {
    std::vector<NavPolygon> zones;
    for (int i = 0; i < 12; ++i) zones.push_back(square(10.0f * float(i), 0, 10.0f * float(i + 1), 10));
    // A long zone under the row, listed in its middle; a narrow tall one at
    // the row's end; a pair far off, listed first.
    zones.insert(zones.begin() + 6, square(0, -10, 120, 0));
    zones.push_back(square(120, -500, 121, 500));
    zones.insert(zones.begin(), {square(5000, 5000, 5010, 5010), square(5010, 5000, 5020, 5010)});
    const auto mesh = meshOf(zones);
    // 11 along the row, 12 under it, the tall zone beside the last square
    // and the long one, the far pair.
    ASSERT_EQ(mesh->portalCount(), 11 + 12 + 2 + 1);
    for (int32_t i = 0; i < mesh->portalCount(); ++i) {
        const NavMeshPortal& p = mesh->portals()[size_t(i)];
        ASSERT_LT(p.zoneA->index, p.zoneB->index) << i;
        if (i == 0) continue;
        const NavMeshPortal& before = mesh->portals()[size_t(i - 1)];
        EXPECT_TRUE(before.zoneA->index < p.zoneA->index ||
                    (before.zoneA->index == p.zoneA->index && before.zoneB->index < p.zoneB->index))
            << i;
    }
    EXPECT_EQ(test::navMeshInvariantError(*mesh), "");
}

TEST(NavMeshRead, WallsAreTheStretchesPortalsLeave) {
    const struct {
        const char* name;
        std::vector<NavPolygon> zones;
        int edge;  // of zone 0
        std::vector<Stretch> walls;
    } rows[] = {
        {"a portal in the middle of the edge",
         {square(0, 0, 10, 10), square(10, 2, 20, 6)},
         1,
         {{10, 0, 10, 2}, {10, 6, 10, 10}}},
        {"a gap of 0.0005 between two portals", {square(0, 0, 10, 10), square(0, -10, 5, 0), square(5.0005f, -10, 10, 0)}, 0, {}},
        {"a gap of 0.01", {square(0, 0, 10, 10), square(0, -10, 5, 0), square(5.01f, -10, 10, 0)}, 0, {{5, 0, 5.01f, 0}}},
        {"no portal: the whole edge", {square(0, 0, 10, 10)}, 2, {{10, 10, 0, 10}}},
    };
    for (const auto& row : rows) {
        const auto mesh = meshOf(row.zones);
        const NavMeshZone& zone = *mesh->getZone(0);
        const PointXZ p = zone.points[size_t(row.edge)];
        const PointXZ q = zone.points[size_t(row.edge + 1) % zone.points.size()];
        std::vector<NavMeshWall> onEdge;
        for (const NavMeshWall& wall : zone.walls) {
            const float cross1 = (q.x - p.x) * (wall.start.z - p.z) - (q.z - p.z) * (wall.start.x - p.x);
            const float cross2 = (q.x - p.x) * (wall.end.z - p.z) - (q.z - p.z) * (wall.end.x - p.x);
            if (std::fabs(cross1) < 1e-3f && std::fabs(cross2) < 1e-3f) onEdge.push_back(wall);
        }
        ASSERT_EQ(onEdge.size(), row.walls.size()) << row.name;
        for (size_t i = 0; i < onEdge.size(); ++i) {
            expectPoint(onEdge[i].start, row.walls[i].ax, row.walls[i].az, row.name);
            expectPoint(onEdge[i].end, row.walls[i].bx, row.walls[i].bz, row.name);
        }
        EXPECT_EQ(zone.wallNodes.size(), zone.walls.size()) << row.name;
    }
}

TEST(NavMeshRead, QuadtreeSplitsDownToLevelTwentyWithinItsCap) {
    // One zone: the root is still split into four.
    EXPECT_EQ(meshOf({square(0, 0, 10, 10)})->quadTreeNodes().size(), 5u);

    // Six triangles around (3, 3): every square holding that point has six zones.
    std::vector<NavPolygon> fan;
    const PointXZ rim[] = {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}, {0, 5}};
    for (int i = 0; i < 6; ++i) fan.push_back({0x1, {{3, 3}, rim[i], rim[(i + 1) % 6]}});
    const auto fanMesh = meshOf(fan);
    EXPECT_EQ(deepestLevel(&fanMesh->quadTreeNodes().front()), 20);
    EXPECT_EQ(fanMesh->findZone({3.1f, 0, 2.9f}), fanMesh->getZone(0));

    // Six stacked copies would split their whole square to level 20 (4^20
    // nodes): the tree stops at its cap, and the first copy is still found.
    std::vector<NavPolygon> stacked(6, square(0, 0, 10, 10));
    const auto stackedMesh = meshOf(stacked);
    EXPECT_LE(int64_t(stackedMesh->quadTreeNodes().size()), NavMesh::quadTreeNodeCap(6));
    EXPECT_EQ(stackedMesh->findZone({5, 0, 5}), stackedMesh->getZone(0));
    EXPECT_EQ(stackedMesh->findZone({9.99f, 0, 0.01f}), stackedMesh->getZone(0));
    EXPECT_EQ(test::navMeshInvariantError(*stackedMesh), "");
}

TEST(NavMeshRead, ShortAndHostileDataStopsAtTheBadZone) {
    const std::string whole = navtools::writeNavMeshBytes(corridor(), true, 1);
    const size_t zone2 = 12 + 2 * (8 + 4 * 12);  // header, then two zones of four points
    std::string minusThree = navtools::writeNavMeshBytes({square(0, 0, 10, 10), {0x1, {}}}, true, 1);
    putInt(minusThree, minusThree.size() - 4, -3);
    std::string huge = whole;
    putInt(huge, zone2 + 4, INT32_MAX);
    std::string nan = whole;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&nan[zone2 + 8 + 12], &notANumber, 4);  // x of zone 2's second point
    std::string far = whole;
    const float beyond = 2.0e7f;
    std::memcpy(&far[zone2 + 8 + 8], &beyond, 4);  // z of zone 2's first point

    const struct {
        const char* name;
        std::string bytes;
        int32_t zones;
    } rows[] = {
        {"cut inside zone 2's points", whole.substr(0, zone2 + 8 + 30), 2},
        {"cut inside zone 2's header", whole.substr(0, zone2 + 6), 2},
        {"point count 2^31-1", huge, 2},
        {"a NaN x", nan, 2},
        {"a coordinate beyond the range", far, 2},
        {"point count -3", minusThree, 2},
    };
    for (const auto& row : rows) {
        const auto mesh = meshOfBytes(row.bytes);
        ASSERT_EQ(mesh->zoneCount(), row.zones) << row.name;
        EXPECT_EQ(test::navMeshInvariantError(*mesh), "") << row.name;
        for (const NavMeshZone& zone : mesh->zones())
            for (const PointXZ& p : zone.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z)) << row.name;
    }
    const auto pointless = meshOfBytes(minusThree);
    const NavMeshZone& empty = *pointless->getZone(1);
    EXPECT_TRUE(empty.points.empty());
    EXPECT_EQ(empty.centroid.x, 0.0f);
    EXPECT_EQ(empty.centroid.z, 0.0f);
    EXPECT_EQ(empty.radius, 0.0f);
    EXPECT_EQ(empty.area, 0.0f);
    EXPECT_TRUE(empty.walls.empty());
    EXPECT_EQ(pointless->portalCount(), 0);
}

TEST(NavMeshRead, ZonesOfOneAndTwoPointsHaveMeanRadiusAndNoArea) {
    const auto mesh = meshOf({{0x1, {{4, 6}}}, {0x1, {{0, 0}, {6, 8}}}});
    ASSERT_EQ(mesh->zoneCount(), 2);
    const NavMeshZone& one = *mesh->getZone(0);
    expectPoint(one.centroid, 4, 6, "one point");
    EXPECT_EQ(one.radius, 0.0f);
    ASSERT_EQ(one.normals.size(), 1u);
    EXPECT_EQ(one.normals[0].x, 0.0f);
    EXPECT_EQ(one.normals[0].z, 0.0f);
    const NavMeshZone& two = *mesh->getZone(1);
    expectPoint(two.centroid, 3, 4, "two points");
    EXPECT_FLOAT_EQ(two.radius, 5.0f);
    EXPECT_EQ(two.area, 0.0f);
    EXPECT_TRUE(two.triangleAreas.empty());
}

TEST(NavMeshRead, PortalSamplesAreCountedAlongTheList) {
    const struct {
        const char* name;
        float spacing;
        int16_t count;
    } rows[] = {
        {"spacing 4", 4.0f, 4},
        {"spacing 0", 0.0f, 2},
        {"spacing -1", -1.0f, 2},
        {"spacing NaN", std::numeric_limits<float>::quiet_NaN(), 2},
        {"spacing 1e-6: held to 32767", 1.0e-6f, 32767},
        {"spacing 1e-30: held to 32767", 1.0e-30f, 32767},
    };
    for (const auto& row : rows) {
        const auto mesh = meshOf(corridor(), true, {true, row.spacing});
        ASSERT_EQ(mesh->portalCount(), 2) << row.name;
        EXPECT_EQ(mesh->portals()[0].sampleCount, row.count) << row.name;
        EXPECT_EQ(mesh->portals()[1].sampleCount, row.count) << row.name;
        EXPECT_EQ(mesh->portals()[0].firstSample, 0) << row.name;
        EXPECT_EQ(mesh->portals()[1].firstSample, row.count) << row.name;
        EXPECT_EQ(mesh->totalPortalSamples(), 2 * row.count) << row.name;
    }
    const auto plain = meshOf(corridor());
    EXPECT_EQ(plain->totalPortalSamples(), 0);
    EXPECT_EQ(plain->portals()[1].sampleCount, 0);
}

}  // namespace
}  // namespace keld
