// The zone cost grid: reading and refusing data, cell look-ups, the open-cell
// search, random cells and their draws, and the line walk with its options.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/string/Base64.h"
#include "engine/data/Data.h"
#include "engine/files/FileTestSupport.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavGrid.h"
#include "support/LogCapture.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld {
namespace {

// Fixture G: cell size 2, corner (-4, 10), 3 rows x 4 columns.
const std::vector<int8_t> kCellsG = {0, 0, 1, -1, 0, 5, 1, 2, 3, 3, 62, -7};

std::string bytesOfG() { return navtools::writeNavGridBytes(2, -4, 10, 3, 4, kCellsG); }

NavGrid gridOf(const std::string& bytes) {
    NavGrid grid;
    grid.name = "kept";
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    grid.read(stream);
    return grid;
}

void setClosed(NavGrid& grid, std::vector<int32_t> zones) { grid.setClosedZones(int32_t(zones.size()), zones.data()); }

TEST(NavGrid, ReadsCellsAndAnswersZonesAndCells) {
    const NavGrid grid = gridOf(bytesOfG());
    EXPECT_EQ(grid.name, "kept");
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.columns, 4);
    EXPECT_EQ(grid.cellSize, 2.0f);
    EXPECT_EQ(grid.invCellSize, 0.5f);
    EXPECT_EQ(grid.halfCell, 1.0f);
    EXPECT_EQ(grid.cells, kCellsG);
    const struct {
        float x, z;
        int32_t zone;
    } rows[] = {{4, 13, 2}, {4.005f, 13, 2}, {4.02f, 13, -1}, {-4.5f, 11, -1}, {0, 16, 62}, {-4, 10, 0}, {-3, 15, 3}};
    for (const auto& row : rows) EXPECT_EQ(grid.zoneAt(row.x, row.z), row.zone) << row.x << ", " << row.z;
    EXPECT_EQ(grid.cellAt(100, -50), (NavCell{3, 0}));
    EXPECT_EQ(grid.cellAt(-1, 13), (NavCell{1, 1}));
    const PointXZ centre = grid.cellCenter(1, 2);
    EXPECT_EQ(centre.x, -1.0f);
    EXPECT_EQ(centre.z, 15.0f);
    // Values beyond the cost table are no zone.
    EXPECT_EQ(grid.costOf(grid.zoneAt(0, 16)), -1.0f);
    EXPECT_EQ(grid.costOf(grid.zoneAt(3, 15)), -1.0f);
    EXPECT_EQ(grid.costOf(61), 1.0f);
    EXPECT_EQ(grid.costOf(-1), -1.0f);
}

TEST(NavGrid, RefusedDataLeavesAResetGrid) {
    std::string shortCells = bytesOfG();
    shortCells.pop_back();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"65,536 x 65,536", navtools::writeNavGridBytes(2, -4, 10, 65536, 65536, kCellsG)},
        {"3 x 4 with 11 cell bytes", shortCells},
        {"rows -2", navtools::writeNavGridBytes(2, -4, 10, -2, 4, kCellsG)},
        {"columns 0", navtools::writeNavGridBytes(2, -4, 10, 3, 0, kCellsG)},
        {"cell size 0", navtools::writeNavGridBytes(0, -4, 10, 3, 4, kCellsG)},
        {"cell size -2", navtools::writeNavGridBytes(-2, -4, 10, 3, 4, kCellsG)},
        {"cell size NaN", navtools::writeNavGridBytes(nan, -4, 10, 3, 4, kCellsG)},
        {"cell size 1e-45, whose inverse is infinite", navtools::writeNavGridBytes(1e-45f, -4, 10, 3, 4, kCellsG)},
        {"corner x infinite", navtools::writeNavGridBytes(2, std::numeric_limits<float>::infinity(), 10, 3, 4, kCellsG)},
        {"the far corner beyond the float range", navtools::writeNavGridBytes(1.7e38f, -4, 10, 3, 4, kCellsG)},
        {"a header cut short", bytesOfG().substr(0, 18)},
    };
    for (const auto& row : rows) {
        NavGrid grid = gridOf(row.bytes);
        EXPECT_EQ(grid.name, "kept") << row.name;
        EXPECT_EQ(grid.rows, 0) << row.name;
        EXPECT_EQ(grid.columns, 0) << row.name;
        EXPECT_TRUE(grid.cells.empty()) << row.name;
        EXPECT_EQ(grid.cellSize, 1.0f) << row.name;
        EXPECT_EQ(grid.zoneAt(0, 0), -1) << row.name;
        EXPECT_EQ(grid.zoneAt(-3, 11), -1) << row.name;
        int32_t zone = 9;
        Vector3 point;
        EXPECT_EQ(grid.traceLine({5, 1, 5}, {1, 0, 0}, &zone, &point, false, false, nullptr, 20), 20.0f) << row.name;
        EXPECT_EQ(point.x, 0.0f) << row.name;
        EXPECT_EQ(point.z, 0.0f) << row.name;
        EXPECT_EQ(zone, -1) << row.name;
    }
    // Bytes past the cells are ignored.
    EXPECT_EQ(gridOf(bytesOfG() + "extra").cells, kCellsG);
}

