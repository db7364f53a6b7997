// Reads arbitrary bytes as zone cost grid data, then asks the grid every
// query. A refused grid is reset; the cells never outnumber the bytes that
// follow the header; every answer is finite.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/files/ReadStream.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/Path.h"
#include "engine/navigation/SearchNodePool.h"
#include "fuzz/FuzzTarget.h"

namespace {

bool finite(keld::PointXZ p) { return std::isfinite(p.x) && std::isfinite(p.z); }
bool finite(const keld::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

KELD_FUZZ_TARGET(navgrid_read)(const uint8_t* data, size_t size) {
    if (size > 0x7fffffff) return 0;
    keld::ReadStream stream(data, int32_t(size));
    keld::NavGrid grid;
    grid.read(stream);

    const int64_t cells = int64_t(grid.rows) * grid.columns;
    if (int64_t(grid.cells.size()) != cells) std::abort();
    if (cells > 0 && cells > int64_t(size) - 20) std::abort();
    if (cells == 0 && (grid.rows != 0 || grid.columns != 0 || grid.cellSize != 1.0f || grid.cornerX != 0.0f))
        std::abort();

    const float size3 = 3 * grid.cellSize;
    const float x0 = grid.cornerX, z0 = grid.cornerZ;
    const float x1 = x0 + float(grid.columns) * grid.cellSize, z1 = z0 + float(grid.rows) * grid.cellSize;
    const keld::PointXZ centre{(x0 + x1) / 2, (z0 + z1) / 2};
    for (const keld::PointXZ& p : {keld::PointXZ{x0, z0}, keld::PointXZ{x1, z1}, keld::PointXZ{x0, z1}, keld::PointXZ{x1, z0},
                                   centre, keld::PointXZ{x0 - 1, z1 + 1}}) {
        const int32_t zone = grid.zoneAt(p.x, p.z);
        if (zone < -128 || zone > 127) std::abort();
        const keld::NavCell cell = grid.cellAt(p.x, p.z);
        if (!std::isfinite(cell.column) || !std::isfinite(cell.row)) std::abort();
    }
    const keld::NavCell middle = grid.cellAt(centre.x, centre.z);
    const keld::NavCell open = grid.nearestOpenCell(middle, {0, 0});
    if (!std::isfinite(open.column) || !std::isfinite(open.row)) std::abort();
    if (!finite(grid.randomCellPoint(centre, false, false, size3))) std::abort();
    if (!finite(grid.randomCellPoint(centre, false, true, size3))) std::abort();

    if (!grid.cells.empty()) {
        int32_t closed[3];
        for (int i = 0; i < 3; ++i) closed[i] = grid.cells[size_t(i) % grid.cells.size()];
        grid.setClosedZones(3, closed);
    }
    if (!finite(grid.randomCellPoint(centre, true, false, size3))) std::abort();
    const float maximum = std::fmin(64 * grid.cellSize, 3.0e38f);
    const keld::Vector3 start{x0 + grid.halfCell, 0, centre.z};
    for (const keld::Vector3& direction : {keld::Vector3{1, 0, 0}, keld::Vector3{0.6f, 0, 0.8f}}) {
        for (const bool leave : {false, true}) {
            int32_t zone = 0, hint = 1;
            keld::Vector3 point;
            const float walked = grid.traceLine(start, direction, &zone, &point, leave, leave, &hint, maximum);
            if (!std::isfinite(walked) || !finite(point)) std::abort();
        }
    }
    keld::NavCell a = grid.cellAt(x0, z0), b = middle;
    grid.snapToOpenCells(a, b);
    if (!std::isfinite(a.column) || !std::isfinite(b.row)) std::abort();

    // A grid path from the first cell to the last.
    const keld::PointXZ first = grid.cellCenter(0, 0);
    const keld::PointXZ last = grid.cellCenter(float(std::max(grid.columns - 1, 0)), float(std::max(grid.rows - 1, 0)));
    keld::Path path;
    path.setNavGrid(&grid, 1, 1);
    path.find(first.x, first.z, 0, last.x, last.z, 0);
    if (keld::SearchNodePool::instance().occupiedSlots() != 0) std::abort();
    for (int32_t i = 0; i < path.getWaypointCount(); ++i)
        if (!std::isfinite(path.getWaypoint(i).x) || !std::isfinite(path.getWaypoint(i).y)) std::abort();
    if (!path.isFailed() && !path.isIncomplete() && path.getWaypointCount() > 1) {
        const keld::Waypoint& end = path.getWaypoint(path.getWaypointCount() - 1);
        if (end.x != last.x || end.y != last.z) std::abort();
    }
    return 0;
}
