#pragma once
// The zone cost grid: a regular grid over the ground plane whose cells each
// hold a small zone number, with a cost per zone. Movement closes zones, sets
// costs, asks which zone a point lies in, walks straight lines over the
// cells and picks random cells; the grid path search runs on it.
//
// Grid data, little-endian, no header: float32 cell size, float32 corner x,
// float32 corner z, int32 rows, int32 columns, then rows x columns int8 zone
// numbers, row 0 first, column fastest. Data with rows or columns of 0 or
// less, fewer cell bytes than rows x columns, a cell size that is not a
// finite positive number with a finite inverse, or a near or far corner that
// is not finite leaves a reset grid (the name kept); bytes past the cells are
// ignored.
//
// Cell (column c, row r) covers x from cornerX + c * cellSize and z from
// cornerZ + r * cellSize; its value is cells[c + columns * r]. Zones 0-61
// have a cost; every other value is no zone.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/math/Random.h"

namespace keld {

class Data;
class ReadStream;

// A cell as (column, row), in floats as the grid hands them out.
struct NavCell {
    float column = 0.0f;
    float row = 0.0f;
    bool operator==(const NavCell&) const = default;
};

struct NavGrid {
    static constexpr int32_t kZoneCount = 62;
    static constexpr int32_t kMaxClosedZones = 64;

    std::vector<int8_t> cells;  // rows x columns
    int32_t closedZoneCount = 0;
    int8_t closedZones[kMaxClosedZones] = {};  // end a line walk; random cells avoid them
    float cornerX = 0.0f;
    float cornerZ = 0.0f;
    std::string name;
    float halfCell = 0.5f;
    float cellSize = 1.0f;
    float invCellSize = 1.0f;
    int32_t rows = 0;     // along z
    int32_t columns = 0;  // along x
    float zoneCost[kZoneCount] = {};  // 1 until set; 0 or less: closed to the open-cell search

    NavGrid();
    // Keeps the name and, when it is not empty, reads the file from the bundle.
    explicit NavGrid(const std::string& fileName);
    // Reads the base64 text under the node's "data"; none leaves a reset grid.
    explicit NavGrid(const Data& levelNode);

    // Empty name, no cells, cell size 1, corner (0, 0), no closed zones, every cost 1.
    void reset();
    // Replaces the grid (the name kept) with the data; see the file comment.
    void read(ReadStream& stream);

    // The cost of a cell value: zoneCost for zones 0-61, -1 for any other value.
    float costOf(int32_t value) const { return value >= 0 && value < kZoneCount ? zoneCost[value] : -1.0f; }
    // The value of the cell holding the point, or -1 outside the grid. A point
    // within 0.01 of the far border belongs to the last column or row.
    int32_t zoneAt(float x, float z) const;
    // The cell holding the point, each index clamped into the grid.
    NavCell cellAt(float x, float z) const;
    // The ground point at the centre of the cell.
    PointXZ cellCenter(float column, float row) const;
    // Zones outside 0-61 are ignored.
    void setZoneCost(int32_t zone, float cost);
    // The first 64 numbers, each truncated to 8 bits; a negative count is 0.
    void setClosedZones(int32_t count, const int32_t* zones);
    bool isClosedZone(int32_t value) const;
    // The start becomes its nearest open cell towards the end, then the end
    // its nearest open cell towards the new start.
    void snapToOpenCells(NavCell& start, NavCell& end) const;
    // The cell itself when it lies outside the grid, outside every zone or in
    // a zone of positive cost; otherwise the cell nearest the reference on the
    // first side of the first ring around it that holds a zone of cost 0 or
    // more (the cell itself, with a log line, when there is none).
    NavCell nearestOpenCell(NavCell cell, NavCell reference) const;
    // A random point in a cell chosen among the cells around the point's
    // cell (within the radius, or with outsideRadius the whole grid beyond
    // it) that are (inClosedZones) or are not in the closed zones; (0, 0)
    // without a draw when no cell qualifies. Draws from the synchronised stream.
    PointXZ randomCellPoint(PointXZ point, bool inClosedZones, bool outsideRadius, float radius) const;
    // The distance walked from the start along the unit direction, a cell at
    // a time, before reaching a negative cell or a closed zone (the zone and
    // the point before it go to the outputs), at most the maximum. See
    // NavGrid.cpp for the two options and the slide.
    float traceLine(const Vector3& start, const Vector3& direction, int32_t* zoneOut, Vector3* pointOut,
                    bool leaveClosedStart, bool endAtMaximum, int32_t* sideHint, float maximum) const;
    // The point itself when its cell's zone is on the mask; otherwise the
    // nearest point of the cells whose zone (0 to the mask's highest bit) is
    // on it, each cell shrunk by 0.1 on every side; the point when none is.
    PointXZ nearestAllowedPoint(uint32_t mask, PointXZ point) const;

private:
    // The cell value for the line walk: indices truncated toward zero, -1
    // outside the grid.
    int32_t walkValueAt(float x, float z) const;
    bool insideStretch(float u0, float du, float v0, float dv, int64_t steps, int64_t& first, int64_t& last) const;
    PointXZ clampToRectangle(PointXZ point) const;
    float slide(const Vector3& start, const Vector3& direction, float walked, float maximum, int32_t* zoneOut,
                Vector3& point, int32_t* sideHint) const;
};

}  // namespace keld
