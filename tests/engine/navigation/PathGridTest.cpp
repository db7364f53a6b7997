// The grid search: moves and their costs, the end cell's own rule, the corner
// rule, straightening, headings and lengths, the budget and the re-search.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/ReadStream.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/Path.h"
#include "engine/navigation/SearchNodePool.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld {
namespace {

// Cell size 1, corner (0, 0); rows given row 0 first.
NavGrid gridOfRows(const std::vector<std::vector<int8_t>>& rows) {
    std::vector<int8_t> cells;
    for (const auto& row : rows) cells.insert(cells.end(), row.begin(), row.end());
    const std::string bytes =
        navtools::writeNavGridBytes(1, 0, 0, int32_t(rows.size()), int32_t(rows.front().size()), cells);
    NavGrid grid;
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    grid.read(stream);
    return grid;
}

std::string route(const Path& path) {
    std::ostringstream out;
    out << std::setprecision(7);
    for (int32_t i = 0; i < path.getWaypointCount(); ++i) {
        const Waypoint& w = path.getWaypoint(i);
        out << (i ? " " : "") << "(" << w.x << "," << w.y << ")";
    }
    if (path.isIncomplete()) out << " incomplete";
    if (path.isFailed()) out << " failed";
    return out.str();
}

std::string find(NavGrid& grid, float sx, float sz, float ex, float ez) {
    Path path;
    path.setNavGrid(&grid, 1, 1);
    path.find(sx, sz, 0, ex, ez, 0);
    EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);
    return route(path);
}

TEST(PathGrid, RoutesOverCells) {
    NavGrid row = gridOfRows({std::vector<int8_t>(10, 0)});
    Path path;
    path.setNavGrid(&row, 1, 1);
    path.find(0.5f, 0.5f, 0, 9.5f, 0.5f, 0);
    EXPECT_EQ(route(path), "(0.5,0.5) (9.5,0.5)");
    EXPECT_EQ(path.getWaypoint(0).heading, 90.0f);
    EXPECT_EQ(path.getWaypoint(1).heading, 90.0f);
    EXPECT_FLOAT_EQ(path.getTotalLength(), 9.0f);
    EXPECT_EQ(path.getEndPoint(), (Vector3{9.5f, 0.5f, 0}));

    // The end cell outside every zone: reached beside it along its row, but
    // not from below.
    NavGrid short3 = gridOfRows({{0, 0, -1}});
    EXPECT_EQ(find(short3, 0.5f, 0.5f, 2.5f, 0.5f), "(0.5,0.5) (2.5,0.5)");
    NavGrid column = gridOfRows({{0}, {0}, {-1}});
    EXPECT_EQ(find(column, 0.5f, 0.5f, 0.5f, 2.5f), "(0.5,0.5) failed");

    // Neighbouring cells: no search.
    EXPECT_EQ(find(row, 0.5f, 0.5f, 1.7f, 0.2f), "(0.5,0.5) (1.7,0.2)");
}

TEST(PathGrid, StraighteningKeepsCornersBesideCellsNotOfCostOne) {
    for (const float cost : {0.5f, 1.0f}) {
        // X (zone 2) closed, C (zone 1) of the cost.
        NavGrid grid = gridOfRows({{0, 0, 0}, {2, 1, 0}, {2, 2, 0}});
        grid.setZoneCost(2, -1);
        grid.setZoneCost(1, cost);
        EXPECT_EQ(find(grid, 0.5f, 0.5f, 2.5f, 2.5f), cost == 1.0f ? "(0.5,0.5) (2.5,2.5)" : "(0.5,0.5) (2.5,1.5) (2.5,2.5)")
            << cost;
    }
}

TEST(PathGrid, CostsHeadingsAndLengths) {
    // Zone 1 costs 2, zone 3 is closed, the end cell's zone 2 costs 0.
    NavGrid grid = gridOfRows({{1, 1, 1}, {3, 3, 2}});
    grid.setZoneCost(1, 2);
    grid.setZoneCost(3, -1);
    grid.setZoneCost(2, 0);
    Path path;
    path.setNavGrid(&grid, 1, 1);
    path.setSnap(false);
    path.find(0.5f, 0.5f, 0, 2.5f, 1.5f, 0);
    EXPECT_EQ(route(path), "(0.5,0.5) (2.5,0.5) (2.5,1.5)");
    ASSERT_EQ(path.getWaypointCount(), 3);
    EXPECT_EQ(path.getWaypoint(0).heading, 90.0f);
    EXPECT_EQ(path.getWaypoint(1).heading, 180.0f);
    EXPECT_EQ(path.getWaypoint(2).heading, 180.0f);
    EXPECT_FLOAT_EQ(path.getWaypoint(0).segment, 2.0f);
    EXPECT_FLOAT_EQ(path.getWaypoint(1).cumulative, 2.0f);
    EXPECT_FLOAT_EQ(path.getWaypoint(1).segment, 1.0f);
    EXPECT_FLOAT_EQ(path.getTotalLength(), 3.0f);
    EXPECT_EQ(path.getWaypoint(2).segment, 0.0f);
}

