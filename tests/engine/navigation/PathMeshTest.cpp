// Path search on navigation meshes: the three portal searches, their ends
// (short routes, snapping, the end inside the start zone), blocked zones,
// the node budget, and the pool left empty after every search.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavTestSupport.h"
#include "engine/navigation/Path.h"
#include "engine/navigation/SearchNodePool.h"

namespace keld {
namespace {

using test::meshOf;
using test::MeshOptions;
using test::NavPolygon;
using test::square;

std::vector<NavPolygon> corridorPolygons() { return test::corridor(); }
std::vector<NavPolygon> lTurn() {
    return {square(0, 0, 10, 10), square(10, 0, 20, 10), square(10, 10, 20, 20), square(10, 20, 20, 30)};
}
std::vector<NavPolygon> uTurn() { return {square(0, 0, 30, 10), square(30, 0, 40, 30), square(0, 20, 30, 30)}; }
std::vector<NavPolygon> gate() {
    return {square(0, 0, 10, 10), square(10, 0, 20, 10, 0x201), square(20, 0, 30, 10), square(0, 10, 30, 20)};
}

// "(x,z) (x,z) ..." of the path's waypoints, with the flags that are set.
std::string meshRoute(const Path& path) {
    std::ostringstream out;
    out << std::setprecision(7);
    for (int32_t i = 0; i < path.getWaypointCount(); ++i) {
        const Waypoint& w = path.getWaypoint(i);
        out << (i ? " " : "") << "(" << w.x << "," << w.y << ")";
        EXPECT_EQ(w.z, 0.0f);
        EXPECT_EQ(w.tag, -1);
    }
    if (path.isIncomplete()) out << (path.getWaypointCount() ? " " : "") << "incomplete";
    if (path.isFailed()) out << (path.getWaypointCount() || path.isIncomplete() ? " " : "") << "failed";
    return out.str();
}

std::string find(NavMesh& mesh, float sx, float sz, float ex, float ez) {
    const int32_t synchronised = syncRandomDrawCount(), local = localRandomDrawCount();
    Path path;
    path.setNavMesh(&mesh);
    path.find(sx, sz, 0, ex, ez, 0);
    EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);
    EXPECT_EQ(syncRandomDrawCount(), synchronised) << "searches draw nothing";
    EXPECT_EQ(localRandomDrawCount(), local);
    return meshRoute(path);
}

TEST(PathMesh, PortalSearchesPullTheirRoutesTight) {
    const struct {
        const char* name;
        std::vector<NavPolygon> zones;
        bool header;
        MeshOptions options;
        float sx, sz, ex, ez;
        const char* route;
    } rows[] = {
        {"corridor", corridorPolygons(), true, {}, 5, 5, 25, 5, "(5,5) (25,5)"},
        {"L-turn", lTurn(), true, {}, 5, 2, 15, 28, "(5,2) (10,10) (15,28)"},
        {"L-turn, sampled", lTurn(), true, {true, 4}, 5, 2, 15, 28, "(5,2) (10,10) (15,28)"},
        {"U-turn", uTurn(), true, {}, 5, 5, 5, 25, "(5,5) (30,10) (30,20) (5,25)"},
        {"U-turn, midpoints", uTurn(), false, {}, 5, 5, 5, 25, "(5,5) (30,5) (30,25) (5,25)"},
        {"corridor from off the mesh", corridorPolygons(), true, {}, -5, 5, 25, 5, "(-5,5) (0,5) (25,5)"},
        {"corridor to off the mesh", corridorPolygons(), true, {}, 5, 5, 35, 5, "(5,5) (30,5) (35,5)"},
        {"corridor, midpoints, from off the mesh", corridorPolygons(), false, {}, -5, 5, 25, 5, "(-5,5) (0,5) (25,5)"},
        {"under one unit, off the mesh: no search", corridorPolygons(), true, {}, -50, -50, -50.5f, -50, "(-50,-50) (-50.5,-50)"},
        {"within one zone", corridorPolygons(), true, {}, 2, 2, 8, 7, "(2,2) (8,7)"},
    };
    for (const auto& row : rows) {
        const auto mesh = meshOf(row.zones, row.header, row.options);
        EXPECT_EQ(find(*mesh, row.sx, row.sz, row.ex, row.ez), row.route) << row.name;
    }
}

TEST(PathMesh, BlockedZonesAreWalkedAround) {
    const auto mesh = meshOf(gate());
    EXPECT_EQ(find(*mesh, 5, 5, 25, 5), "(5,5) (25,5)");
    mesh->blockZones(9, nullptr);
    EXPECT_EQ(find(*mesh, 5, 5, 25, 5), "(5,5) (10,10) (20,10) (25,5)");
    mesh->unblockZones(9, nullptr);
    EXPECT_EQ(find(*mesh, 5, 5, 25, 5), "(5,5) (25,5)");

    // The end in a blocked zone: inside the start zone (within its 1e-4
    // relative tolerance) the portal searches go straight; the midpoint
    // search snaps it onto zone 0 first.
    for (const bool header : {true, false}) {
        const auto two = meshOf(test::twoSquares(), header);
        two->blockZone(two->getZone(1));
        EXPECT_EQ(find(*two, 5, 5, 10.00005f, 5), header ? "(5,5) (10.00005,5)" : "(5,5) (10,5)") << header;
    }

    // The middle of the corridor blocked: no route.
    const auto cut = meshOf(corridorPolygons());
    cut->blockZone(cut->getZone(1));
    EXPECT_EQ(find(*cut, 5, 5, 25, 5), "(5,5) failed");
}

TEST(PathMesh, TheBudgetStopsASearchThatStillEndsAtTheEnd) {
    // 60 x 60 unit squares; column 30 blocked but its top zone: the way
    // round is longer than the node budget reaches.
    const auto mesh = meshOf(navtools::squareGridPolygons(60, 60, 1, 0, 0, [](int32_t c, int32_t r) {
        return c == 30 && r < 59 ? 0x2u : 0x1u;
    }));
    mesh->blockZones(1, nullptr);
    Path path;
    path.setNavMesh(mesh.get());
    path.find(29.5f, 0.5f, 0, 31.5f, 0.5f, 0);
    EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);
    EXPECT_TRUE(path.isIncomplete());
    EXPECT_FALSE(path.isFailed());
    ASSERT_GE(path.getWaypointCount(), 3);
    const Waypoint& last = path.getWaypoint(path.getWaypointCount() - 1);
    EXPECT_EQ(last.x, 31.5f);
    EXPECT_EQ(last.y, 0.5f);
    // The best node reached lies on the way round, not beside the end; the
    // route to it runs through a portal's midpoint.
    EXPECT_EQ(meshRoute(path), "(29.5,0.5) (20.5,35) (20,36) (31.5,0.5) incomplete");
}

