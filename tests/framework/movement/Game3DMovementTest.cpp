// Orders, path planning and walking of the fighter's movement on a mesh of
// 20 x 20 squares of 20 units, on a boundary only and with no navigation;
// zone views shared between movers; turning step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "framework/movement/Game3DMovement.h"
#include "support/FighterHarness.h"
#include "support/FrameworkTestSupport.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld {
namespace {

using test::SimStepper;

std::unique_ptr<NavMesh> squareMesh() {
    auto mesh = std::make_unique<NavMesh>();
    const std::string bytes = navtools::writeNavMeshBytes(
        navtools::squareGridPolygons(20, 20, 20.0f, -200.0f, -200.0f, [](int32_t, int32_t) { return 1u; }), true, 1);
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    mesh->read(stream);
    return mesh;
}

class MovementTest : public ::testing::Test {
protected:
    MovementTest() : mesh(squareMesh()) {
        Game3DMovement::resetSharedZoneBlocking();
        body.setPosition(-30.0f, 0.0f, 0.0f);
        m = std::make_unique<Game3DMovement>(&body);
        m->setNavMesh(mesh.get());
    }
    ~MovementTest() override {
        m.reset();
        Game3DMovement::resetSharedZoneBlocking();
    }
    int32_t zoneAt(float x, float z) const { return mesh->findZone(Vector3{x, 0.0f, z})->index; }
    // Closes the column of squares at x in [0, 20) for this mover, all but
    // the top row (z in [180, 200)).
    void wallWithGapAtTop(Game3DMovement& mover) {
        for (float z = -190.0f; z < 180.0f; z += 20.0f) mover.setZonePassable(zoneAt(10.0f, z), false);
    }
    int walkUntilStill(int limit) {
        int n = 0;
        do {
            sim.frames(1);
            ++n;
        } while (m->hasPath() && n < limit);
        return n;
    }
    SimStepper sim;
    std::unique_ptr<NavMesh> mesh;
    DisplayObject body;
    std::unique_ptr<Game3DMovement> m;
};

TEST_F(MovementTest, UpdateGroupBySpeed) {
    EXPECT_EQ(m->moveState, -1);
    EXPECT_EQ(m->getIntProperty("moving"), 0);
    EXPECT_EQ(m->getIntProperty("aggro"), 0);
    EXPECT_EQ(m->requestedGroup, 2010);
    const struct {
        float speed, factor;
        int32_t group;
    } cases[] = {{3.0f, 1.0f, 2030},
                 {500.0f, 1.0f, 2999},
                 {-3.0f, 1.0f, 2030},
                 {3.0f, 0.5f, 2015},
                 {std::numeric_limits<float>::infinity(), 1.0f, 2999},
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f, 2000}};
    for (const auto& c : cases) {
        m->moveSpeed = c.speed;
        m->updateGroupForSpeed(c.factor);
        EXPECT_EQ(m->requestedGroup, c.group) << c.speed << " x " << c.factor;
    }
}

TEST_F(MovementTest, WalksAcrossTheMeshInStepsOfTheFrameSpeed) {
    setFrameRate(60.0f);
    m->moveSpeed = 2.0f;
    m->goToPoint(0, 150.0f, 0.0f, 100.0f, 5.0f);
    ASSERT_TRUE(m->hasPath());
    EXPECT_EQ(m->moveState, 1);
    float lastX = body.x, lastZ = body.z;
    std::vector<int32_t> movingSeen;
    int frames = 0;
    while (m->hasPath() && frames < 1000) {
        sim.frames(1);
        ++frames;
        const float step = std::hypot(body.x - lastX, body.z - lastZ);
        // A step of one unit at most (a corner cuts it short).
        EXPECT_LE(step, 1.0f + 1e-3f);
        if (m->hasPath() && step > 0.0f) EXPECT_EQ(m->getIntProperty("moving"), 1);
        lastX = body.x, lastZ = body.z;
    }
    EXPECT_LT(frames, 1000);
    EXPECT_LE(std::hypot(body.x - 150.0f, body.z - 100.0f), 5.0f);
    EXPECT_GT(std::hypot(body.x - 150.0f, body.z - 100.0f), 4.0f);
    EXPECT_EQ(m->getIntProperty("moving"), 0);
    // About 200 units at one unit a frame.
    EXPECT_GT(frames, 190);
    setFrameRate(30.0f);
}

