// The movement on a zone-cost grid, alone and with a boundary: searches
// around walls, each mover's own closed zones and costs on the shared grid,
// the straight-line test over sight-closed zones. Then the keep-away
// searches' order of directions (seven angles twice on a grid, thirteen on a
// mesh) and a follower that never re-plans while nobody moves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/display/DisplayObject.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "support/FighterHarness.h"
#include "support/FrameworkTestSupport.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld {
namespace {

using test::SimStepper;

constexpr float kMovementGridPi = 3.14159265f;

// Square cells of `cell` units from (corner, corner), n x n; the value of a
// cell is what `zoneOf` says of its centre.
std::unique_ptr<NavGrid> movementGridOf(float cell, float corner, int32_t n, const std::function<int8_t(float, float)>& zoneOf) {
    std::vector<int8_t> cells;
    for (int32_t row = 0; row < n; ++row)
        for (int32_t column = 0; column < n; ++column)
            cells.push_back(zoneOf(corner + (float(column) + 0.5f) * cell, corner + (float(row) + 0.5f) * cell));
    const std::string bytes = navtools::writeNavGridBytes(cell, corner, corner, n, n, cells);
    auto grid = std::make_unique<NavGrid>();
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    grid->read(stream);
    return grid;
}

// Every point of the path's polyline, a unit apart.
std::vector<std::pair<float, float>> movementPathSamples(const Path& path) {
    std::vector<std::pair<float, float>> out;
    for (int32_t i = 0; i + 1 < path.getWaypointCount(); ++i) {
        const Waypoint& a = path.getWaypoint(i);
        const Waypoint& b = path.getWaypoint(i + 1);
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        for (float t = 0.0f; t <= length; t += 1.0f)
            out.push_back({a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length});
    }
    return out;
}

float movementDegreesOf(float x, float z) {
    const float d = std::atan2(z, x) * 180.0f / kMovementGridPi;
    return d < 0.0f ? d + 360.0f : d;
}

class GridMovementTest : public ::testing::Test {
protected:
    GridMovementTest() { Game3DMovement::resetSharedZoneBlocking(); }
    ~GridMovementTest() override {
        movers.clear();
        Game3DMovement::resetSharedZoneBlocking();
    }
    Game3DMovement& mover(float x, float z, NavGrid* grid) {
        bodies.push_back(std::make_unique<DisplayObject>());
        bodies.back()->setPosition(x, 0.0f, z);
        movers.push_back(std::make_unique<Game3DMovement>(bodies.back().get()));
        movers.back()->navGrid = grid;
        movers.back()->moveSpeed = 5.0f;
        return *movers.back();
    }
    // Updates until the path ends (at most `limit`); the positions walked.
    std::vector<std::pair<float, float>> walk(Game3DMovement& m, int limit) {
        std::vector<std::pair<float, float>> walked;
        for (int n = 0; m.hasPath() && n < limit; ++n) {
            sim.frames(1);
            walked.push_back({m.getModel()->x, m.getModel()->z});
        }
        return walked;
    }
    SimStepper sim;
    std::vector<std::unique_ptr<DisplayObject>> bodies;
    std::vector<std::unique_ptr<Game3DMovement>> movers;
};

// 40 x 40 cells of 5 units over [-100, 100]; a wall (no zone) at x in
// [0, 5) below z = 60.
int8_t movementWallBelow60(float x, float z) { return x >= 0.0f && x < 5.0f && z < 60.0f ? int8_t(-1) : int8_t(0); }

TEST_F(GridMovementTest, PlansAroundAWallAndWalksToTheGoal) {
    auto grid = movementGridOf(5.0f, -100.0f, 40, movementWallBelow60);
    Game3DMovement& m = mover(-50.0f, 0.0f, grid.get());
    m.goToPoint(0, 50.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(m.hasPath());
    EXPECT_FALSE(m.path.isFailed());
    EXPECT_GT(m.path.getWaypointCount(), 2);
    // Round the wall's top: at least the two legs through (2.5, 60).
    EXPECT_GT(m.path.getTotalLength(), 2.0f * std::hypot(52.5f, 60.0f) - 1.0f);
    const auto walked = walk(m, 200);
    EXPECT_FALSE(m.hasPath());
    for (const auto& [x, z] : walked) EXPECT_NE(grid->zoneAt(x, z), -1) << x << " " << z;
    EXPECT_NEAR(m.getModel()->x, 50.0f, 1e-3f);
    EXPECT_NEAR(m.getModel()->z, 0.0f, 1e-3f);
    EXPECT_EQ(m.getIntProperty("moving"), 0);
}

// Moved by something else while walking: the next update plans again from
// where the fighter stands instead of snapping it back onto the old path.
TEST_F(GridMovementTest, MovedByOthersPlansAgainFromThere) {
    auto grid = movementGridOf(5.0f, -100.0f, 40, [](float, float) { return int8_t(0); });
    Game3DMovement& m = mover(-50.0f, 0.0f, grid.get());
    m.goToPoint(0, 50.0f, 0.0f, 0.0f, 0.0f);
    sim.frames(3);
    ASSERT_TRUE(m.hasPath());
    m.getModel()->setPosition(m.getModel()->x, 0.0f, 30.0f);
    sim.frames(1);
    EXPECT_NEAR(m.path.getWaypoint(0).y, 30.0f, 1e-3f);
    EXPECT_GT(m.getModel()->z, 25.0f);
    walk(m, 100);
    EXPECT_NEAR(m.getModel()->x, 50.0f, 1e-3f);
    EXPECT_NEAR(m.getModel()->z, 0.0f, 1e-3f);
}

// Zone 1 is a block in the middle; each mover's closed zones and costs go
// onto the shared grid only for its own search and are undone by the next.
TEST_F(GridMovementTest, ClosedZonesAndCostsBelongToTheirMover) {
    auto grid = movementGridOf(5.0f, -100.0f, 40, [](float x, float z) {
        return std::fabs(x) < 20.0f && std::fabs(z) < 40.0f ? int8_t(1) : int8_t(0);
    });
    Game3DMovement& closed = mover(-50.0f, 0.0f, grid.get());
    closed.closedGridZones[1] = true;
    Game3DMovement& costly = mover(-50.0f, 0.0f, grid.get());
    costly.gridZoneCosts[1] = 50.0f;
    Game3DMovement& plain = mover(-50.0f, 0.0f, grid.get());
    // A costly zone is only skirted (the search may cut its corner); a
    // closed one is never entered.
    const struct {
        const char* name;
        Game3DMovement* m;
        bool straight;
    } rows[] = {{"closed", &closed, false}, {"plain after closed", &plain, true}, {"costly", &costly, false},
                {"plain after costly", &plain, true}, {"closed again", &closed, false}};
    for (const auto& r : rows) {
        r.m->goToPoint(0, 50.0f, 0.0f, 0.0f, 0.0f);
        ASSERT_TRUE(r.m->hasPath()) << r.name;
        if (r.straight) EXPECT_NEAR(r.m->path.getTotalLength(), 100.0f, 1e-3f) << r.name;
        else EXPECT_GT(r.m->path.getTotalLength(), 120.0f) << r.name;
        if (r.m != &closed) continue;
        for (const auto& [x, z] : movementPathSamples(r.m->path)) EXPECT_NE(grid->zoneAt(x, z), 1) << r.name << " " << x << " " << z;
    }
    // The plain mover's view put zone 1 back to cost 1 and opened it.
    plain.applyGridZoneCosts(false);
    EXPECT_EQ(grid->zoneCost[1], 1.0f);
    EXPECT_FALSE(grid->isClosedZone(1));
}

// With a boundary beside the grid, a sweep that arrives gives the straight
// line; a blocked sweep hands the way to the grid search. The boundary
// decides, not the grid's own cells.
TEST_F(GridMovementTest, WithABoundaryTheSweepDecidesBeforeTheGrid) {
    auto grid = movementGridOf(5.0f, -100.0f, 40, movementWallBelow60);
    BoundingGeometry2D walls;
    const struct {
        const char* name;
        bool wallInBoundary;
        float goalX, goalZ;
        bool straight;
    } rows[] = {{"same side", true, -10.0f, 30.0f, true},
                {"across the wall", true, 50.0f, 0.0f, false},
                {"wall only in the grid", false, 50.0f, 0.0f, true}};
    for (const auto& r : rows) {
        Game3DMovement& m = mover(-50.0f, 0.0f, grid.get());
        m.boundary = &walls;
        if (r.wallInBoundary) m.addBoundarySegment(2.5f, -100.0f, 2.5f, 60.0f);
        m.goToPoint(0, r.goalX, 0.0f, r.goalZ, 0.0f);
        ASSERT_TRUE(m.hasPath()) << r.name;
        if (r.straight) {
            ASSERT_EQ(m.path.getWaypointCount(), 2) << r.name;
            EXPECT_EQ(m.path.getWaypoint(0).x, -50.0f);
            EXPECT_EQ(m.path.getWaypoint(1).x, r.goalX);
            EXPECT_EQ(m.path.getWaypoint(1).y, r.goalZ);
        } else {
            EXPECT_GT(m.path.getWaypointCount(), 2) << r.name;
            EXPECT_GT(m.path.getTotalLength(), 2.0f * std::hypot(52.5f, 60.0f) - 1.0f) << r.name;
        }
        m.boundary = nullptr;
    }
}

// Zone 2 is a stripe at x in [10, 20), and a wall (no zone) stands at x in
// [30, 35) above z = 50. The straight-line test on a grid walks the line
// only when the mover has sight-closed zones.
TEST_F(GridMovementTest, StraightLineTestOverSightClosedZones) {
    auto grid = movementGridOf(5.0f, -100.0f, 40, [](float x, float z) {
        if (x >= 30.0f && x < 35.0f && z > 50.0f) return int8_t(-1);
        return x >= 10.0f && x < 20.0f ? int8_t(2) : int8_t(0);
    });
    const struct {
        const char* name;
        std::map<int32_t, bool> sight, planning;
        float toX, z;
        bool clear;
    } rows[] = {{"no sight set", {}, {}, 50.0f, 3.0f, true},
                {"no sight set, across the wall", {}, {}, 50.0f, 60.0f, true},
                {"only the planning set", {}, {{2, true}}, 50.0f, 3.0f, true},
                {"across zone 2", {{2, true}}, {}, 50.0f, 3.0f, false},
                {"short of zone 2", {{2, true}}, {}, 5.0f, 3.0f, true},
                {"zone 2 marked open", {{2, false}}, {}, 50.0f, 3.0f, true},
                {"another zone closed", {{3, true}}, {}, 50.0f, 3.0f, true},
                {"another zone closed, across the wall", {{3, true}}, {}, 50.0f, 60.0f, false}};
    for (const auto& r : rows) {
        Game3DMovement& m = mover(-50.0f, 0.0f, grid.get());
        m.sightClosedGridZones = r.sight;
        m.closedGridZones = r.planning;
        EXPECT_EQ(m.isStraightPathClear(false, -50.0f, 0.0f, r.z, r.toX, 0.0f, r.z), r.clear) << r.name;
    }
}

// Following with a spot 20 to the leader's right, on a grid: a spot in a
// zone closed for the mover moves to the open cell nearest the leader, but
// only within the spot's distance; the path then ends at the leader.
TEST_F(GridMovementTest, ClosedSpotMovesToTheNearestOpenCellWithinReach) {
    const struct {
        const char* name;
        float blockHalfWidth;  // zone 1: |z| and |x| below it, or x in [10, 30)
        bool leaderInside;
        bool closed;
        float goalX, goalZ;
    } rows[] = {{"open spot", 10.0f, false, false, 20.0f, 0.0f},
                {"closed spot, the leader's cell open", 10.0f, false, true, 2.5f, 2.5f},
                {"nothing open within 20: kept", 30.0f, true, true, 20.0f, 0.0f},
                {"nothing open at all: kept", 1000.0f, true, true, 20.0f, 0.0f}};
    Game3DModel leader;
    leader.setPosition(0.0f, 0.0f, 0.0f);
    for (const auto& r : rows) {
        auto grid = movementGridOf(5.0f, -100.0f, 40, [&](float x, float z) {
            const float left = r.leaderInside ? -r.blockHalfWidth : 10.0f;
            const float right = r.leaderInside ? r.blockHalfWidth : 30.0f;
            return x >= left && x < right && std::fabs(z) < r.blockHalfWidth ? int8_t(1) : int8_t(0);
        });
        Game3DMovement& m = mover(-50.0f, 0.0f, grid.get());
        m.spreadAroundFollowed = 0;
        m.followOffset[0] = 20.0f;
        if (r.closed) m.closedGridZones[1] = true;
        m.followModel(&leader, 1, 5.0f);
        ASSERT_TRUE(m.hasPath()) << r.name;
        const int32_t n = m.path.getWaypointCount();
        const Waypoint& goal = m.path.getWaypoint(n - m.legsToFollowed);
        EXPECT_NEAR(goal.x, r.goalX, 1e-3f) << r.name;
        EXPECT_NEAR(goal.y, r.goalZ, 1e-3f) << r.name;
        EXPECT_NEAR(m.path.getWaypoint(n - 1).x, 0.0f, 1e-3f) << r.name;
        EXPECT_NEAR(m.path.getWaypoint(n - 1).y, 0.0f, 1e-3f) << r.name;
        m.setFollowedModel(nullptr);
    }
}

// Keep-away on a grid whose cells are zones by direction from the origin:
// 24 sectors of 15 degrees, inside r 40 zones 0-23 and outside 24-47. The
// mover stands at (-10, 0) and keeps 50 away from the origin, so the first
// offset points at 180 degrees, 50 out. The series turns it to 195, 180,
// 210, 165, 240, 120 and 315 degrees; then the same at max(1.05 x 10,
// 0.5 x 50) = 25 out; then 25 out at 180.
int8_t movementSectorZone(float x, float z) {
    const int32_t sector = int32_t(std::lround(movementDegreesOf(x, z) / 15.0f)) % 24;
    return int8_t(sector + (std::hypot(x, z) >= 40.0f ? 24 : 0));
}

TEST_F(GridMovementTest, KeepAwayTriesSevenAnglesTwice) {
    auto grid = movementGridOf(2.0f, -100.0f, 100, movementSectorZone);
    const struct {
        const char* name;
        std::vector<std::pair<float, bool>> open;  // degrees, outside r 40
        float degrees, radius;
    } rows[] = {{"straight away open", {{180.0f, true}}, 180.0f, 50.0f},
                {"first turn", {{195.0f, true}, {210.0f, true}}, 195.0f, 50.0f},
                {"third turn", {{210.0f, true}}, 210.0f, 50.0f},
                {"sixth turn", {{120.0f, true}}, 120.0f, 50.0f},
                {"seventh turn", {{315.0f, true}}, 315.0f, 50.0f},
                {"45 is not in the series: the nearer ring", {{225.0f, true}, {165.0f, false}}, 165.0f, 25.0f},
                {"nothing open", {}, 180.0f, 25.0f}};
    for (const auto& r : rows) {
        Game3DMovement& m = mover(-10.0f, 0.0f, grid.get());
        for (int32_t zone = 0; zone < 48; ++zone) m.closedGridZones[zone] = true;
        for (const auto& [degrees, outside] : r.open)
            m.closedGridZones[int32_t(std::lround(degrees / 15.0f)) % 24 + (outside ? 24 : 0)] = false;
        m.keepAwayFromPoint(0.0f, 0.0f, 0.0f, 50.0f);
        EXPECT_EQ(m.moveState, 2);
        EXPECT_NEAR(std::hypot(m.destination[0], m.destination[2]), r.radius, 1e-3f) << r.name;
        EXPECT_NEAR(movementDegreesOf(m.destination[0], m.destination[2]), r.degrees, 1e-3f) << r.name;
    }
    // With nothing open the fighter creeps out in growing steps and settles
    // once it is far enough.
    Game3DMovement& last = *movers.back();
    int frames = 0;
    while ((last.hasPath() || last.getIntProperty("moving") != 0) && frames < 300) {
        sim.frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 300);
    EXPECT_GE(std::hypot(last.getModel()->x, last.getModel()->z), 50.0f - 1e-3f);
    const float x = last.getModel()->x;
    sim.frames(30);
    EXPECT_FALSE(last.hasPath());
    EXPECT_EQ(last.getModel()->x, x);
}

// Keep-away on a mesh of 13 wedges round the origin (r < 55), wedge k
// centred at 180 + k x 360/13 degrees (k = -6 ... 6, zones 0-12), inside a
// ring of 13 open quads (r 55 to 100). The mover at (-10, 0) keeps 50 away
// from the origin; closed wedges are closed for it alone. The search turns
// +1, -1, +2, -2 ... steps and stops at the first open wedge: at most 12
// turns, -6 being the last.
class WedgeMeshTest : public ::testing::Test {
protected:
    static constexpr float kStep = 360.0f / 13.0f;
    WedgeMeshTest() {
        Game3DMovement::resetSharedZoneBlocking();
        std::vector<navtools::NavPolygon> polygons;
        auto at = [](float radius, float degrees) {
            const float r = degrees * kMovementGridPi / 180.0f;
            return PointXZ{radius * std::cos(r), radius * std::sin(r)};
        };
        for (int k = -6; k <= 6; ++k) {
            const float a = 180.0f + float(k) * kStep, h = kStep / 2.0f;
            polygons.push_back({1u, {{0.0f, 0.0f}, at(55.0f, a - h), at(55.0f, a + h)}});
        }
        for (int k = -6; k <= 6; ++k) {
            const float a = 180.0f + float(k) * kStep, h = kStep / 2.0f;
            polygons.push_back({1u, {at(55.0f, a - h), at(100.0f, a - h), at(100.0f, a + h), at(55.0f, a + h)}});
        }
        const std::string bytes = navtools::writeNavMeshBytes(polygons, true, 1);
        ReadStream stream(bytes.data(), int32_t(bytes.size()));
        mesh.read(stream);
    }
    ~WedgeMeshTest() override { Game3DMovement::resetSharedZoneBlocking(); }
    SimStepper sim;
    NavMesh mesh;
};

TEST_F(WedgeMeshTest, KeepAwayTriesAtMostTwelveTurns) {
    ASSERT_EQ(mesh.zoneCount(), 26);
    const struct {
        const char* name;
        std::set<int> open;
        int turns;  // total turn in steps of 360/13 degrees
    } rows[] = {{"straight away open", {0, 3}, 0},   {"+1 first", {1, -1}, 1}, {"-1 second", {-1, 2}, -1},
                {"+2 before -2", {2, -2}, 2},         {"-2 before +3", {-2, 3}, -2},
                {"-6 is the twelfth turn", {-6}, -6}, {"+6 before -6", {6, -6}, 6}};
    for (const auto& r : rows) {
        DisplayObject body;
        body.setPosition(-10.0f, 0.0f, 0.0f);
        Game3DMovement m(&body);
        m.setNavMesh(&mesh);
        for (int k = -6; k <= 6; ++k)
            if (!r.open.count(k)) m.setZonePassable(k + 6, false);
        m.keepAwayFromPoint(0.0f, 0.0f, 0.0f, 50.0f);
        EXPECT_NEAR(std::hypot(m.destination[0], m.destination[2]), 50.0f, 0.01f) << r.name;
        const float expected = 180.0f + float(r.turns) * kStep;
        EXPECT_NEAR(movementDegreesOf(m.destination[0], m.destination[2]), expected < 0.0f ? expected + 360.0f : expected,
                    0.01f)
            << r.name;
    }
}

TEST_F(WedgeMeshTest, NoOpenWedgeEndsOnTheRingAndSettles) {
    DisplayObject body;
    body.setPosition(-10.0f, 0.0f, 0.0f);
    Game3DMovement m(&body);
    m.setNavMesh(&mesh);
    m.moveSpeed = 10.0f;
    for (int32_t zone = 0; zone < 13; ++zone) m.setZonePassable(zone, false);
    m.keepAwayFromPoint(0.0f, 0.0f, 0.0f, 50.0f);
    // The best of the 13 looks: on the ring's inner border (chords between
    // r 55 corners), open ground.
    const float r = std::hypot(m.destination[0], m.destination[2]);
    EXPECT_GE(r, 55.0f * std::cos(kStep / 2.0f * kMovementGridPi / 180.0f) - 0.01f);
    EXPECT_LE(r, 55.01f);
    int frames = 0;
    while ((m.hasPath() || m.getIntProperty("moving") != 0) && frames < 100) {
        sim.frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 100);
    EXPECT_GE(std::hypot(body.x, body.z), 50.0f);
}

// A goal off the mesh or in a zone closed for the mover: moved onto the
// nearest open ground; with keepGoalOffMesh kept (the search adds the last
// leg to it) and walked to.
TEST(MovementOffMesh, KeepGoalOffMeshKeepsTheGoal) {
    SimStepper sim;
    Game3DMovement::resetSharedZoneBlocking();
    const std::string bytes = navtools::writeNavMeshBytes(
        navtools::squareGridPolygons(4, 4, 20.0f, -40.0f, -40.0f, [](int32_t, int32_t) { return 1u; }), true, 1);
    NavMesh mesh;
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    mesh.read(stream);
    const int32_t closedZone = mesh.findZone(Vector3{30.0f, 0.0f, 10.0f})->index;
    const struct {
        const char* name;
        bool keep;
        float goalX, endX, endZ;
        int32_t waypoints;
        bool failed;
    } rows[] = {{"off the mesh", false, 70.0f, 40.0f, 10.0f, 2, false},
                {"off the mesh, kept", true, 70.0f, 70.0f, 10.0f, 3, false},
                {"closed zone: its nearest open border", false, 30.0f, 30.0f, 0.0f, 3, false},
                {"closed zone, kept", true, 30.0f, 30.0f, 10.0f, 4, false}};
    for (const auto& r : rows) {
        DisplayObject body;
        body.setPosition(-30.0f, 0.0f, 10.0f);
        Game3DMovement m(&body);
        m.setNavMesh(&mesh);
        m.moveSpeed = 10.0f;
        m.keepGoalOffMesh = r.keep ? 1 : 0;
        if (r.goalX < 40.0f) m.setZonePassable(closedZone, false);
        m.goToPoint(0, r.goalX, 0.0f, 10.0f, 0.0f);
        ASSERT_EQ(m.path.getWaypointCount(), r.waypoints) << r.name;
        EXPECT_EQ(m.path.isFailed(), r.failed) << r.name;
        for (int i = 0; i < 30 && m.hasPath(); ++i) sim.frames(1);
        EXPECT_FALSE(m.hasPath()) << r.name;
        EXPECT_NEAR(body.x, r.endX, 1e-3f) << r.name;
        EXPECT_NEAR(body.z, r.endZ, 1e-3f) << r.name;
    }
    Game3DMovement::resetSharedZoneBlocking();
}

// Counts the re-plans toward the followed fighter.
class ReplanCountingMovement : public Game3DMovement {
public:
    using Game3DMovement::Game3DMovement;
    void refreshDestination() override {
        ++refreshes;
        Game3DMovement::refreshDestination();
    }
    int refreshes = 0;
};

TEST(MovementFollowing, NoReplanWhileNobodyMoves) {
    test::FighterHarness h(5);
    Game3DModel* leader = h.spawn(1, 0.0f, 0.0f, "");
    Game3DModel* follower = h.spawn(2, -100.0f, 0.0f, "");
    auto* m = new ReplanCountingMovement(follower);
    follower->setMovement(m);
    m->setNavMesh(&h.navMesh());
    m->moveSpeed = 5.0f;
    // Spots round the leader are the fighter's business; the path goes to
    // the leader itself.
    m->spreadAroundFollowed = 0;
    for (int i = 0; i < 90 && !m->canMove(); ++i) h.step(1);
    ASSERT_TRUE(m->canMove());
    m->followModel(leader, 1, 30.0f);
    ASSERT_TRUE(m->hasPath());
    EXPECT_FALSE(m->path.isIncomplete());
    // Walking: the same path all the way, never searched again.
    float travelled = 0.0f;
    int updates = 0;
    while (m->hasPath() && updates < 100) {
        m->update();
        ++updates;
        if (m->hasPath()) {
            EXPECT_GT(m->path.getTravelled(), travelled);
            travelled = m->path.getTravelled();
        }
    }
    EXPECT_FALSE(m->hasPath());
    const float x = follower->x;
    EXPECT_NEAR(x, -30.0f, 5.0f);
    for (int i = 0; i < 100; ++i) m->update();
    EXPECT_EQ(m->refreshes, 0);
    EXPECT_FALSE(m->hasPath());
    EXPECT_EQ(follower->x, x);
    // The leader steps aside: one re-plan, and the walk resumes.
    leader->setPosition(0.0f, leader->y, 40.0f);
    m->update();
    EXPECT_EQ(m->refreshes, 1);
    EXPECT_TRUE(m->hasPath());
    // A leader moving every update: a re-plan every half second only.
    m->replanInterval = 0.5f;
    for (int i = 0; i < 45; ++i) {
        leader->setPosition(leader->x + 0.1f, leader->y, leader->z);
        m->update();
    }
    EXPECT_EQ(m->refreshes, 1 + 3);
}

// A keep-away that ends far enough while aggroed traces the fighter's
// own unit number.
struct MovementLogKeeper : ILockstep {
    bool isLogging() override { return true; }
    void log(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

TEST(MovementFollowing, FarEnoughWhileAggroedTracesTheFighter) {
    SimStepper sim;
    MovementLogKeeper keeper;
    setLockstep(&keeper);
    Game3DModel leader, follower;
    follower.setPosition(-100.0f, 0.0f, 0.0f);
    Game3DMovement m(&follower);
    m.keepAwayFromModel(&leader, 50.0f);
    EXPECT_FALSE(m.hasPath());
    m.setIntProperty("aggro", 1);
    m.endPath(false);
    const std::string line = ">> " + std::to_string(follower.unitNumber) + ": end path";
    int found = 0;
    for (const std::string& l : keeper.lines) found += l.find(line) != std::string::npos ? 1 : 0;
    EXPECT_EQ(found, 1) << line;
    m.setFollowedModel(nullptr);
    setLockstep(nullptr);
}

}  // namespace
}  // namespace keld
