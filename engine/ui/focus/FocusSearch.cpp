// The navigation searches of a focus manager: over the grid cells of its
// items (breadth-first from the target cell) and over their places on the
// stage.
//
// The grid search visits cells: each cell once, in breadth-first order,
// stepping forward, to both sides and, when it only looks for any item,
// backward; cells past the grid's bounds are replaced by the opposite bound
// (the axis wraps) or the same one. Its cost is the grid's area, so a grid
// with far more cells than items takes the same answer from the items: the
// breadth-first order of a cell is its distance, then the order of the
// first path that reaches it (forward moves first, then the side of the
// first side step), which a pass over the items computes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "engine/app/Device.h"
#include "engine/display/DisplayObject.h"
#include "engine/ui/UiSounds.h"
#include "engine/ui/focus/FocusGlobals.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

using focus_detail::focusGlobals;
using focus_detail::kMaxFocusNesting;

namespace {

// A cell search of a move that is not one step along an axis, over a grid
// too large for a dense visited set, gives up after this many cells.
constexpr int64_t kMaxHashedSearchCells = int64_t(1) << 20;
// Moves further than this are cut: the grid never reaches that far.
constexpr float kMaxMoveCells = 2147483648.0f;

int64_t roundHalfAway(float v) {
    if (!std::isfinite(v)) return 0;
    return int64_t(std::round(std::clamp(v, -kMaxMoveCells, kMaxMoveCells)));
}

int64_t truncateCell(float v) {
    if (!std::isfinite(v)) return 0;
    return int64_t(std::clamp(v, -kMaxMoveCells, kMaxMoveCells));
}

bool fitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The bounds as whole cells: the cells inside [min, max].
int64_t lowCell(float bound) { return int64_t(std::ceil(std::clamp(bound, -4.0e18f, 4.0e18f))); }
int64_t highCell(float bound) { return int64_t(std::floor(std::clamp(bound, -4.0e18f, 4.0e18f))); }

struct SpatialBox {
    float x0, y0, x1, y1;
};

// Where the segment from o along d (t from 0 to 1) enters the box.
bool segmentEntry(Vector2 o, Vector2 d, const SpatialBox& box, float& entry) {
    float t0 = 0.0f, t1 = 1.0f;
    const float origin[2] = {o.x, o.y};
    const float delta[2] = {d.x, d.y};
    const float low[2] = {box.x0, box.y0};
    const float high[2] = {box.x1, box.y1};
    for (int axis = 0; axis < 2; ++axis) {
        if (std::fabs(delta[axis]) < 1e-9f) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis]) return false;
            continue;
        }
        float a = (low[axis] - origin[axis]) / delta[axis];
        float b = (high[axis] - origin[axis]) / delta[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    entry = t0;
    return true;
}

float spatialScore(float along, float side) { return side * (1.0f + side / (along + 1.0f)) + along; }

// The most cells the grid search visits one by one: the limit, or 16 per
// item when that is more; none with a negative limit.
double cellSearchLimit(int32_t items) {
    const int64_t limit = focusGlobals().gridSearchCellLimit;
    if (limit < 0) return 0.0;
    return std::max(double(limit), 16.0 * double(items));
}

}  // namespace

// --- Grid navigation -----------------------------------------------------------------------------

struct FocusManager::GridSearch {
    int64_t targetColumn = 0, targetRow = 0;
    // The forward step, and the move the side steps come from.
    int64_t stepColumn = 0, stepRow = 0;
    int64_t moveColumn = 0, moveRow = 0;
    bool wrapColumns = false, wrapRows = false;
    // A forward step past the bounds ends the search at the edge.
    bool exitAtEdge = false;
    bool searchMode = false;
    bool straight = false;
    int64_t minColumn = 0, maxColumn = 0, minRow = 0, maxRow = 0;