TEST(NavGrid, NodesAndFiles) {
    Data without;
    EXPECT_EQ(NavGrid(without).rows, 0);
    Data good;
    good.child("data").setText(base64Encode(bytesOfG()));
    EXPECT_EQ(NavGrid(good).cells, kCellsG);

    test::clearFileState();
    test::TempFolder bundle;
    bundle.write("level/zones.grid", bytesOfG());
    File::setResourceRoot(bundle.dir());
    const NavGrid read{std::string("level/zones.grid")};
    EXPECT_EQ(read.name, "level/zones.grid");
    EXPECT_EQ(read.cells, kCellsG);
    const NavGrid missing{std::string("level/missing.grid")};
    EXPECT_EQ(missing.name, "level/missing.grid");
    EXPECT_EQ(missing.rows, 0);
    test::clearFileState();
}

TEST(NavGrid, ClosedZonesKeepTheFirst64AndCostsTheirRange) {
    NavGrid grid = gridOf(bytesOfG());
    std::vector<int32_t> many;
    for (int32_t i = 0; i < 70; ++i) many.push_back(i + 256);  // truncated to 8 bits: i
    setClosed(grid, many);
    EXPECT_EQ(grid.closedZoneCount, 64);
    EXPECT_EQ(grid.closedZones[63], 63);
    EXPECT_TRUE(grid.isClosedZone(5));
    EXPECT_FALSE(grid.isClosedZone(64));
    grid.setClosedZones(-3, many.data());
    EXPECT_EQ(grid.closedZoneCount, 0);
    grid.setZoneCost(61, 4);
    grid.setZoneCost(62, 4);
    grid.setZoneCost(-1, 4);
    EXPECT_EQ(grid.zoneCost[61], 4.0f);
    EXPECT_EQ(grid.costOf(62), -1.0f);
}

TEST(NavGrid, NearestOpenCellTakesTheFirstSideWithACandidate) {
    NavGrid grid = gridOf(bytesOfG());
    EXPECT_EQ(grid.nearestOpenCell({0, 0}, {3, 2}), (NavCell{0, 0}));
    EXPECT_EQ(grid.nearestOpenCell({7, 0}, {0, 0}), (NavCell{7, 0})) << "outside";
    EXPECT_EQ(grid.nearestOpenCell({3, 0}, {0, 0}), (NavCell{3, 0})) << "no zone";
    grid.setZoneCost(1, -1);
    // Ring 1 around (2, 0): the row below is outside; the column at 3 has
    // (3, 1) of zone 2, though (1, 0) is nearer the reference.
    EXPECT_EQ(grid.nearestOpenCell({2, 0}, {0, 0}), (NavCell{3, 1}));
    NavCell start{2, 0}, end{0, 0};
    grid.snapToOpenCells(start, end);
    EXPECT_EQ(start, (NavCell{3, 1}));
    EXPECT_EQ(end, (NavCell{0, 0}));

    // Nothing open anywhere: the cell itself and a log line.
    const NavGrid closed = gridOf(navtools::writeNavGridBytes(1, 0, 0, 2, 2, {1, 1, 1, -1}));
    NavGrid blocked = closed;
    blocked.setZoneCost(1, -1);
    test::LogCapture log;
    EXPECT_EQ(blocked.nearestOpenCell({0, 0}, {1, 1}), (NavCell{0, 0}));
    EXPECT_EQ(log.matching("zone costs: ").size(), 1u);
}

