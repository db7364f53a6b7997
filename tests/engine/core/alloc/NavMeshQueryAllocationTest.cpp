// What movers and projectiles ask of the navigation mesh every turn must not
// touch the heap: zone look-up, nearest points, insetting and clamping,
// random points and the line walk, on the castle mesh.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <string>

#include "engine/files/ReadStream.h"
#include "engine/navigation/NavMesh.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld {
namespace {

TEST(NavMeshQueryAllocation, QueriesDoNotAllocate) {
    const std::string bytes = navtools::writeNavMeshBytes(navtools::castlePolygons(), true, 1);
    NavMesh mesh;
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    mesh.read(stream);
    ASSERT_EQ(mesh.zoneCount(), 400);
    int found = 0;
    EXPECT_EQ(countAllocations([&] {
                  for (float x = -210.0f; x <= 210.0f; x += 35.0f) {
                      const Vector3 p{x, 0.0f, x * 0.7f + 3.0f};
                      const NavMeshZone* zone = mesh.findZone(p);
                      found += zone != nullptr;
                      Vector3 nearest;
                      int32_t edge = 0;
                      mesh.findNearestPoint(nearest, &edge, 1, p);
                      (void)mesh.insetPoint(zone, p, 2.0f);
                      (void)mesh.clampToWalkable(p, 1.5f);
                      Vector3 out;
                      mesh.traceLine(&out, zone, p, {-p.x, 0.0f, 150.0f});
                      (void)mesh.isLineWalkable(nullptr, p, {190.0f, 0.0f, -190.0f});
                  }
                  (void)mesh.getRandomPoint(0, false);
                  (void)mesh.getRandomPoint(9, false);
              }),
              0);
    EXPECT_GT(found, 0) << "the queries ran";
}

}  // namespace
}  // namespace keld