    bool inside(int64_t column, int64_t row) const {
        return column >= minColumn && column <= maxColumn && row >= minRow && row <= maxRow;
    }
    // Replaces the coordinates past the bounds; true when one was.
    bool replace(int64_t& column, int64_t& row) const {
        bool replaced = false;
        if (column > maxColumn) {
            column = wrapColumns ? minColumn : maxColumn;
            replaced = true;
        } else if (column < minColumn) {
            column = wrapColumns ? maxColumn : minColumn;
            replaced = true;
        }
        if (row > maxRow) {
            row = wrapRows ? minRow : maxRow;
            replaced = true;
        } else if (row < minRow) {
            row = wrapRows ? maxRow : minRow;
            replaced = true;
        }
        return replaced;
    }
};

bool FocusManager::moveFocus(float dx, float dy) {
    if (!inputReady) return false;
    if (spatial || globalNavigation()) return moveFocusSpatial(true, dx, dy);
    return gridMove(dx, dy);
}

bool FocusManager::gridMove(float dx, float dy) {
    if (!current) {
        Cell start = rememberedCell;
        if (hasFocusTimeout()) {
            start = firstFocusableCell();
            rememberedCell = start;
        }
        if (focusCell(int32_t(truncateCell(start.column)), int32_t(truncateCell(start.row)), false)) {
            if (moveAfterInitialFocus && current) {
                const int64_t column = int64_t(current->column) + truncateCell(dx);
                const int64_t row = int64_t(current->row) + truncateCell(dy);
                if (fitsInt32(column) && fitsInt32(row)) focusCell(int32_t(column), int32_t(row), false);
            }
            playMoveSound();
            dispatchEvent(FOCUS_MOVED);
            return true;
        }
        clearFocus();
        dx = dy = 0.0f;
    }
    int64_t rdx = roundHalfAway(dx);
    int64_t rdy = roundHalfAway(dy);
    const bool moving = rdx != 0 || rdy != 0;
    if (!moving && current) return false;

    bool wrap = false;
    if (moving && ((wrapColumns && rdx != 0) || (wrapRows && rdy != 0))) wrap = !parentHasSeveralItems();
    if (moving && wrap) {
        // A move along an axis the grid does not have turns to the other.
        if (std::fabs(gridMin.column - gridMax.column) < 0.01f && rdy == 0) {
            rdy = -rdx;
            rdx = 0;
        } else if (std::fabs(gridMin.row - gridMax.row) < 0.01f && rdx == 0) {
            rdx = -rdy;
            rdy = 0;
        }
    }
    const int64_t targetColumn = truncateCell(rememberedCell.column) + rdx;
    const int64_t targetRow = truncateCell(rememberedCell.row) + rdy;
    if (!wrap && !isInsideGrid(float(targetColumn), float(targetRow))) {
        dispatchEdge(float(rdx), float(rdy));
        return false;
    }
    FocusManagerItem* found = nullptr;
    if (!searchGrid(targetColumn, targetRow, rdx, rdy, wrap, !moving, found)) {
        dispatchEdge(float(rdx), float(rdy));
        return false;
    }
    const int64_t column = found ? found->column : targetColumn;
    const int64_t row = found ? found->row : targetRow;
    const FocusManagerItem* before = current;
    if (!fitsInt32(column) || !fitsInt32(row)) return false;
    if (!focusCell(int32_t(column), int32_t(row), false) || current == before) return false;
    playMoveSound();
    dispatchEvent(FOCUS_MOVED);
    return true;
}

FocusManagerItem* FocusManager::hitAt(int64_t column, int64_t row) const {
    if (!fitsInt32(column) || !fitsInt32(row)) return nullptr;
    FocusManagerItem* item = itemAtCell(int32_t(column), int32_t(row));
    if (!item || item == current || item->isDead() || !isItemFocusable(item)) return nullptr;
    return item;
}

