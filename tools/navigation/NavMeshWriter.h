#pragma once
// Authoring navigation meshes: zones as polygons, their navigation data
// bytes, a text form of one zone a line, and the generated meshes the tests
// and benchmarks share.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Random.h"

namespace keld::navtools {

struct NavPolygon {
    uint32_t layerMask = 0;
    std::vector<PointXZ> points;  // x, z; counter-clockwise from the low corner by convention
};

// The navigation data of the zones: "NAVM", the version and the zone count
// with a layer mask per zone, or without the header a zone count and no
// masks. Every point is written as x, 0, z.
std::string writeNavMeshBytes(const std::vector<NavPolygon>& polygons, bool header, int32_t version);

// One zone a line: the layer mask (decimal or 0x hex), then x z pairs.
// Blank lines and lines starting with "#" are skipped. False, with
// "line N: why" in `error`, at the first bad line.
bool parseNavPolygonText(std::string_view text, std::vector<NavPolygon>& polygons, std::string& error);

// Zone cost grid data: cell size, corner x, corner z, rows, columns, then the
// cells (row 0 first, column fastest) as they are given.
std::string writeNavGridBytes(float cellSize, float cornerX, float cornerZ, int32_t rows, int32_t columns,
                              const std::vector<int8_t>& cells);

// A grid as text: a first line "cell size, corner x, corner z, rows,
// columns", then one line of `columns` cell values (-128 to 127) per row,
// row 0 first. Blank lines and lines starting with "#" are skipped. False,
// with "line N: why" in `error`, at the first bad line (or a missing row).
struct NavGridText {
    float cellSize = 1.0f;
    float cornerX = 0.0f;
    float cornerZ = 0.0f;
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<int8_t> cells;
};
bool parseNavGridText(std::string_view text, NavGridText& grid, std::string& error);

// Squares of `size` in rows of `columns`, row 0 (lowest z) first, from the
// origin's corner; each square's mask is maskOf(column, row).
std::vector<NavPolygon> squareGridPolygons(int32_t columns, int32_t rows, float size, float originX, float originZ,
                                           const std::function<uint32_t(int32_t column, int32_t row)>& maskOf);

// Layer bits of the castle mesh.
inline constexpr uint32_t kCastleGround = 0x1;  // layer 0
inline constexpr uint32_t kCastleWall = 0x2;    // layer 1
inline constexpr uint32_t kCastleGate = 0x200;  // layer 9

// 20 x 20 squares of 20 units from (-200, -200): ground, except the ring of
// squares with column or row 5 or 14 (the other within 5..14), which is
// wall, and its four gates (9, 5), (5, 9), (10, 14), (14, 10).
std::vector<NavPolygon> castlePolygons();

}  // namespace keld::navtools