// The walk of many movements in one call: each steps as its own update
// would, a class of its own through its own update, a null entry skipped.
struct CountingMovement : Game3DMovement {
    using Game3DMovement::Game3DMovement;
    void update() override {
        ++updates;
        Game3DMovement::update();
    }
    int updates = 0;
};

TEST_F(MovementTest, TheWalkOfManyStepsEachAsItsOwnUpdate) {
    DisplayObject walked[3], alone[3];
    std::vector<std::unique_ptr<Game3DMovement>> batch, single;
    for (int i = 0; i < 3; ++i) {
        for (auto* list : {&batch, &single}) {
            DisplayObject& b = list == &batch ? walked[i] : alone[i];
            b.setPosition(-30.0f + 10.0f * float(i), 0.0f, -20.0f * float(i));
            list->push_back(i == 1 ? std::make_unique<CountingMovement>(&b) : std::make_unique<Game3DMovement>(&b));
            list->back()->setNavMesh(mesh.get());
            list->back()->moveSpeed = 1.5f + float(i);
            list->back()->goToPoint(0, 120.0f, 0.0f, 60.0f - 30.0f * float(i), 1.0f);
        }
    }
    std::vector<Game3DMovement*> entries{batch[0].get(), nullptr, batch[1].get(), batch[2].get()};
    for (int frame = 0; frame < 40; ++frame) {
        Game3DMovement::updateAll(entries.data(), entries.size());
        for (auto& one : single) one->update();
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(walked[i].x, alone[i].x) << i;
        EXPECT_EQ(walked[i].z, alone[i].z) << i;
        EXPECT_EQ(batch[size_t(i)]->path.getTravelled(), single[size_t(i)]->path.getTravelled()) << i;
    }
    EXPECT_EQ(static_cast<CountingMovement*>(batch[1].get())->updates, 40) << "its own update ran";
    EXPECT_NE(walked[2].x, -10.0f) << "they walked";
}

