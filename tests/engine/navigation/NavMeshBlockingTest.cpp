// Blocking and unblocking zones and layers: the portal lists, the portal
// edges handed to boundary geometries, and the queries over blocked zones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavTestSupport.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "support/NavMeshChecks.h"

namespace keld {
namespace {

using test::meshOf;
using test::NavPolygon;
using test::square;
using test::twoSquares;

// A, B, C, D in a row along x; A and B on layer 3, C and D on layer 0.
std::vector<NavPolygon> fourInARow() {
    return {square(0, 0, 10, 10, 1u << 3), square(10, 0, 20, 10, 1u << 3), square(20, 0, 30, 10, 0x1),
            square(30, 0, 40, 10, 0x1)};
}

struct Segment {
    float ax, ay, bx, by;
    bool operator==(const Segment&) const = default;
};

std::vector<Segment> segmentsOf(const BoundingGeometry2D& g) {
    std::vector<Segment> out;
    for (const BoundingSegment2D& s : g.segments()) {
        EXPECT_EQ(s.group, 0);
        out.push_back({s.ax, s.ay, s.bx, s.by});
    }
    return out;
}

// Every zone's open and closed lists by portal id, and its blocked flag.
std::string listsOf(const NavMesh& mesh) {
    std::string out;
    for (const NavMeshZone& zone : mesh.zones()) {
        out += zone.blocked ? "[blocked " : "[open ";
        for (const NavMeshPortal* p : zone.openPortals) out += std::to_string(p->id) + " ";
        out += "| ";
        for (const NavMeshPortal* p : zone.closedPortals) out += std::to_string(p->id) + " ";
        out += "]";
    }
    return out;
}

TEST(NavMeshBlocking, BlockingAZoneClosesItsPortalsOnce) {
    const auto mesh = meshOf(fourInARow());  // portals: 0 A-B, 1 B-C, 2 C-D
    NavMeshZone* a = mesh->getZone(0);
    NavMeshZone* b = mesh->getZone(1);
    mesh->blockZone(a);
    const std::string once = listsOf(*mesh);
    EXPECT_EQ(once, "[blocked | 0 ][open 1 | 0 ][open 1 2 | ][open 2 | ]");
    mesh->blockZone(a);
    EXPECT_EQ(listsOf(*mesh), once);
    mesh->unblockZone(mesh->getZone(2));
    EXPECT_EQ(listsOf(*mesh), once);
    EXPECT_EQ(test::navMeshInvariantError(*mesh), "");
    // getEdges: open, then closed.
    ASSERT_EQ(b->getEdges().size(), 2u);
    EXPECT_EQ(b->getEdges()[0]->id, 1);
    EXPECT_EQ(b->getEdges()[1]->id, 0);

    // A portal between two blocked zones opens only with the second.
    mesh->blockZone(b);
    EXPECT_EQ(listsOf(*mesh), "[blocked | 0 ][blocked | 0 1 ][open 2 | 1 ][open 2 | ]");
    mesh->unblockZone(a);
    EXPECT_EQ(listsOf(*mesh), "[open | 0 ][blocked | 0 1 ][open 2 | 1 ][open 2 | ]");
    mesh->unblockZone(b);
    EXPECT_EQ(listsOf(*mesh), "[open 0 | ][open 0 1 | ][open 2 1 | ][open 2 | ]");
    EXPECT_EQ(test::navMeshInvariantError(*mesh), "");
}

TEST(NavMeshBlocking, LayersHandTheirPortalEdgesToEachGeometry) {
    const auto mesh = meshOf(fourInARow());
    const Segment ab{10, 0, 10, 10}, bc{20, 0, 20, 10};
    BoundingGeometry2D g1;
    mesh->blockZones(3, &g1);
    EXPECT_TRUE(mesh->getZone(0)->blocked && mesh->getZone(1)->blocked);
    EXPECT_FALSE(mesh->getZone(2)->blocked);
    EXPECT_EQ(segmentsOf(g1), (std::vector<Segment>{ab, ab, bc}));
    const std::string blocked = listsOf(*mesh);

    // A second geometry gets the same edges; no zone changes.
    BoundingGeometry2D g2;
    mesh->blockZones(3, &g2);
    EXPECT_EQ(segmentsOf(g2), (std::vector<Segment>{ab, ab, bc}));
    EXPECT_EQ(listsOf(*mesh), blocked);

    mesh->unblockZones(3, &g1);
    EXPECT_TRUE(segmentsOf(g1).empty());
    EXPECT_EQ(listsOf(*mesh), "[open 0 | ][open 0 1 | ][open 2 1 | ][open 2 | ]");
    EXPECT_EQ(test::navMeshInvariantError(*mesh), "");

    // Layer 35 is layer 3.
    mesh->blockZones(35, nullptr);
    EXPECT_EQ(listsOf(*mesh), blocked);
}

TEST(NavMeshBlocking, BlockingAndUnblockingALayerLeavesTheGeometryAsItWas) {
    const auto mesh = meshOf(fourInARow());
    const std::unique_ptr<BoundingGeometry2D> g = mesh->createBoundaryGeometry();
    const std::vector<Segment> before = segmentsOf(*g);
    ASSERT_EQ(before.size(), 10u);
    mesh->blockZones(3, g.get());
    EXPECT_EQ(segmentsOf(*g).size(), 13u);
    mesh->unblockZones(3, g.get());
    EXPECT_EQ(segmentsOf(*g), before);
}

TEST(NavMeshBlocking, MasksBlockTheZonesHoldingAllTheirBits) {
    const auto mesh = meshOf({square(0, 0, 10, 10, 0x3), square(10, 0, 20, 10, 0x1), square(20, 0, 30, 10, 0x2),
                              square(30, 0, 40, 10, 0x7)});
    mesh->blockZonesWithMask(0x3, nullptr);
    std::vector<bool> blocked;
    for (const NavMeshZone& zone : mesh->zones()) blocked.push_back(zone.blocked);
    EXPECT_EQ(blocked, (std::vector<bool>{true, false, false, true}));
}

TEST(NavMeshBlocking, MaskOfNoBitsBlocksEveryZone) {
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "NAVM" : "headerless");
        const auto mesh = meshOf(fourInARow(), header);
        if (!header) {
            for (int32_t layer = 0; layer < 32; ++layer) mesh->blockZones(layer, nullptr);
            EXPECT_EQ(listsOf(*mesh), "[open 0 | ][open 0 1 | ][open 1 2 | ][open 2 | ]");
        }
        mesh->blockZonesWithMask(1u << 3, nullptr);
        EXPECT_EQ(mesh->getZone(0)->blocked, header);
        mesh->blockZonesWithMask(0, nullptr);
        for (const NavMeshZone& zone : mesh->zones()) EXPECT_TRUE(zone.blocked);
        for (const NavMeshPortal& portal : mesh->portals()) EXPECT_TRUE(portal.closed);
        EXPECT_EQ(test::navMeshInvariantError(*mesh), "");
    }
}