TEST(PathGrid, AGoalAtTheStartKeepsTheStartAlone) {
    // The end cell is closed; snapping moves it onto the start's cell.
    NavGrid grid = gridOfRows({{0, 1, 1}});
    grid.setZoneCost(1, -1);
    EXPECT_EQ(find(grid, 0.5f, 0.5f, 2.5f, 0.5f), "(0.5,0.5)");
}

TEST(PathGrid, CellsOfNoZoneAreNeverEntered) {
    // Values 62 and -7 have no cost entry: impassable, and no end cell.
    NavGrid grid = gridOfRows({{0, 62, 0}, {0, -7, 0}, {0, 0, 0}});
    Path path;
    path.setNavGrid(&grid, 1, 1);
    path.setSnap(false);
    path.find(0.5f, 0.5f, 0, 2.5f, 0.5f, 0);
    EXPECT_EQ(route(path), "(0.5,0.5) (0.5,2.5) (2.5,2.5) (2.5,0.5)");
    EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);
    NavGrid end = gridOfRows({{0, 0, 0, 100}});
    EXPECT_EQ(find(end, 0.5f, 0.5f, 3.5f, 0.5f), "(0.5,0.5) (3.5,0.5)");  // beside it along its row
    NavGrid below = gridOfRows({{0}, {0}, {0}, {100}});
    Path stopped;
    stopped.setNavGrid(&below, 1, 1);
    stopped.setSnap(false);
    stopped.find(0.5f, 0.5f, 0, 0.5f, 3.5f, 0);
    EXPECT_TRUE(stopped.isFailed());
}