TEST(PathMesh, FarRoutesKeepTheirOrder) {
    // Squares a million units across: costs in thousandths pass the int32
    // range and are held at its top.
    std::vector<NavPolygon> far;
    for (int i = 0; i < 5; ++i) far.push_back(square(float(i) * 1e6f, 0, float(i + 1) * 1e6f, 1e6f));
    far.push_back(square(0, 1e6f, 5e6f, 2e6f));
    for (const bool header : {true, false}) {
        const auto mesh = meshOf(far, header);
        mesh->blockZone(mesh->getZone(2));
        Path path;
        path.setNavMesh(mesh.get());
        path.find(5e5f, 5e5f, 0, 4.5e6f, 5e5f, 0);
        EXPECT_FALSE(path.isFailed()) << header;
        EXPECT_GT(path.getWaypointCount(), 2) << header;
        EXPECT_EQ(path.getWaypoint(path.getWaypointCount() - 1).x, 4.5e6f) << header;
        EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);
    }
}

TEST(PathMesh, NoSearchSpaceOrADisabledSearchFails) {
    Path path;
    path.find(0, 0, 0, 10, 10, 0);
    EXPECT_EQ(meshRoute(path), "failed");
    const auto mesh = meshOf(corridorPolygons());
    path.setNavMesh(mesh.get());
    path.setSearchDisabled(1);
    path.find(5, 5, 0, 25, 5, 0);
    EXPECT_EQ(meshRoute(path), "failed");
    path.setNavMesh(mesh.get());
    path.find(5, 5, 0, 25, 5, 0);
    EXPECT_EQ(meshRoute(path), "(5,5) (25,5)");
    // A mesh that is gone is no search space.
    {
        auto doomed = meshOf(corridorPolygons());
        path.setNavMesh(doomed.get());
    }
    path.find(5, 5, 0, 25, 5, 0);
    EXPECT_EQ(meshRoute(path), "failed");
}

}  // namespace
}  // namespace keld