TEST(NavGrid, RandomCellsDrawFromTheSynchronisedStream) {
    NavGrid grid = gridOf(bytesOfG());
    setClosed(grid, {5});
    for (const int32_t seed : {3, 41, 900}) {
        seedRandom(seed);
        const PointXZ p = grid.randomCellPoint({-1, 13}, false, false, 2);
        EXPECT_EQ(syncRandomDrawCount(), 3);
        seedRandom(seed);
        const int32_t pick = randomInt(0, 1);
        const float column = pick == 0 ? 1.0f : 0.0f, row = pick == 0 ? 0.0f : 1.0f;
        const float x = column * 2 - 4 + randomFloat(0, 2);
        const float z = row * 2 + 10 + randomFloat(0, 2);
        EXPECT_EQ(p.x, x) << seed;
        EXPECT_EQ(p.z, z) << seed;

        seedRandom(seed);
        const PointXZ q = grid.randomCellPoint({-1, 13}, true, false, 2);
        EXPECT_EQ(syncRandomDrawCount(), 2);
        EXPECT_TRUE(q.x >= -2 && q.x < 0 && q.z >= 12 && q.z < 14) << q.x << ", " << q.z;
    }
    // Outside the radius: every cell of the grid at least 1 cell away, none closed.
    seedRandom(5);
    const PointXZ far = grid.randomCellPoint({-1, 13}, false, true, 2);
    EXPECT_EQ(syncRandomDrawCount(), 3);
    EXPECT_NE(grid.zoneAt(far.x, far.z), 5);

    NavGrid open = gridOf(bytesOfG());
    seedRandom(5);
    const PointXZ none = open.randomCellPoint({-1, 13}, true, false, 2);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(syncRandomDrawCount(), 0);
    EXPECT_EQ(open.randomCellPoint({-1, 13}, false, false, -3).x, 0.0f);
    EXPECT_EQ(open.randomCellPoint({-1, 13}, false, false, std::numeric_limits<float>::quiet_NaN()).x, 0.0f);
    EXPECT_EQ(syncRandomDrawCount(), 0);
}

TEST(NavGrid, LineWalkStopsAtTheEdgeOfOpenCells) {
    NavGrid grid = gridOf(bytesOfG());
    const struct {
        const char* name;
        std::vector<int32_t> closed;
        Vector3 start;
        Vector3 direction;
        bool leaveClosedStart;
        float maximum;
        float walked;
        int32_t zone;
        Vector3 point;
    } rows[] = {
        // Column 0 is read at x = -5 (truncated toward zero) though zoneAt says -1 there.
        {"from outside along +x", {}, {-7, 0, 11}, {1, 0, 0}, false, 20, 10, -1, {1, 0, 11}},
        {"a closed start stops at once", {5}, {-1, 0, 13}, {1, 0, 0}, false, 20, 0, 5, {-1, 0, 13}},
        {"leaving a closed start", {5, 2}, {-1, 0, 13}, {1, 0, 0}, true, 20, 4, 2, {1, 0, 13}},
        {"the maximum first: the last position examined", {}, {-3, 2, 11}, {1, 0, 0}, false, 3, 3, 0, {-1, 2, 11}},
        {"down the first column into the grid's end", {}, {-3, 0, 10.5f}, {0, 0, 1}, false, 20, 6, -1, {-3, 0, 14.5f}},
        // Stopped at x = -5 (past column 0's truncation), then held to the border.
        {"off the grid: clamped to its border", {}, {-3, 0, 11}, {-1, 0, 0}, false, 20, 4, 0, {-4, 0, 11}},
    };
    for (const auto& row : rows) {
        setClosed(grid, row.closed);
        int32_t zone = 99;
        Vector3 point{9, 9, 9};
        const float walked =
            grid.traceLine(row.start, row.direction, &zone, &point, row.leaveClosedStart, false, nullptr, row.maximum);
        EXPECT_FLOAT_EQ(walked, row.walked) << row.name;
        EXPECT_EQ(zone, row.zone) << row.name;
        EXPECT_NEAR(point.x, row.point.x, 1e-5f) << row.name;
        EXPECT_NEAR(point.y, row.point.y, 1e-5f) << row.name;
        EXPECT_NEAR(point.z, row.point.z, 1e-5f) << row.name;
    }
}