bool FocusManager::searchGrid(int64_t targetColumn, int64_t targetRow, int64_t rdx, int64_t rdy, bool wrap,
                              bool searchMode, FocusManagerItem*& result) {
    result = nullptr;
    GridSearch s;
    s.targetColumn = targetColumn;
    s.targetRow = targetRow;
    s.moveColumn = rdx;
    s.moveRow = rdy;
    s.searchMode = searchMode;
    s.straight = straightSearch && !searchMode;
    s.wrapColumns = wrap && wrapColumns;
    s.wrapRows = wrap && wrapRows;
    s.exitAtEdge = !wrap && !searchMode;
    s.minColumn = lowCell(gridMin.column);
    s.maxColumn = highCell(gridMax.column);
    s.minRow = lowCell(gridMin.row);
    s.maxRow = highCell(gridMax.row);
    if (searchMode) {
        const bool taller = gridMax.row - gridMin.row > gridMax.column - gridMin.column;
        s.stepColumn = taller ? 0 : 1;
        s.stepRow = taller ? 1 : 0;
    } else {
        s.stepColumn = rdx;
        s.stepRow = rdy;
    }
    // No cell inside the bounds (every item dead): nothing to find.
    if (s.minColumn > s.maxColumn || s.minRow > s.maxRow) return true;

    const double area = double(s.maxColumn - s.minColumn + 1) * double(s.maxRow - s.minRow + 1);
    const double denseLimit = cellSearchLimit(itemCount_);
    const bool unitStep = std::llabs(s.stepColumn) + std::llabs(s.stepRow) == 1;
    if (area <= denseLimit || !unitStep) return searchGridByCells(s, result);
    return searchGridByItems(s, result);
}

bool FocusManager::searchGridByCells(const GridSearch& s, FocusManagerItem*& result) {
    const int64_t height = s.maxRow - s.minRow + 1;
    const double area = double(s.maxColumn - s.minColumn + 1) * double(height);
    const bool dense = area <= cellSearchLimit(itemCount_);
    std::unordered_set<uint64_t> hashed;
    if (dense) {
        searchVisited_.assign(size_t((int64_t(area) + 63) / 64), 0);
    }
    bool targetSeen = false;
    int64_t visits = 0;
    // Cells are marked when queued; a cell's place in the order is where it
    // was first queued, so this visits them as the plain search does.
    auto mark = [&](int64_t column, int64_t row) {
        if (!s.inside(column, row)) {
            if (targetSeen) return false;
            targetSeen = true;
            return true;
        }
        if (!dense) {
            return hashed.insert((uint64_t(uint32_t(int32_t(column))) << 32) | uint32_t(int32_t(row))).second;
        }
        const uint64_t bit = uint64_t((column - s.minColumn) * height + (row - s.minRow));
        uint64_t& word = searchVisited_[bit >> 6];
        const uint64_t mask = uint64_t(1) << (bit & 63);
        if (word & mask) return false;
        word |= mask;
        return true;
    };
    searchQueue_.clear();
    auto push = [&](int64_t column, int64_t row) {
        if (!mark(column, row)) return;
        searchQueue_.push_back(column);
        searchQueue_.push_back(row);
    };
    push(s.targetColumn, s.targetRow);
    for (size_t head = 0; head < searchQueue_.size(); head += 2) {
        const int64_t column = searchQueue_[head];
        const int64_t row = searchQueue_[head + 1];
        if (!dense && ++visits > kMaxHashedSearchCells) return true;
        if (FocusManagerItem* hit = hitAt(column, row)) {
            result = hit;
            return true;
        }
        int64_t fc = column + s.stepColumn, fr = row + s.stepRow;
        if (s.replace(fc, fr) && s.exitAtEdge) return false;
        if (s.inside(fc, fr)) push(fc, fr);
        if (!s.straight) {
            int64_t c1 = column - s.moveRow, r1 = row - s.moveColumn;
            s.replace(c1, r1);
            if (s.inside(c1, r1)) push(c1, r1);
            const int64_t c2 = column + s.moveRow, r2 = row + s.moveColumn;
            if (s.inside(c2, r2)) push(c2, r2);
        }
        if (s.searchMode) {
            int64_t bc = column - s.stepColumn, br = row - s.stepRow;
            s.replace(bc, br);
            if (s.inside(bc, br)) push(bc, br);
        }
    }
    return true;
}

