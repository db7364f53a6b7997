// What movers and projectiles ask of the navigation mesh and the zone grid
// every turn must not touch the heap: zone look-up, nearest points, insetting
// and clamping, random points and the line walk on the castle mesh, gates
// falling and rising, and the grid's cell queries and line walk.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/ReadStream.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/Path.h"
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

TEST(NavMeshQueryAllocation, GatesFallingAndRisingDoNotAllocate) {
    const std::string bytes = navtools::writeNavMeshBytes(navtools::castlePolygons(), true, 1);
    NavMesh mesh;
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    mesh.read(stream);
    mesh.blockZones(1, nullptr);
    int open = 0;
    EXPECT_EQ(countAllocations([&] {
                  mesh.blockZones(9, nullptr);
                  mesh.unblockZones(9, nullptr);
                  open += int(mesh.getZone(5 * 20 + 9)->openPortals.size());
              }),
              0);
    EXPECT_GT(open, 0) << "the gate opened";
}

TEST(NavMeshQueryAllocation, GridQueriesDoNotAllocate) {
    std::vector<int8_t> cells(64 * 64);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = int8_t(i % 7 == 0 ? -1 : i % 5);
    const std::string bytes = navtools::writeNavGridBytes(1.5f, -40, -40, 64, 64, cells);
    NavGrid grid;
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    grid.read(stream);
    const int32_t closed[] = {3};
    grid.setClosedZones(1, closed);
    grid.setZoneCost(2, -1);
    float sum = 0;
    EXPECT_EQ(countAllocations([&] {
                  for (float x = -45.0f; x <= 60.0f; x += 7.5f) {
                      sum += float(grid.zoneAt(x, x * 0.5f));
                      NavCell a = grid.cellAt(x, -x);
                      NavCell b = grid.cellAt(-x, x);
                      grid.snapToOpenCells(a, b);
                      sum += a.column + b.row;
                      int32_t zone = 0;
                      Vector3 point;
                      sum += grid.traceLine({x, 0, 3}, {0.6f, 0, 0.8f}, &zone, &point, false, false, nullptr, 30);
                      int32_t hint = 1;
                      sum += grid.traceLine({x, 0, -x}, {-1, 0, 0}, &zone, &point, true, true, &hint, 12.5f);
                      sum += grid.randomCellPoint({x, 2}, false, false, 6).x;
                      sum += grid.nearestAllowedPoint(0x5, {x, x}).z;
                  }
              }),
              0);
    EXPECT_NE(sum, 0.0f) << "the queries ran";
}

std::unique_ptr<NavMesh> castle(bool header, bool samples) {
    auto mesh = std::make_unique<NavMesh>();
    mesh->setSamplePortals(samples, 7);
    const std::string bytes = navtools::writeNavMeshBytes(navtools::castlePolygons(), header, 1);
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    mesh->read(stream);
    return mesh;
}

TEST(NavMeshQueryAllocation, PathSearchesDoNotAllocateOnceWarm) {
    // The three mesh searches, through the gate's layer and round it.
    for (const auto& [header, samples] : {std::pair{true, false}, {true, true}, {false, false}}) {
        const auto mesh = castle(header, samples);
        mesh->blockZones(1, nullptr);
        Path path;
        path.setNavMesh(mesh.get());
        int32_t waypoints = 0;
        EXPECT_EQ(countAllocations([&] {
                      path.find(-190, -190, 0, 5, 3, 0);
                      waypoints += path.getWaypointCount();
                      path.find(150, 170, 0, -20, -3, 0);
                      waypoints += path.getWaypointCount();
                      path.find(-250, 0, 0, 0, 0, 0);
                      waypoints += path.getWaypointCount();
                  }),
                  0)
            << header << samples;
        EXPECT_GT(waypoints, 300) << "the searches ran";
    }
    std::vector<int8_t> cells(100 * 100, 0);
    for (int r = 10; r < 90; ++r) cells[size_t(r * 100 + 50)] = 1;
    const std::string bytes = navtools::writeNavGridBytes(2, -100, -100, 100, 100, cells);
    NavGrid grid;
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    grid.read(stream);
    grid.setZoneCost(1, -1);
    Path path;
    path.setNavGrid(&grid, 1, 1);
    int32_t waypoints = 0;
    EXPECT_EQ(countAllocations([&] {
                  path.find(-90, 1, 0, 90, -3, 0);
                  waypoints += path.getWaypointCount();
                  path.advance(15);
                  (void)path.getPosition();
              }),
              0);
    EXPECT_GT(waypoints, 100) << "the grid search ran";
}

}  // namespace
}  // namespace keld