TEST(NavGrid, LineWalkEndsWhateverTheCellSize) {
    // Cell size 0.001 and a maximum of 40,000 (float sums of the step stall
    // at 32,768); a cell size of 1e-30 and a maximum of 20 (2e31 steps).
    for (const float size : {0.001f, 1e-30f}) {
        const NavGrid grid = gridOf(navtools::writeNavGridBytes(size, 0, 0, 2, 2, {0, 0, 0, 0}));
        ASSERT_EQ(grid.rows, 2) << size;
        const float maximum = size == 0.001f ? 40000.0f : 20.0f;
        int32_t zone = 9;
        Vector3 point;
        EXPECT_EQ(grid.traceLine({size / 2, 0, size / 2}, {1, 0, 0}, &zone, &point, false, false, nullptr, maximum), size * 2)
            << size;
        EXPECT_EQ(zone, -1) << size;
        // A start outside the grid, never entering it: the whole maximum.
        EXPECT_EQ(grid.traceLine({-1, 0, 5}, {0, 0, 1}, &zone, &point, false, false, nullptr, maximum), maximum) << size;
    }

    // 1e8 cells out, where the float step counts round to multiples of 8:
    // where the walk enters the grid is found from a guess some steps off.
    const NavGrid small = gridOf(navtools::writeNavGridBytes(1, 0, 0, 4, 4, std::vector<int8_t>(16, 0)));
    int64_t exit = 0;
    bool entered = false;
    for (int64_t k = 99999000; k < 100001000 && exit == 0; ++k) {
        const float u = -1e8f + float(k);
        if (u > -1 && u < 4)
            entered = true;
        else if (entered)
            exit = k;
    }
    ASSERT_TRUE(entered);
    int32_t zone = 9;
    Vector3 point;
    EXPECT_EQ(small.traceLine({-1e8f, 0, 0.5f}, {1, 0, 0}, &zone, &point, false, false, nullptr, 2e8f), float(exit));
    EXPECT_EQ(zone, -1);
}

// The walk step by step, every step read: what the line walk's shortcuts
// (stretches inside the grid, runs in one cell or outside it) must give.
float walkEveryStep(const NavGrid& grid, const Vector3& start, const Vector3& direction, float maximum, int32_t& zone,
                    Vector3& point) {
    const float size = grid.cellSize, inverse = grid.invCellSize;
    const float u0 = (start.x - grid.cornerX) * inverse, v0 = (start.z - grid.cornerZ) * inverse;
    const float du = direction.x * size * inverse, dv = direction.z * size * inverse;
    auto positionAt = [&](float walked) {
        return Vector3{start.x + direction.x * walked, start.y + direction.y * walked, start.z + direction.z * walked};
    };
    int32_t last = -1;
    point = start;
    float walked = maximum;
    zone = -1;
    bool stopped = false;
    for (int64_t k = 0; float(k) * size <= maximum; ++k) {
        const float u = u0 + float(k) * du, v = v0 + float(k) * dv;
        const bool inside = u > -1 && u < float(grid.columns) && v > -1 && v < float(grid.rows);
        const int32_t value = inside ? grid.cells[size_t(int32_t(u) + grid.columns * int32_t(v))] : -1;
        if (value != last && (value < 0 || grid.isClosedZone(value))) {
            zone = value;
            walked = float(k) * size;
            stopped = true;
            break;
        }
        last = value;
        point = positionAt(float(k) * size);
    }
    if (!stopped) zone = last;
    const float x1 = grid.cornerX + float(grid.columns) * size, z1 = grid.cornerZ + float(grid.rows) * size;
    const float x = std::max(grid.cornerX, std::min(point.x, x1)), z = std::max(grid.cornerZ, std::min(point.z, z1));
    if (x != point.x || z != point.z) {
        point.x = x;
        point.z = z;
        zone = grid.zoneAt(x, z);
    }
    return walked;
}