namespace {

// The breadth-first place of a cell: smaller is earlier.
struct GridOrder {
    int64_t distance = std::numeric_limits<int64_t>::max();
    int64_t source = 0;
    // Forward moves first: more of them is earlier.
    int64_t negativeForward = 0;
    // The side of the side steps: 1 before 2.
    int64_t side = 0;
    bool operator<(const GridOrder& o) const {
        if (distance != o.distance) return distance < o.distance;
        if (source != o.source) return source < o.source;
        if (negativeForward != o.negativeForward) return negativeForward < o.negativeForward;
        return side < o.side;
    }
    bool reachable() const { return distance != std::numeric_limits<int64_t>::max(); }
};

// A cell in the move's frame: u along the move, v along its second side
// step, both growing that way; the bounds in that frame.
struct MoveFrame {
    bool alongColumns = true;
    int64_t sign = 1;
    int64_t uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    bool wrapU = false, wrapV = false;

    void toFrame(int64_t column, int64_t row, int64_t& u, int64_t& v) const {
        u = sign * (alongColumns ? column : row);
        v = sign * (alongColumns ? row : column);
    }
    bool inside(int64_t u, int64_t v) const { return u >= uMin && u <= uMax && v >= vMin && v <= vMax; }
    void replace(int64_t& u, int64_t& v) const {
        if (u > uMax) u = wrapU ? uMin : uMax;
        else if (u < uMin) u = wrapU ? uMax : uMin;
        if (v > vMax) v = wrapV ? vMin : vMax;
        else if (v < vMin) v = wrapV ? vMax : vMin;
    }
};

struct GridSource {
    int64_t u = 0, v = 0, base = 0;
};

GridOrder orderFrom(const MoveFrame& f, const GridSource& from, int64_t rank, bool straight, int64_t u, int64_t v) {
    GridOrder order;
    int64_t du;
    if (u >= from.u) {
        du = u - from.u;
    } else if (f.wrapU) {
        du = (f.uMax - from.u) + 1 + (u - f.uMin);
    } else {
        return order;
    }
    int64_t dv = 0, side = 0;
    if (v != from.v) {
        if (straight) return order;
        constexpr int64_t kNever = std::numeric_limits<int64_t>::max() / 4;
        const int64_t up = v > from.v ? v - from.v : kNever;
        int64_t down = kNever;
        if (v < from.v) down = from.v - v;
        else if (f.wrapV) down = (from.v - f.vMin) + 1 + (f.vMax - v);
        if (up == kNever && down == kNever) return order;
        if (down <= up) {
            dv = down;
            side = 1;
        } else {
            dv = up;
            side = 2;
        }
    }
    order.distance = from.base + du + dv;
    order.source = rank;
    order.negativeForward = -du;
    order.side = side;
    return order;
}

}  // namespace

