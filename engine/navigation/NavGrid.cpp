// The zone cost grid: reading, cell queries, random cells and the line walk.
#include "engine/navigation/NavGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/Base64.h"
#include "engine/data/Data.h"
#include "engine/files/FileLocations.h"
#include "engine/files/KeldReadFile.h"
#include "engine/files/ReadStream.h"

namespace keld {

namespace {

// The most steps a line walk counts.
constexpr int64_t kMaxWalkSteps = int64_t(1) << 52;

float lengthOf(float x, float z) { return std::sqrt(x * x + z * z); }

}  // namespace

NavGrid::NavGrid() { reset(); }

NavGrid::NavGrid(const std::string& fileName) {
    reset();
    name = fileName;
    if (fileName.empty()) return;
    KeldReadFile file(fileName, kLocationBundle);
    if (!file.failed) read(file);
}

NavGrid::NavGrid(const Data& levelNode) {
    reset();
    const std::string* text = levelNode.findText("data");
    if (!text) return;
    const FileBuffer bytes = base64Decode(*text);
    if (!bytes) return;
    ReadStream stream(bytes.data(), bytes.size());
    read(stream);
}

void NavGrid::reset() {
    name.clear();
    cells.clear();
    cells.shrink_to_fit();
    cellSize = 1.0f;
    invCellSize = 1.0f;
    halfCell = 0.5f;
    cornerX = cornerZ = 0.0f;
    rows = columns = 0;
    closedZoneCount = 0;
    std::fill(std::begin(closedZones), std::end(closedZones), int8_t(0));
    std::fill(std::begin(zoneCost), std::end(zoneCost), 1.0f);
}

void NavGrid::read(ReadStream& stream) {
    std::string kept = std::move(name);
    reset();
    name = std::move(kept);
    const float size = stream.readFloat();
    const float x = stream.readFloat();
    const float z = stream.readFloat();
    const int32_t rowCount = stream.readInt();
    const int32_t columnCount = stream.readInt();
    if (stream.failed || !(std::isfinite(size) && size > 0.0f && std::isfinite(1.0f / size))) return;
    if (!std::isfinite(x) || !std::isfinite(z) || rowCount <= 0 || columnCount <= 0) return;
    // The far corner too: cell centres and random points lie inside it.
    if (!std::isfinite(x + float(columnCount) * size) || !std::isfinite(z + float(rowCount) * size)) return;
    const int64_t count = int64_t(rowCount) * int64_t(columnCount);
    if (count > int64_t(stream.remaining())) return;
    cells.resize(size_t(count));
    stream.read(cells.data(), int32_t(count));
    cellSize = size;
    invCellSize = 1.0f / size;
    halfCell = size / 2.0f;
    cornerX = x;
    cornerZ = z;
    rows = rowCount;
    columns = columnCount;
}

int32_t NavGrid::zoneAt(float x, float z) const {
    float column = std::floor((x - cornerX) * invCellSize);
    if (std::fabs(x - cornerX - float(columns) * cellSize) < 0.01f) column = float(columns - 1);
    float row = std::floor((z - cornerZ) * invCellSize);
    if (std::fabs(z - cornerZ - float(rows) * cellSize) < 0.01f) row = float(rows - 1);
    if (!(column >= 0.0f && column < float(columns) && row >= 0.0f && row < float(rows))) return -1;
    return cells[size_t(column) + size_t(columns) * size_t(row)];
}

NavCell NavGrid::cellAt(float x, float z) const {
    auto clampIndex = [](float index, int32_t count) {
        if (!(index >= 0.0f)) return 0.0f;
        return std::max(0.0f, std::min(index, float(count - 1)));
    };
    return {clampIndex(std::floor((x - cornerX) * invCellSize), columns),
            clampIndex(std::floor((z - cornerZ) * invCellSize), rows)};
}

PointXZ NavGrid::cellCenter(float column, float row) const {
    return {column * cellSize + cornerX + halfCell, row * cellSize + cornerZ + halfCell};
}

void NavGrid::setZoneCost(int32_t zone, float cost) {
    if (zone >= 0 && zone < kZoneCount) zoneCost[zone] = cost;
}

void NavGrid::setClosedZones(int32_t count, const int32_t* zones) {
    closedZoneCount = zones ? std::clamp(count, 0, kMaxClosedZones) : 0;
    for (int32_t i = 0; i < closedZoneCount; ++i) closedZones[i] = int8_t(uint8_t(uint32_t(zones[i]) & 0xffu));
}

bool NavGrid::isClosedZone(int32_t value) const {
    for (int32_t i = 0; i < closedZoneCount; ++i)
        if (closedZones[i] == value) return true;
    return false;
}

void NavGrid::snapToOpenCells(NavCell& start, NavCell& end) const {
    start = nearestOpenCell(start, end);
    end = nearestOpenCell(end, start);
}

NavCell NavGrid::nearestOpenCell(NavCell cell, NavCell reference) const {
    const float tc = std::trunc(cell.column), tr = std::trunc(cell.row);
    if (!(tc >= 0.0f && tc < float(columns) && tr >= 0.0f && tr < float(rows))) return cell;
    const int32_t c = int32_t(tc), r = int32_t(tr);
    const int32_t value = cells[size_t(c) + size_t(columns) * size_t(r)];
    if (value < 0 || costOf(value) > 0.0f) return cell;

    // One side of a ring: the qualifying cell nearest the reference, the
    // first of equals. Only its stretch inside the grid is walked, so a ring
    // costs no more than the grid's width and height.
    auto inside = [](int64_t from, int64_t step, int64_t count, int64_t length, int64_t& low, int64_t& high) {
        if (step == 0) {
            low = 0;
            high = from >= 0 && from < count ? length : 0;
        } else if (step > 0) {
            low = std::max<int64_t>(0, -from);
            high = std::min<int64_t>(length, count - from);
        } else {
            low = std::max<int64_t>(0, from - (count - 1));
            high = std::min<int64_t>(length, from + 1);
        }
    };
    auto side = [&](int64_t fromC, int64_t fromR, int64_t stepC, int64_t stepR, int64_t length, NavCell& found) {
        int64_t lowC, highC, lowR, highR;
        inside(fromC, stepC, columns, length, lowC, highC);
        inside(fromR, stepR, rows, length, lowR, highR);
        float best = 0.0f;
        bool any = false;
        for (int64_t i = std::max(lowC, lowR); i < std::min(highC, highR); ++i) {
            const int64_t cc = fromC + stepC * i, rr = fromR + stepR * i;
            const int32_t v = cells[size_t(cc) + size_t(columns) * size_t(rr)];
            if (v < 0 || !(costOf(v) >= 0.0f)) continue;
            const float dc = float(cc) - reference.column, dr = float(rr) - reference.row;
            const float distance = dc * dc + dr * dr;
            if (!any || distance < best) {
                best = distance;
                found = {float(cc), float(rr)};
                any = true;
            }
        }
        return any;
    };
    const int64_t rings = std::max({int64_t(columns) - c, int64_t(c), int64_t(rows) - r, int64_t(r)});
    for (int64_t i = 1; i <= rings; ++i) {
        const int64_t span = 2 * i + 1;
        NavCell found;
        if (side(c - i, r - i, 1, 0, span, found)) return found;   // row r - i, left to right
        if (side(c + i, r - i, 0, 1, span, found)) return found;   // column c + i, upwards
        if (side(c + i, r + i, -1, 0, span, found)) return found;  // row r + i, right to left
        if (side(c - i, r + i, 0, -1, span, found)) return found;  // column c - i, downwards
    }
    logMessage("\nzone costs: ");
    return cell;
}

PointXZ NavGrid::randomCellPoint(PointXZ point, bool inClosedZones, bool outsideRadius, float radius) const {
    const NavCell centre = cellAt(point.x, point.z);
    const float reach = std::ceil(radius * invCellSize);
    const float cellRadius = radius * invCellSize;
    const float radiusSquared = cellRadius * cellRadius;
    int32_t rowFrom = 0, rowTo = rows, columnFrom = 0, columnTo = columns;
    if (!outsideRadius) {
        if (!(reach >= 0.0f)) return {0.0f, 0.0f};
        // The window, held to the grid in floating point before conversion.
        rowFrom = int32_t(std::max(0.0f, centre.row - reach));
        rowTo = int32_t(std::max(0.0f, std::min(centre.row + reach, float(rows))));
        columnFrom = int32_t(std::max(0.0f, centre.column - reach));
        columnTo = int32_t(std::max(0.0f, std::min(centre.column + reach, float(columns))));
    }
    if (rowFrom >= rowTo || columnFrom >= columnTo) return {0.0f, 0.0f};
    auto qualifies = [&](int32_t column, int32_t row) {
        const int32_t value = cells[size_t(column) + size_t(columns) * size_t(row)];
        if (isClosedZone(value) != inClosedZones) return false;
        const float dc = centre.column - float(column), dr = centre.row - float(row);
        const float distance = dc * dc + dr * dr;
        return outsideRadius ? distance >= radiusSquared : distance <= radiusSquared;
    };
    if (inClosedZones && closedZoneCount == 0) return {0.0f, 0.0f};
    int32_t count = 0;
    for (int32_t row = rowFrom; row < rowTo; ++row)
        for (int32_t column = columnFrom; column < columnTo; ++column) count += qualifies(column, row);
    if (count == 0) return {0.0f, 0.0f};
    int32_t pick = randomInt(0, count - 1);
    for (int32_t row = rowFrom; row < rowTo; ++row) {
        for (int32_t column = columnFrom; column < columnTo; ++column) {
            if (!qualifies(column, row) || pick-- > 0) continue;
            const float x = float(column) * cellSize + cornerX + randomFloat(0.0f, cellSize);
            const float z = float(row) * cellSize + cornerZ + randomFloat(0.0f, cellSize);
            return {x, z};
        }
    }
    return {0.0f, 0.0f};
}

// The steps k in 0 .. steps at which (u0 + k du, v0 + k dv) lies inside the
// grid (each index above -1 and below its count, as the walk truncates).
// Each coordinate is monotonic in k, so the stretch is one interval, found by
// halving on each axis.
bool NavGrid::insideStretch(float u0, float du, float v0, float dv, int64_t steps, int64_t& first, int64_t& last) const {
    if (steps < 0) return false;
    auto inside = [&](int64_t k) {
        const float u = u0 + float(k) * du, v = v0 + float(k) * dv;
        return u > -1.0f && u < float(columns) && v > -1.0f && v < float(rows);
    };
    // Both ends inside: so is every step between them.
    if (inside(0) && inside(steps)) {
        first = 0;
        last = steps;
        return true;
    }
    // The first k in 0 .. steps + 1 at which a test that turns true and stays
    // so holds (steps + 1: never), searched outwards from a guess by doubling
    // and then by halving: the guess from the real-valued line is off by a
    // step or two at most for sane values.
    auto firstTrue = [steps](double guess, auto test) {
        auto holds = [&](int64_t k) { return k > steps || test(k); };
        int64_t at = !(guess > 0.0) ? 0 : guess > double(steps) ? steps + 1 : int64_t(guess);
        int64_t low, high;  // holds(low) false (low may be -1), holds(high) true
        if (holds(at)) {
            high = at;
            int64_t stride = 1;
            low = at - 1;
            while (low >= 0 && holds(low)) {
                high = low;
                stride *= 2;
                low = std::max<int64_t>(-1, high - stride);
            }
        } else {
            low = at;
            int64_t stride = 1;
            high = std::min(steps + 1, at + 1);
            while (!holds(high)) {
                low = high;
                stride *= 2;
                high = std::min(steps + 1, low + stride);
            }
        }
        while (high - low > 1) {
            const int64_t middle = low + (high - low) / 2;
            (holds(middle) ? high : low) = middle;
        }
        return high;
    };
    auto axis = [&](float a0, float da, float limit, int64_t& low, int64_t& high) {
        auto at = [=](int64_t k) { return a0 + float(k) * da; };
        auto above = [&](int64_t k) { return at(k) > -1.0f; };
        auto below = [&](int64_t k) { return at(k) < limit; };
        // Where the real-valued line crosses -1 and the limit.
        const double toLow = (-1.0 - double(a0)) / double(da), toHigh = (double(limit) - double(a0)) / double(da);
        if (da > 0.0f) {
            low = firstTrue(toLow, above);
            high = firstTrue(toHigh, [&](int64_t k) { return !below(k); }) - 1;
        } else if (da < 0.0f) {
            low = firstTrue(toHigh, below);
            high = firstTrue(toLow, [&](int64_t k) { return !above(k); }) - 1;
        } else {
            low = 0;
            high = above(0) && below(0) ? steps : -1;
        }
    };
    int64_t lowU, highU, lowV, highV;
    axis(u0, du, float(columns), lowU, highU);
    axis(v0, dv, float(rows), lowV, highV);
    first = std::max(lowU, lowV);
    last = std::min(highU, highV);
    return first <= last;
}

int32_t NavGrid::walkValueAt(float x, float z) const {
    const float u = (x - cornerX) * invCellSize, v = (z - cornerZ) * invCellSize;
    if (!(u > -1.0f && u < float(columns) && v > -1.0f && v < float(rows))) return -1;
    return cells[size_t(int32_t(u)) + size_t(columns) * size_t(int32_t(v))];
}

PointXZ NavGrid::clampToRectangle(PointXZ point) const {
    const float x1 = cornerX + float(columns) * cellSize, z1 = cornerZ + float(rows) * cellSize;
    return {std::max(cornerX, std::min(point.x, x1)), std::max(cornerZ, std::min(point.z, z1))};
}

float NavGrid::traceLine(const Vector3& start, const Vector3& direction, int32_t* zoneOut, Vector3* pointOut,
                         bool leaveClosedStart, bool endAtMaximum, int32_t* sideHint, float maximum) const {
    // Step k lies k cell sizes along the direction; steps run while that is at
    // most the maximum. The count is fixed up front, so the walk always ends.
    const float size = cellSize;
    auto distanceAt = [size](int64_t k) { return float(k) * size; };
    int64_t steps = -1;
    const double quotient = double(maximum) / double(size);
    if (quotient >= 0.0) {
        steps = quotient >= double(kMaxWalkSteps) ? kMaxWalkSteps : int64_t(quotient);  // truncation is the floor here
        while (steps >= 0 && distanceAt(steps) > maximum) --steps;
        while (steps < kMaxWalkSteps && distanceAt(steps + 1) <= maximum) ++steps;
    }
    auto positionAt = [&](float walked) {
        return Vector3{start.x + direction.x * walked, start.y + direction.y * walked, start.z + direction.z * walked};
    };
    // The walk in cell units: step k lies at (u0 + k du, v0 + k dv), indices
    // truncated toward zero. Locals, so the walk keeps them in registers (the
    // cells are bytes, which may alias anything).
    const float inverse = invCellSize;
    const float u0 = (start.x - cornerX) * inverse, v0 = (start.z - cornerZ) * inverse;
    const float du = direction.x * size * inverse, dv = direction.z * size * inverse;
    const int32_t columnCount = columns, rowCount = rows;
    const float columnLimit = float(columnCount), rowLimit = float(rowCount);
    const int8_t* const values = cells.data();
    // The cell of a step with each index held to -1 .. count: outside cells
    // all read -1, so only the steps where this changes matter. Along the
    // line both indices are monotonic in the step (every operation here is),
    // so the next change can be found by halving, which keeps long runs in
    // one cell or outside the grid cheap.
    auto cellOf = [=](int64_t k, int32_t& column, int32_t& row) {
        const float step = float(k);
        const float u = u0 + step * du, v = v0 + step * dv;
        column = !(u > -1.0f) ? -1 : !(u < columnLimit) ? columnCount : int32_t(u);
        row = !(v > -1.0f) ? -1 : !(v < rowLimit) ? rowCount : int32_t(v);
    };
    auto nextChange = [&](int64_t k, int32_t column, int32_t row) {
        int64_t low = k, high = steps + 1;  // the change lies in (low, high]
        while (high - low > 1) {
            const int64_t middle = low + (high - low) / 2;
            int32_t c, r;
            cellOf(middle, c, r);
            if (c == column && r == row)
                low = middle;
            else
                high = middle;
        }
        return high;
    };

    int32_t last = -1;
    bool testing = !leaveClosedStart;
    bool stopped = false;
    float walked = maximum;
    int32_t zone = -1;
    int64_t previousStep = -1;  // the step before the current one; -1: the start
    // One examined value: the stop test against the last value.
    auto examine = [&](int32_t value, float distance) {
        if (!testing && value >= 0 && !isClosedZone(value)) testing = true;
        if (testing && value != last && (value < 0 || isClosedZone(value))) {
            stopped = true;
            zone = value;
            walked = distance;
            return;
        }
        last = value;
    };
    int64_t k = 0;
    // A direction that crosses at least half a cell a step on one axis meets
    // no cell more than twice in a row: the stretch of steps inside the grid
    // is read step by step without watching for runs. The steps before it
    // read -1, as the walk starts out.
    int64_t first = 0, end = 0;
    if ((std::fabs(du) >= 0.5f || std::fabs(dv) >= 0.5f) && insideStretch(u0, du, v0, dv, steps, first, end)) {
        k = first;
        if (end < INT32_MAX - 8) {
            // Cell indices eight steps at a time (a loop the compiler turns
            // into vector arithmetic), then their values one by one.
            constexpr int32_t kBlock = 8;
            int32_t index[kBlock];
            while (k + kBlock - 1 <= end) {
                const int32_t base = int32_t(k);
                for (int32_t i = 0; i < kBlock; ++i) {
                    const float step = float(base + i);
                    index[i] = int32_t(u0 + step * du) + columnCount * int32_t(v0 + step * dv);
                }
                int32_t i = 0;
                for (; i < kBlock; ++i) {
                    const int32_t value = values[index[i]];
                    if (value != last) {
                        examine(value, distanceAt(k + i));
                        if (stopped) break;
                    }
                }
                k += i;
                if (stopped) break;
            }
        }
        for (; k <= end && !stopped; ++k) {
            const float step = float(k);
            const int32_t column = int32_t(u0 + step * du), row = int32_t(v0 + step * dv);
            const int32_t value = values[size_t(column) + size_t(columnCount) * size_t(row)];
            if (value != last) {
                examine(value, distanceAt(k));
                if (stopped) break;
            }
        }
        previousStep = k - 1;
    }
    int32_t lastColumn = -2, lastRow = -2;  // no cell yet
    int32_t repeats = 0;
    while (!stopped && k <= steps) {
        int32_t column, row;
        cellOf(k, column, row);
        // A step in the same cell as the one before reads the same value. A
        // line at an angle meets a cell twice now and then; a long run (a
        // slow direction, or a path outside the grid) goes on at once to the
        // first step in another cell.
        repeats = column == lastColumn && row == lastRow ? repeats + 1 : 0;
        if (repeats >= 8) {
            const int64_t next = nextChange(k, column, row);
            previousStep = next - 1;
            k = next;
            repeats = 0;
            continue;
        }
        const bool inside = column >= 0 && column < columnCount && row >= 0 && row < rowCount;
        const int32_t value = inside ? values[size_t(column) + size_t(columnCount) * size_t(row)] : -1;
        if (value != last) {
            examine(value, distanceAt(k));
            if (stopped) break;
        }
        previousStep = k;
        lastColumn = column;
        lastRow = row;
        ++k;
    }
    Vector3 previous = previousStep < 0 ? start : positionAt(distanceAt(previousStep));
    if (!stopped) {
        zone = last;
        const float reached = steps < 0 ? 0.0f : distanceAt(steps);
        if (endAtMaximum && reached < maximum) {
            // The last step shortened to end at the maximum.
            const Vector3 end = positionAt(maximum);
            if (leaveClosedStart) examine(walkValueAt(end.x, end.z), reached);
            if (!stopped) {
                previous = end;
                zone = last;
            }
        }
    }
    Vector3 point = previous;

    if (leaveClosedStart && (zone < 0 || walked == 0.0f))
        walked = slide(start, direction, walked, maximum, &zone, point, sideHint);

    const PointXZ clamped = clampToRectangle({point.x, point.z});
    if (clamped.x != point.x || clamped.z != point.z) {
        point.x = clamped.x;
        point.z = clamped.z;
        zone = zoneAt(point.x, point.z);
    }
    if (zoneOut) *zoneOut = zone;
    if (pointOut) *pointOut = point;
    return walked;
}

// With leaveClosedStart, a walk that ended outside the zones or did not move
// slides: along the direction's larger axis, or else across it (in the side
// the hint keeps), to the nearest point of a zone that is not closed.
float NavGrid::slide(const Vector3& start, const Vector3& direction, float walked, float maximum, int32_t* zoneOut,
                     Vector3& point, int32_t* sideHint) const {
    uint32_t allowed = 0xffffffffu;
    for (int32_t i = 0; i < closedZoneCount; ++i) allowed &= ~(1u << (uint32_t(closedZones[i]) & 31u));
    const bool alongX = std::fabs(direction.x) >= std::fabs(direction.z);
    const float major = alongX ? direction.x : direction.z;
    const float minor = alongX ? direction.z : direction.x;
    const float majorSign = major < 0.0f ? -1.0f : 1.0f;
    const float otherSign = std::fabs(minor) < 1.0e-4f ? 1.0f : (minor < 0.0f ? -1.0f : 1.0f);
    const float side = otherSign * (sideHint && *sideHint < 0 ? -1.0f : 1.0f);
    const PointXZ trials[3] = {alongX ? PointXZ{majorSign, 0.0f} : PointXZ{0.0f, majorSign},
                               alongX ? PointXZ{0.0f, side} : PointXZ{side, 0.0f},
                               alongX ? PointXZ{0.0f, -side} : PointXZ{-side, 0.0f}};
    const float distance = std::min(walked, maximum) - 1.0e-4f;
    int trial = 0;
    for (; trial < 3; ++trial) {
        const int32_t value = zoneAt(start.x + trials[trial].x * distance, start.z + trials[trial].z * distance);
        if (value >= 0 && ((allowed >> (uint32_t(value) & 31u)) & 1u)) break;
    }
    if (trial == 3) return walked;
    if (sideHint) {
        if (trial == 0) *sideHint = 1;
        if (trial == 2) *sideHint = -*sideHint;
    }
    auto settle = [&](PointXZ toward) {
        return nearestAllowedPoint(allowed, clampToRectangle({start.x + toward.x * distance, start.z + toward.z * distance}));
    };
    PointXZ target = settle(trials[trial]);
    float reached = lengthOf(target.x - start.x, target.z - start.z);
    if (reached < maximum && reached > 0.0f) {
        target = settle({(target.x - start.x) / reached, (target.z - start.z) / reached});
        reached = lengthOf(target.x - start.x, target.z - start.z);
    }
    if (!(reached <= maximum)) {
        // Held to the start cell's square, and no farther than the maximum.
        const NavCell cell = cellAt(start.x, start.z);
        const float x0 = float(cell.column) * cellSize + cornerX, z0 = float(cell.row) * cellSize + cornerZ;
        target = {std::clamp(target.x, x0, x0 + cellSize), std::clamp(target.z, z0, z0 + cellSize)};
        reached = lengthOf(target.x - start.x, target.z - start.z);
        if (reached > maximum) {
            target = {start.x + (target.x - start.x) / reached * maximum, start.z + (target.z - start.z) / reached * maximum};
            reached = maximum;
        }
    }
    point.x = target.x;
    point.z = target.z;
    *zoneOut = zoneAt(point.x, point.z);
    return reached;
}

PointXZ NavGrid::nearestAllowedPoint(uint32_t mask, PointXZ point) const {
    const int32_t own = zoneAt(point.x, point.z);
    if (own >= 0 && ((mask >> (uint32_t(own) & 31u)) & 1u)) return point;
    if (mask == 0) return point;
    const int32_t highest = 31 - std::countl_zero(mask);
    PointXZ best = point;
    float bestDistance = 0.0f;
    bool any = false;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            const int32_t value = cells[size_t(column) + size_t(columns) * size_t(row)];
            if (value < 0 || value > highest || !((mask >> uint32_t(value)) & 1u)) continue;
            const float x0 = float(column) * cellSize + cornerX, z0 = float(row) * cellSize + cornerZ;
            const PointXZ held{std::min(std::max(point.x, x0 + 0.1f), x0 + cellSize - 0.1f),
                               std::min(std::max(point.z, z0 + 0.1f), z0 + cellSize - 0.1f)};
            const float dx = held.x - point.x, dz = held.z - point.z;
            const float distance = dx * dx + dz * dz;
            if (!any || distance < bestDistance) {
                best = held;
                bestDistance = distance;
                any = true;
            }
        }
    }
    return best;
}

}  // namespace keld
