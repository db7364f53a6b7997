// A path's waypoints and its walker: headings, lengths, advancing, the
// position along straight and smoothed segments, and appended legs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavTestSupport.h"
#include "engine/navigation/Path.h"

namespace keld {
namespace {

TEST(Path, WaypointsCarryHeadingsAndLengths) {
    const struct {
        Vector3 to;
        float heading;
    } rows[] = {{{0, 10, 0}, 180}, {{-10, 0, 0}, 270}, {{10, 0, 0}, 90}, {{0, -10, 0}, 0}, {{0, 0, 5}, 0}, {{3, 3, 0}, 135}, {{-3, -3, 0}, 315}};
    for (const auto& row : rows) {
        Path path;
        path.addWaypoint(7, 0, 0, 0);
        path.addWaypoint(-1, row.to.x, row.to.y, row.to.z);
        ASSERT_EQ(path.getWaypointCount(), 2);
        EXPECT_NEAR(path.getWaypoint(0).heading, row.heading, 1e-3f) << row.to.x << " " << row.to.y;
        EXPECT_NEAR(path.getWaypoint(1).heading, row.heading, 1e-3f);
        EXPECT_EQ(path.getWaypoint(0).tag, 7);
        EXPECT_FLOAT_EQ(path.getTotalLength(), row.to.length());
        EXPECT_EQ(path.getEndPoint(), row.to);
        EXPECT_EQ(path.getStartPoint(), (Vector3{0, 0, 0}));
    }
    Path path;
    path.addWaypoint(-1, 1, 2, 0);
    path.addWaypoint(-1, 1.00005f, 2, 0);
    EXPECT_EQ(path.getWaypointCount(), 1) << "within 0.0001 of the last";
    EXPECT_EQ(path.getCurrentAngle(), 0.0f);
    // The array grows past its first 20 places.
    for (int i = 1; i <= 50; ++i) path.addWaypoint(-1, 1.0f + float(i), 2, 0);
    EXPECT_EQ(path.getWaypointCount(), 51);
    EXPECT_FLOAT_EQ(path.getTotalLength(), 50.0f);
    EXPECT_FLOAT_EQ(path.getWaypoint(50).cumulative, 50.0f);
    EXPECT_EQ(Path().getCurrentAngle(), 0.0f);
}

Path corner() {
    Path path;
    path.addWaypoint(-1, 0, 0, 0);
    path.addWaypoint(-1, 10, 0, 0);
    path.addWaypoint(-1, 10, 10, 0);
    return path;
}

TEST(Path, AdvanceWalksAndFinishesPastTheEnd) {
    Path path = corner();
    path.advance(20);
    EXPECT_EQ(path.getCurrentIndex(), 1);
    EXPECT_EQ(path.getSegmentFraction(), 1.0f);
    EXPECT_FALSE(path.isFinished());
    EXPECT_EQ(path.getCurrentAngle(), 180.0f);
    path.advance(0);
    EXPECT_EQ(path.getCurrentIndex(), 1);
    EXPECT_FALSE(path.isFinished());
    path.advance(0.1f);
    EXPECT_TRUE(path.isFinished());
    EXPECT_EQ(path.getSegmentFraction(), 0.0f);
    EXPECT_EQ(path.getPosition(), (Vector3{10, 10, 0}));

    Path walked = corner();
    walked.advance(15);
    EXPECT_EQ(walked.getPosition(), (Vector3{10, 5, 0}));
    walked.advance(100);
    EXPECT_TRUE(walked.isFinished());
    EXPECT_EQ(walked.getTravelled(), 20.0f);

    Path one;
    one.addWaypoint(-1, 3, 4, 0);
    one.advance(0);
    EXPECT_TRUE(one.isFinished());
    EXPECT_EQ(one.getPosition(), (Vector3{3, 4, 0}));
    Path none;
    none.advance(5);
    EXPECT_FALSE(none.isFinished());
    EXPECT_EQ(none.getPosition(), (Vector3{0, 0, 0}));

    // A finished path that gets another waypoint is walked on.
    path.addWaypoint(-1, 10, 20, 0);
    EXPECT_FALSE(path.isFinished());
    path.advance(5);
    EXPECT_EQ(path.getPosition(), (Vector3{10, 15, 0}));
}

TEST(Path, SmoothingUsesTheEndWaypointsTwice) {
    Path path;
    path.setSmoothing(true);
    path.addWaypoint(-1, 0, 0, 0);
    path.addWaypoint(-1, 10, 0, 0);
    path.addWaypoint(-1, 20, 0, 0);
    path.advance(5);
    EXPECT_FLOAT_EQ(path.getPosition().x, 4.375f);
    path.advance(10);  // the last segment: P3 = P2
    EXPECT_FLOAT_EQ(path.getPosition().x, 15.625f);
    // A bend: the curve leaves the straight line and meets the waypoints.
    Path bend;
    bend.setSmoothing(true);
    bend.addWaypoint(-1, 0, 0, 0);
    bend.addWaypoint(-1, 10, 0, 0);
    bend.addWaypoint(-1, 10, 10, 0);
    bend.advance(5);
    EXPECT_LT(bend.getPosition().y, 0.0f);
    bend.advance(5);
    EXPECT_EQ(bend.getPosition(), (Vector3{10, 0, 0}));
}

TEST(Path, AppendedLegsAddTheirWaypointsAndFlags) {
    const auto mesh = test::meshOf(test::corridor());
    Path path;
    path.setNavMesh(mesh.get());
    path.find(5, 5, 0, 8, 5, 0);
    path.appendPath(8, 5, 0, 25, 5, 0);
    ASSERT_EQ(path.getWaypointCount(), 3);
    EXPECT_EQ(path.getWaypoint(2).x, 25.0f);
    EXPECT_FALSE(path.isFailed());

    mesh->blockZone(mesh->getZone(1));
    path.find(5, 5, 0, 8, 5, 0);
    path.appendPath(8, 5, 0, 25, 5, 0);
    ASSERT_EQ(path.getWaypointCount(), 2);
    EXPECT_EQ(path.getWaypoint(1).x, 8.0f);
    EXPECT_TRUE(path.isFailed());

    // The search-disabled word goes to the leg too.
    Path disabled;
    disabled.setNavMesh(mesh.get());
    disabled.addWaypoint(-1, 1, 1, 0);
    disabled.setSearchDisabled(3);
    disabled.appendPath(1, 1, 0, 5, 5, 0);
    EXPECT_TRUE(disabled.isFailed());
    EXPECT_EQ(disabled.getWaypointCount(), 1);
}

}  // namespace
}  // namespace keld