bool FocusManager::searchGridByItems(const GridSearch& s, FocusManagerItem*& result) {
    refreshCellIndex();
    if (s.searchMode) {
        // Only the line through the target: the target, then one step
        // forward, one back, two forward ...
        const bool alongColumns = s.stepColumn != 0;
        const int64_t lineAt = alongColumns ? s.targetRow : s.targetColumn;
        const int64_t from = alongColumns ? s.targetColumn : s.targetRow;
        int64_t bestDistance = 0;
        bool bestBehind = false;
        for (FocusManagerItem* item = itemsFirst_; item; item = item->next) {
            if (!item->firstAtCell) continue;
            if ((alongColumns ? item->row : item->column) != lineAt) continue;
            if (item == current || item->isDead() || !isItemFocusable(item)) continue;
            const int64_t k = int64_t(alongColumns ? item->column : item->row) - from;
            const int64_t distance = std::llabs(k);
            const bool behind = k < 0;
            if (!result || distance < bestDistance || (distance == bestDistance && !behind && bestBehind)) {
                result = item;
                bestDistance = distance;
                bestBehind = behind;
            }
        }
        return true;
    }

    MoveFrame f;
    f.alongColumns = s.stepColumn != 0;
    f.sign = f.alongColumns ? s.stepColumn : s.stepRow;
    const int64_t aMin = f.alongColumns ? s.minColumn : s.minRow, aMax = f.alongColumns ? s.maxColumn : s.maxRow;
    const int64_t pMin = f.alongColumns ? s.minRow : s.minColumn, pMax = f.alongColumns ? s.maxRow : s.maxColumn;
    f.uMin = f.sign > 0 ? aMin : -aMax;
    f.uMax = f.sign > 0 ? aMax : -aMin;
    f.vMin = f.sign > 0 ? pMin : -pMax;
    f.vMax = f.sign > 0 ? pMax : -pMin;
    f.wrapU = f.alongColumns ? s.wrapColumns : s.wrapRows;
    f.wrapV = f.alongColumns ? s.wrapRows : s.wrapColumns;

    GridSource sources[3];
    int sourceCount = 0;
    int64_t u0 = 0, v0 = 0;
    f.toFrame(s.targetColumn, s.targetRow, u0, v0);
    if (f.inside(u0, v0)) {
        sources[sourceCount++] = GridSource{u0, v0, 0};
    } else {
        // The search starts outside the grid (it wraps): its first steps
        // come back in, and the search goes on from there.
        auto add = [&](int64_t u, int64_t v) {
            for (int i = 0; i < sourceCount; ++i) {
                if (sources[i].u == u && sources[i].v == v) return;
            }
            sources[sourceCount++] = GridSource{u, v, 1};
        };
        int64_t fu = u0 + 1, fv = v0;
        f.replace(fu, fv);
        add(fu, fv);
        if (!s.straight) {
            int64_t su = u0, sv = v0 - 1;
            f.replace(su, sv);
            add(su, sv);
            if (f.inside(u0, v0 + 1)) add(u0, v0 + 1);
        }
    }

    GridOrder best;
    for (FocusManagerItem* item = itemsFirst_; item; item = item->next) {
        if (!item->firstAtCell) continue;
        if (item == current || item->isDead()) continue;
        int64_t u = 0, v = 0;
        f.toFrame(item->column, item->row, u, v);
        GridOrder order;
        for (int i = 0; i < sourceCount; ++i) order = std::min(order, orderFrom(f, sources[i], i, s.straight, u, v));
        if (!order.reachable() || !(order < best)) continue;
        if (!isItemFocusable(item)) continue;
        best = order;
        result = item;
    }
    if (s.exitAtEdge) {
        // The first cell whose forward step leaves the grid ends the search
        // at the edge, unless it holds the answer itself.
        const GridOrder edge = orderFrom(f, sources[0], 0, s.straight, f.uMax, v0);
        if (edge < best) {
            result = nullptr;
            return false;
        }
    }
    return true;
}

// --- Spatial navigation --------------------------------------------------------------------------

bool FocusManager::moveFocusSpatial(bool recurse, float dx, float dy) {
    bool beam = true;
    if (recurse) {
        collectNestedManagers(nestedScratch_);
        beam = nestedScratch_.empty();
        for (size_t i = nestedScratch_.size(); i-- > 0;) {
            if (nestedScratch_[i]->moveFocusSpatial(false, dx, dy)) return true;
        }
    }
    if (!inputReady) return false;
    pruneItems();
    if (current) {
        const bool wrap = (wrapColumns && std::fabs(dx) >= 0.01f) || (wrapRows && std::fabs(dy) >= 0.01f);
        const Neighbours found = findSpatialNeighbour(current, wrap, beam, dx, dy);
        FocusManagerItem* chosen = found.ahead ? found.ahead : (wrap ? found.behind : nullptr);
        if (!chosen) {
            dispatchEdge(dx, dy);
            return false;
        }
        const FocusManagerItem* before = current;
        setFocusItem(chosen, false, true);
        if (current == before) return false;
    } else if (!focusFirst()) {
        clearFocus();
        return false;
    }
    playMoveSound();
    dispatchEvent(FOCUS_MOVED);
    return true;
}