TEST(NavMeshBlocking, QueriesSeeTheBlockedZone) {
    const auto mesh = meshOf(twoSquares());
    mesh->blockZone(mesh->getZone(1));
    const std::unique_ptr<BoundingGeometry2D> g = mesh->createBoundaryGeometry();
    EXPECT_EQ(segmentsOf(*g), (std::vector<Segment>{{0, 0, 10, 0}, {10, 10, 0, 10}, {0, 10, 0, 0}}));

    EXPECT_EQ(mesh->findZone({15, 0, 5}), mesh->getZone(1));
    EXPECT_EQ(mesh->clampToWalkable({15, 0, 5}, 0), (Vector3{10, 0, 5}));
    Vector3 out;
    int32_t edge = -1;
    EXPECT_EQ(mesh->findNearestPoint(out, &edge, -1, {15, 7, 5}), mesh->getZone(0));
    EXPECT_EQ(out, (Vector3{10, 0, 5}));
    EXPECT_EQ(edge, 1);
    EXPECT_FALSE(mesh->traceLine(&out, nullptr, {5, 0, 5}, {15, 0, 5}));
    EXPECT_NEAR(out.x, 10, 1e-3);
    EXPECT_NEAR(out.z, 5, 1e-3);
}

// The blocked zone's own border is nearer than any open zone's: the point
// found still lies on the nearest open zone.
TEST(NavMeshBlocking, TheNearestPointSkipsABlockedZoneThatIsNearer) {
    const auto mesh = meshOf(twoSquares());
    mesh->blockZone(mesh->getZone(1));
    const struct {
        const char* name;
        Vector3 point;
        Vector3 nearest;
    } rows[] = {
        {"inside, near its far side", {18, 7, 5}, {10, 0, 5}},
        {"inside, near its top", {15, 0, 9.5f}, {10, 0, 9.5f}},
        {"outside, beyond it", {26, 0, 5}, {10, 0, 5}},
    };
    for (const auto& row : rows) {
        Vector3 out;
        int32_t edge = -1;
        EXPECT_EQ(mesh->findNearestPoint(out, &edge, -1, row.point), mesh->getZone(0)) << row.name;
        EXPECT_EQ(edge, 1) << row.name;
        const Vector3 clamped = mesh->clampToWalkable(row.point, 0);
        for (const Vector3& got : {out, clamped}) {
            EXPECT_NEAR(got.x, row.nearest.x, 1e-5f) << row.name;
            EXPECT_NEAR(got.z, row.nearest.z, 1e-5f) << row.name;
        }
    }
}

TEST(NavMeshBlocking, ARandomRunKeepsTheRules) {
    const auto mesh = meshOf(navtools::squareGridPolygons(10, 10, 1, 0, 0, [](int32_t c, int32_t r) {
        return (1u << (c % 4)) | (1u << (4 + r % 3));
    }));
    ASSERT_EQ(mesh->portalCount(), 180);
    RandomGenerator random(1);
    BoundingGeometry2D geometry;
    for (int step = 0; step < 1000; ++step) {
        BoundingGeometry2D* g = step % 2 ? &geometry : nullptr;
        switch (random.nextInt(0, 4)) {
            case 0:
                mesh->blockZone(mesh->getZone(random.nextInt(0, 99)));
                break;
            case 1:
                mesh->unblockZone(mesh->getZone(random.nextInt(0, 99)));
                break;
            case 2:
                mesh->blockZones(random.nextInt(0, 7), g);
                break;
            case 3:
                mesh->unblockZones(random.nextInt(0, 7), g);
                break;
            default: {
                const uint32_t mask = random.nextInt(0, 49) == 0
                                          ? 0u
                                          : (1u << random.nextInt(0, 7)) | (1u << random.nextInt(0, 7));
                mesh->blockZonesWithMask(mask, g);
            }
        }
        ASSERT_EQ(test::navMeshInvariantError(*mesh), "") << "step " << step;
    }
    for (int32_t layer = 0; layer < 8; ++layer) mesh->unblockZones(layer, nullptr);
    for (const NavMeshPortal& portal : mesh->portals()) EXPECT_FALSE(portal.closed);
    for (const NavMeshZone& zone : mesh->zones()) EXPECT_EQ(zone.openPortals.size(), zone.getEdges().size());
}

}  // namespace
}  // namespace keld