TEST_F(MovementTest, ZeroSpeedNeverSteps) {
    m->moveSpeed = 0.0f;
    m->goToPoint(0, 50.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(m->hasPath());
    m->lastTargetPosition[0] = 999.0f;
    sim.frames(10);
    EXPECT_EQ(body.x, -30.0f);
    EXPECT_EQ(m->getIntProperty("moving"), 0);
    EXPECT_TRUE(m->hasPath());
}

TEST_F(MovementTest, UnreachableGoals) {
    m->moveSpeed = 5.0f;
    // Off the mesh: the goal becomes the nearest walkable point.
    m->goToPoint(0, 300.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(m->hasPath());
    EXPECT_NEAR(m->path.getWaypoint(m->path.getWaypointCount() - 1).x, 200.0f, 1e-3f);
    EXPECT_FALSE(m->path.isFailed());

    // In a zone closed for this mover: the nearest open point.
    m->setZonePassable(zoneAt(50.0f, 50.0f), false);
    m->goToPoint(0, 50.0f, 0.0f, 50.0f, 0.0f);
    const Waypoint& last = m->path.getWaypoint(m->path.getWaypointCount() - 1);
    EXPECT_FALSE(last.x > 40.0f && last.x < 60.0f && last.y > 40.0f && last.y < 60.0f) << last.x << " " << last.y;
    EXPECT_FALSE(m->path.isFailed());

    // An open square walled in by closed ones: the search fails, the
    // two-point line is walked.
    m->clearZoneOverride(zoneAt(50.0f, 50.0f));
    for (float dx = -20.0f; dx <= 20.0f; dx += 20.0f)
        for (float dz = -20.0f; dz <= 20.0f; dz += 20.0f)
            if (dx != 0.0f || dz != 0.0f) m->setZonePassable(zoneAt(50.0f + dx, 50.0f + dz), false);
    m->goToPoint(0, 50.0f, 0.0f, 50.0f, 0.0f);
    ASSERT_EQ(m->path.getWaypointCount(), 2);
    EXPECT_TRUE(m->path.isFailed());
    walkUntilStill(200);
    EXPECT_NEAR(body.x, 50.0f, 1e-3f);
    EXPECT_NEAR(body.z, 50.0f, 1e-3f);
}

TEST_F(MovementTest, InSightNeedsAClearLineNotOnlyTheDistance) {
    // Within the distance already, but behind the wall.
    const struct {
        bool inSight;
        bool crossed;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        body.setPosition(-30.0f, 0.0f, 0.0f);
        m = std::make_unique<Game3DMovement>(&body);
        m->setNavMesh(mesh.get());
        m->moveSpeed = 10.0f;
        wallWithGapAtTop(*m);
        if (c.inSight) m->goToPointInSight(50.0f, 0.0f, 0.0f, 85.0f);
        else m->goToPoint(0, 50.0f, 0.0f, 0.0f, 85.0f);
        ASSERT_EQ(m->hasPath(), c.inSight);
        if (c.inSight) EXPECT_GT(m->path.getTotalLength(), 300.0f);
        walkUntilStill(300);
        EXPECT_FALSE(m->hasPath());
        EXPECT_EQ(body.x > 20.0f, c.crossed) << body.x << " " << body.z;
    }
}

TEST_F(MovementTest, EachMoverSeesTheSharedZonesAndOnlyItsOwn) {
    DisplayObject otherBody;
    Game3DMovement other(&otherBody);
    other.setNavMesh(mesh.get());
    m->setZonePassable(5, false);
    m->setZonePassable(100000, false);  // outside the mesh: ignored
    m->setZonePassable(-1, false);
    EXPECT_EQ(m->zoneOverrides.count(-1), 0u);
    Game3DMovement::setSharedZonePassable(9, false);
    auto blocked = [&] {
        std::vector<int32_t> out;
        for (const NavMeshZone& z : mesh->zones())
            if (z.blocked) out.push_back(z.index);
        return out;
    };
    m->applyZoneBlocking();
    EXPECT_EQ(blocked(), (std::vector<int32_t>{5, 9}));
    other.applyZoneBlocking();
    EXPECT_EQ(blocked(), (std::vector<int32_t>{9}));
    m->applyZoneBlocking();
    m->clearZoneOverride(5);
    Game3DMovement::setSharedZonePassable(9, true);
    m->applyZoneBlocking();
    EXPECT_EQ(blocked(), (std::vector<int32_t>{}));
}

TEST_F(MovementTest, TurnsOneStepPerUpdate) {
    std::vector<float> yaws;
    bool done = false;
    int calls = 0;
    while (!done && calls < 20) {
        m->turnedThisUpdate = 0;
        done = m->turnToAngle(false, 90.0f, 1.0f);
        if (calls == 0) EXPECT_EQ(m->lastTurnDelta, 90.0f);
        // A second call in the same update turns nothing.
        const float yaw = body.rotationY;
        m->turnToAngle(false, 90.0f, 1.0f);
        EXPECT_EQ(body.rotationY, yaw);
        yaws.push_back(yaw);
        ++calls;
    }
    EXPECT_EQ(calls, 8);
    EXPECT_EQ(yaws, (std::vector<float>{12, 24, 36, 48, 60, 72, 84, 90}));
    // The short way round, and a forced turn while turning is off.
    m->disableTurning(0.0f);
    EXPECT_FALSE(m->turnToAngle(false, -90.0f, 1.0f));
    EXPECT_FALSE(m->turnToAngle(true, 90.0f + 360.0f * 2 - 30.0f, 1.0f));
    EXPECT_EQ(body.rotationY, 78.0f);
}

TEST_F(MovementTest, ArrivingNearAnAggroTargetKeepsMovingBriefly) {
    DisplayObject foe;
    m->setAggroTarget(&foe);
    m->setIntProperty("moving", 1);
    m->endPath(true);
    sim.frames(5);
    EXPECT_EQ(m->getIntProperty("moving"), 1);
    sim.frames(3);
    EXPECT_EQ(m->getIntProperty("moving"), 0);
    m->setAggroTarget(nullptr);
    m->setIntProperty("moving", 1);
    m->endPath(true);
    EXPECT_EQ(m->getIntProperty("moving"), 0);
}

TEST_F(MovementTest, BadPointsChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    m->goToPoint(0, nan, 0.0f, 0.0f, 1.0f);
    m->goToPointInSight(0.0f, 0.0f, inf, 1.0f);
    m->keepAwayFromPoint(nan, 0.0f, 0.0f, 10.0f);
    EXPECT_FALSE(m->translateIfClear(inf, 0.0f, 0.0f));
    EXPECT_EQ(m->moveState, -1);
    EXPECT_FALSE(m->hasPath());
    EXPECT_EQ(body.x, -30.0f);
}

TEST_F(MovementTest, KeepsAwayOnOpenGround) {
    m->moveSpeed = 10.0f;
    // Near the mesh's edge: the straight escape leaves the mesh, the rotated
    // search finds open ground at the distance.
    body.setPosition(190.0f, 0.0f, 0.0f);
    m->keepAwayFromPoint(170.0f, 0.0f, 0.0f, 50.0f);
    EXPECT_EQ(m->moveState, 2);
    const NavMeshZone* zone = mesh->findZone(Vector3{m->destination[0], 0.0f, m->destination[2]});
    ASSERT_NE(zone, nullptr);
    walkUntilStill(100);
    EXPECT_FALSE(m->hasPath()) << m->destination[0] << " " << m->destination[2] << " " << body.x << " " << body.z;
    EXPECT_GE(std::hypot(body.x - 170.0f, body.z), 50.0f - 1e-3f);
    EXPECT_EQ(m->getIntProperty("moving"), 0);
}

TEST_F(MovementTest, BoundaryOnlyAndNoNavigation) {
    m->setNavMesh(nullptr);
    m->moveSpeed = 10.0f;
    // No navigation: the straight line.
    m->goToPoint(0, 30.0f, 0.0f, 40.0f, 0.0f);
    ASSERT_EQ(m->path.getWaypointCount(), 2);
    walkUntilStill(50);
    EXPECT_NEAR(body.x, 30.0f, 1e-3f);
    EXPECT_NEAR(body.z, 40.0f, 1e-3f);

    // A wall across x = 60: the path ends where the swept circle meets it.
    BoundingGeometry2D walls;
    m->boundary = &walls;
    m->addBoundarySegment(60.0f, -100.0f, 60.0f, 100.0f);
    m->goToPoint(0, 100.0f, 0.0f, 40.0f, 0.0f);
    EXPECT_LT(m->destination[0], 60.0f);
    EXPECT_GT(m->destination[0], 55.0f);
    EXPECT_FALSE(m->isStraightPathClear(true, 30.0f, 0.0f, 40.0f, 100.0f, 0.0f, 40.0f));
    m->removeBoundarySegment(60.0f, -100.0f, 60.0f, 100.0f);
    EXPECT_TRUE(m->isStraightPathClear(true, 30.0f, 0.0f, 40.0f, 100.0f, 0.0f, 40.0f));
    m->boundary = nullptr;
}

// The re-plan countdown from the interval: whole updates, a huge interval
// the largest count and NaN none, never an undefined conversion.
TEST(MovementFollowing, ReplanCountdownFromTheInterval) {
    const struct {
        float interval;
        int32_t countdown;
    } cases[] = {{0.5f, 15}, {1e30f, std::numeric_limits<int32_t>::max()}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        test::FighterHarness h(7);
        Game3DModel* leader = h.spawn(1, 0.0f, 0.0f, "");
        Game3DModel* follower = h.spawn(2, -100.0f, 0.0f, "");
        Game3DMovement* m = follower->movement;
        ASSERT_NE(m, nullptr);
        m->replanInterval = c.interval;
        m->followModel(leader, 1, 30.0f);
        EXPECT_EQ(m->getFollowedModel(), leader);
        // The spawn stun halts the movement; nothing counts it down here.
        follower->endStun();
        for (int i = 0; i < 90 && !m->canMove(); ++i) h.step(1);
        ASSERT_TRUE(m->canMove());
        leader->setPosition(20.0f, leader->y, 0.0f);
        m->update();
        EXPECT_EQ(m->replanCountdown, c.countdown) << c.interval;
        EXPECT_EQ(m->followedPositionAtPlan[0], 20.0f);
    }
}

}  // namespace
}  // namespace keld