FocusManager::Neighbours FocusManager::findSpatialNeighbour(FocusManagerItem* from, bool wrap, bool beam, float dx,
                                                            float dy) {
    focusGlobals().spatialUsed = true;
    Neighbours out;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.001f) || !std::isfinite(length)) return out;
    const Vector2 n{dx / length, dy / length};
    const Vector2 s{-n.y, n.x};
    Vector2 o;
    if (!anchorPoint(from, o)) o = position(from);

    // Ahead and behind without the beam: the nearest along the move, the
    // smaller side on a tie.
    float aheadAlong = 0.0f, aheadSide = 0.0f, behindAlong = 0.0f, behindSide = 0.0f;
    // With the beam: the direct hit with the earliest entry, else the best
    // score; behind by its score from the wrap point.
    FocusManagerItem* direct = nullptr;
    float directEntry = 0.0f, aheadScore = 0.0f, behindScore = 0.0f;
    Vector2 w = o;
    if (n.y < 0.0f) {
        w = Vector2{o.x, stageHeight() + 10000.0f};
    } else if (n.y > 0.0f) {
        w = Vector2{o.x, -10000.0f};
    } else if (n.x < 0.0f) {
        w = Vector2{stageWidth() + 10000.0f, o.y};
    } else {
        w = Vector2{-10000.0f, o.y};
    }

    for (FocusManagerItem* item = itemsFirst_; item; item = item->next) {
        if (item == from || !isItemFocusable(item)) continue;
        if (const DisplayObject* object = item->object.get(); object && !object->isVisibleInHierarchy()) continue;
        Vector2 c;
        if (!beam || !anchorPoint(item, c)) c = position(item);
        const float along = (c.x - o.x) * n.x + (c.y - o.y) * n.y;
        const float side = std::fabs((c.x - o.x) * s.x + (c.y - o.y) * s.y);
        if (!beam) {
            if (along > 0.0f) {
                if (!out.ahead || along < aheadAlong - 0.01f ||
                    (std::fabs(along - aheadAlong) < 0.01f && side < aheadSide)) {
                    out.ahead = item;
                    aheadAlong = along;
                    aheadSide = side;
                }
            } else if (along < 0.0f && wrap) {
                if (!out.behind || along < behindAlong - 0.01f ||
                    (std::fabs(along - behindAlong) < 0.01f && side < behindSide)) {
                    out.behind = item;
                    behindAlong = along;
                    behindSide = side;
                }
            }
            continue;
        }
        if (along > 0.0f) {
            const FocusBounds b = bounds(item);
            if (b.width > 0.0f && b.height > 0.0f) {
                const SpatialBox box{b.x, b.y, b.x + b.width, b.y + b.height};
                // The box's extent across the move, from the start point: a
                // box on both sides of the line through it lies beside the
                // start, not ahead.
                float low = std::numeric_limits<float>::max(), high = -low;
                for (const Vector2 corner : {Vector2{box.x0, box.y0}, Vector2{box.x1, box.y0}, Vector2{box.x0, box.y1},
                                             Vector2{box.x1, box.y1}}) {
                    const float p = (corner.x - o.x) * n.x + (corner.y - o.y) * n.y;
                    low = std::min(low, p);
                    high = std::max(high, p);
                }
                if (low < 0.0f && high > 0.0f) continue;
                float entry = 0.0f;
                if (segmentEntry(o, Vector2{n.x * 1000.0f, n.y * 1000.0f}, box, entry) &&
                    (!direct || entry < directEntry)) {
                    direct = item;
                    directEntry = entry;
                }
            }
            const float score = spatialScore(along, side);
            if (!out.ahead || score < aheadScore) {
                out.ahead = item;
                aheadScore = score;
            }
        } else if (along < 0.0f && wrap) {
            const float wrapAlong = (c.x - w.x) * n.x + (c.y - w.y) * n.y;
            const float wrapSide = std::fabs((c.x - w.x) * s.x + (c.y - w.y) * s.y);
            const float score = spatialScore(wrapAlong, wrapSide);
            if (!out.behind || score < behindScore) {
                out.behind = item;
                behindScore = score;
            }
        }
    }
    if (direct) out.ahead = direct;
    return out;
}

// --- Reports ------------------------------------------------------------------------------------------

void FocusManager::dispatchEdge(float x, float y) {
    DataEvent edge(EDGE_REACHED);
    edge.setFloat("x", x);
    edge.setFloat("y", y);
    dispatch(edge);
}

void FocusManager::playMoveSound() {
    if (moveSound.fileName.empty() || !isNavigationInputActive()) return;
    uiSounds().playDefinition(moveSound);
}

}  // namespace keld
