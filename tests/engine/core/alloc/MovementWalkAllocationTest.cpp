// A fighter's movement walking a planned path on the mesh, facing along it,
// must not touch the heap: every mover updates every frame.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "framework/movement/Game3DMovement.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld {
namespace {

TEST(MovementWalkAllocation, WalkingUpdatesDoNotAllocate) {
    const std::string bytes = navtools::writeNavMeshBytes(
        navtools::squareGridPolygons(20, 20, 20.0f, -200.0f, -200.0f, [](int32_t, int32_t) { return 1u; }), true, 1);
    NavMesh mesh;
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    mesh.read(stream);
    Game3DMovement::resetSharedZoneBlocking();
    Game3DMovement::setSharedZonePassable(210, false);
    DisplayObject body;
    body.setPosition(-190.0f, 0.0f, -190.0f);
    Game3DMovement movement(&body);
    movement.setNavMesh(&mesh);
    movement.setFacePath(true);
    movement.moveSpeed = 1.0f;
    movement.setZonePassable(190, false);
    movement.goToPoint(0, 190.0f, 0.0f, 190.0f, 0.0f);
    ASSERT_TRUE(movement.hasPath());
    EXPECT_EQ(countAllocations([&] { movement.update(); }), 0);
    EXPECT_TRUE(movement.hasPath());
    EXPECT_EQ(movement.getIntProperty("moving"), 1);
    EXPECT_GT(body.x, -185.0f);
    Game3DMovement::resetSharedZoneBlocking();
}

}  // namespace
}  // namespace keld