TEST(NavGrid, LineWalkReadsWhatEveryStepWouldRead) {
    RandomGenerator random(11);
    auto between = [&](float low, float high) { return low + (high - low) * float(random.next()); };
    for (int run = 0; run < 3000; ++run) {
        const int32_t rows = random.nextInt(1, 12), columns = random.nextInt(1, 12);
        std::vector<int8_t> cells(size_t(rows * columns));
        for (int8_t& cell : cells) cell = int8_t(random.nextInt(-1, 4));
        const float size = std::array<float, 3>{0.5f, 1.0f, 2.5f}[size_t(random.nextInt(0, 2))];
        NavGrid grid = gridOf(navtools::writeNavGridBytes(size, between(-5, 5), between(-5, 5), rows, columns, cells));
        setClosed(grid, {random.nextInt(0, 4), random.nextInt(0, 6)});
        const float angle = between(0, 6.2831853f);
        float scale = 1.0f;
        if (run % 5 == 0) scale = between(0.01f, 3.0f);  // not a unit direction
        if (run % 97 == 0) scale = 0.0f;
        const Vector3 direction{std::cos(angle) * scale, 0, std::sin(angle) * scale};
        const Vector3 start{between(grid.cornerX - 10, grid.cornerX + 40), 1, between(grid.cornerZ - 10, grid.cornerZ + 40)};
        const float maximum = between(-1, 60);
        int32_t expectedZone = 0, zone = 0;
        Vector3 expectedPoint, point;
        const float expected = walkEveryStep(grid, start, direction, maximum, expectedZone, expectedPoint);
        const float walked = grid.traceLine(start, direction, &zone, &point, false, false, nullptr, maximum);
        ASSERT_EQ(walked, expected) << "run " << run;
        ASSERT_EQ(zone, expectedZone) << "run " << run;
        ASSERT_EQ(point, expectedPoint) << "run " << run;
    }
}

TEST(NavGrid, EndAtMaximumAndTheSlide) {
    NavGrid grid = gridOf(bytesOfG());
    int32_t zone = 0;
    Vector3 point;
    // The last step is shortened to the maximum.
    EXPECT_EQ(grid.traceLine({-3, 0, 11}, {1, 0, 0}, &zone, &point, false, true, nullptr, 3), 3.0f);
    EXPECT_EQ(point.x, 0.0f);

    // 7 x 7 of zone 0, the centre cell closed zone 5 and the cells right of
    // it outside every zone. Leaving the closed centre along +x the walk
    // reaches its maximum outside the zones and slides across: up, or down
    // when the side hint says so.
    std::vector<int8_t> cells(49, 0);
    cells[3 + 7 * 3] = 5;
    for (int c = 4; c < 7; ++c) cells[size_t(c + 7 * 3)] = -1;
    NavGrid square = gridOf(navtools::writeNavGridBytes(1, 0, 0, 7, 7, cells));
    setClosed(square, {5});
    const struct {
        int32_t hint;
        float z;
    } slides[] = {{1, 6.4999f}, {-1, 0.5001f}};
    for (const auto& row : slides) {
        int32_t hint = row.hint;
        const float walked = square.traceLine({3.5f, 0, 3.5f}, {1, 0, 0}, &zone, &point, true, false, &hint, 3);
        EXPECT_NEAR(walked, 2.9999f, 1e-4f) << row.hint;
        EXPECT_EQ(zone, 0) << row.hint;
        EXPECT_NEAR(point.x, 3.5f, 1e-4f) << row.hint;
        EXPECT_NEAR(point.z, row.z, 1e-4f) << row.hint;
        EXPECT_EQ(hint, row.hint);
    }
    // Without the option the walk stops at once in the closed centre.
    EXPECT_EQ(square.traceLine({3.5f, 0, 3.5f}, {1, 0, 0}, &zone, &point, false, false, nullptr, 3), 0.0f);
    EXPECT_EQ(zone, 5);
}

TEST(NavGrid, NearestAllowedPointKeepsToCellsOfTheMask) {
    const NavGrid grid = gridOf(bytesOfG());
    const PointXZ inside = grid.nearestAllowedPoint(1u << 0, {-3, 11});
    EXPECT_EQ(inside.x, -3.0f);
    EXPECT_EQ(inside.z, 11.0f);
    // Zone 2 only: its cell is column 3, row 1: [2, 4] x [12, 14], shrunk by 0.1.
    const PointXZ moved = grid.nearestAllowedPoint(1u << 2, {-3, 11});
    EXPECT_NEAR(moved.x, 2.1f, 1e-5f);
    EXPECT_NEAR(moved.z, 12.1f, 1e-5f);
    const PointXZ none = grid.nearestAllowedPoint(1u << 20, {-3, 11});
    EXPECT_EQ(none.x, -3.0f);
}

}  // namespace
}  // namespace keld