// A zone of cost 0 is closed: the way goes around it, yet a goal inside it
// is reached as the end cell.
TEST(PathGrid, ZonesOfCostZeroAreClosedButHoldTheEndCell) {
    NavGrid grid = gridOfRows({{0, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    grid.setZoneCost(1, 0);
    Path around;
    around.setNavGrid(&grid, 1, 1);
    around.setSnap(false);
    around.find(0.5f, 0.5f, 0, 2.5f, 0.5f, 0);
    EXPECT_EQ(route(around), "(0.5,0.5) (0.5,2.5) (2.5,2.5) (2.5,0.5)");

    NavGrid endInside = gridOfRows({{0, 0, 0, 1}});
    endInside.setZoneCost(1, 0);
    Path reached;
    reached.setNavGrid(&endInside, 1, 1);
    reached.setSnap(false);
    reached.find(0.5f, 0.5f, 0, 3.5f, 0.5f, 0);
    EXPECT_EQ(route(reached), "(0.5,0.5) (3.5,0.5)");
    EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);
}

TEST(PathGrid, TheBudgetStopsAtTheBestCell) {
    std::vector<std::vector<int8_t>> rows(150, std::vector<int8_t>(150, 0));
    for (int r = 0; r < 149; ++r) rows[size_t(r)][75] = 1;
    NavGrid grid = gridOfRows(rows);
    grid.setZoneCost(1, -1);
    Path path;
    path.setNavGrid(&grid, 1, 1);
    path.find(70.5f, 0.5f, 0, 80.5f, 0.5f, 0);
    EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);
    EXPECT_TRUE(path.isIncomplete());
    ASSERT_GT(path.getWaypointCount(), 1);
    const Waypoint& last = path.getWaypoint(path.getWaypointCount() - 1);
    EXPECT_EQ(last.x - std::floor(last.x), 0.5f) << "a cell centre";
    EXPECT_EQ(last.y - std::floor(last.y), 0.5f);
    EXPECT_NE(last.x, 80.5f);
    EXPECT_EQ(path.getEndPoint(), (Vector3{80.5f, 0.5f, 0}));

}

TEST(PathGrid, CellsPastTwoToThe24thKeepTheirOwnNodes) {
    // A wall the route climbs over along the top row. On its own grid, and
    // again in the top right corner of a 4097 x 4097 grid of closed cells,
    // whose top rows hold cells numbered past 2^24: there a float cell
    // number can no longer tell neighbouring cells apart.
    constexpr int32_t kWallColumns = 12, kWallRows = 8;
    std::vector<std::vector<int8_t>> rows(kWallRows, std::vector<int8_t>(kWallColumns, 0));
    for (int32_t r = 0; r + 1 < kWallRows; ++r) rows[size_t(r)][6] = 1;
    NavGrid small = gridOfRows(rows);
    small.setZoneCost(1, -1);
    Path expected;
    expected.setNavGrid(&small, 1, 1);
    expected.find(2.5f, 0.5f, 0, 10.5f, 0.5f, 0);
    const std::string smallRoute = route(expected);
    ASSERT_NE(smallRoute.find(",7.5)"), std::string::npos) << smallRoute << ": over the top row";

    constexpr int32_t kSide = 4097;
    constexpr int32_t kColumn0 = kSide - kWallColumns, kRow0 = kSide - kWallRows;
    static_assert(int64_t(kSide) * kSide > (int64_t(1) << 24));
    static_assert(int64_t(kSide) * (kSide - 1) > (int64_t(1) << 24), "the top row lies past 2^24");
    NavGrid big;
    big.columns = big.rows = kSide;
    big.cells.assign(size_t(kSide) * size_t(kSide), 1);
    for (int32_t r = 0; r < kWallRows; ++r)
        for (int32_t c = 0; c < kWallColumns; ++c)
            big.cells[size_t(kColumn0 + c) + size_t(kSide) * size_t(kRow0 + r)] = rows[size_t(r)][size_t(c)];
    big.setZoneCost(1, -1);
    Path path;
    path.setNavGrid(&big, 1, 1);
    path.find(kColumn0 + 2.5f, kRow0 + 0.5f, 0, kColumn0 + 10.5f, kRow0 + 0.5f, 0);
    EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);
    ASSERT_EQ(path.getWaypointCount(), expected.getWaypointCount()) << route(path) << " against " << smallRoute;
    for (int32_t i = 0; i < path.getWaypointCount(); ++i) {
        const Waypoint& w = path.getWaypoint(i);
        const Waypoint& e = expected.getWaypoint(i);
        EXPECT_EQ(w.x - float(kColumn0), e.x) << i;
        EXPECT_EQ(w.y - float(kRow0), e.y) << i;
        EXPECT_EQ(w.heading, e.heading) << i;
    }
    EXPECT_EQ(path.isIncomplete(), expected.isIncomplete());
    EXPECT_FLOAT_EQ(path.getTotalLength(), expected.getTotalLength());
}

TEST(PathGrid, AnIncompleteSearchThatGetsNowhereIsNotRunAgain) {
    // The same wall on cells of 4e-7: the whole grid is less than 0.0001
    // across, so a search from anywhere ends within 0.0001 of its start.
    std::vector<int8_t> cells(150 * 150, 0);
    for (int r = 0; r < 149; ++r) cells[size_t(r * 150 + 75)] = 1;
    const std::string bytes = navtools::writeNavGridBytes(4e-7f, 0, 0, 150, 150, cells);
    NavGrid grid;
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    grid.read(stream);
    grid.setZoneCost(1, -1);
    Path path;
    path.setNavGrid(&grid, 1, 1);
    path.find(70.5f * 4e-7f, 0.5f * 4e-7f, 0, 80.5f * 4e-7f, 0.5f * 4e-7f, 0);
    ASSERT_TRUE(path.isIncomplete());
    const Waypoint firstEnd = path.getWaypoint(path.getWaypointCount() - 1);
    path.advance(1);  // at the end: searches on from there, and gets nowhere
    EXPECT_EQ(path.getWaypoint(0).x, firstEnd.x);
    EXPECT_EQ(path.getWaypoint(0).y, firstEnd.y);
    ASSERT_TRUE(path.isIncomplete());
    path.advance(1);
    ASSERT_TRUE(path.isFinished());
    const Waypoint stuck = path.getWaypoint(0);
    for (int i = 0; i < 3; ++i) path.advance(1);
    EXPECT_TRUE(path.isFinished()) << "no search since";
    EXPECT_EQ(path.getWaypoint(0).x, stuck.x);
    // A new find searches again.
    path.find(70.5f * 4e-7f, 0.5f * 4e-7f, 0, 80.5f * 4e-7f, 0.5f * 4e-7f, 0);
    EXPECT_FALSE(path.isFinished());
    EXPECT_EQ(path.getWaypoint(0).x, 70.5f * 4e-7f);
    EXPECT_EQ(SearchNodePool::instance().occupiedSlots(), 0);
}

}  // namespace
}  // namespace keld
