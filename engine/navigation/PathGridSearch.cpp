// The grid search: eight moves over cells weighted by zone costs, a corner
// rule, straight runs kept by their first node, and straightening by
// half-cell line tests.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/math/Angles.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/Path.h"
#include "engine/navigation/SearchNodePool.h"

namespace keld {

namespace {

constexpr float kMoves[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
// The straight moves a diagonal passes between.
constexpr int kBeside[8][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 0}};

// A cell's place in the grid (column and row truncated), or false outside it.
bool cellIndex(const NavGrid& grid, float column, float row, uint64_t& index) {
    const float c = std::trunc(column), r = std::trunc(row);
    if (!(c >= 0.0f && c < float(grid.columns) && r >= 0.0f && r < float(grid.rows))) return false;
    index = uint64_t(c) + uint64_t(grid.columns) * uint64_t(r);
    return true;
}

// Every half cell from `from` toward `to` lies in a zone of cost exactly 1.
bool straightLine(const NavGrid& grid, PointXZ from, PointXZ to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    for (float u = 0.5f; u < d; u += 0.5f) {
        uint64_t index = 0;
        if (!cellIndex(grid, from.x + u * dx / d, from.z + u * dz / d, index)) return false;
        if (grid.costOf(grid.cells[size_t(index)]) != 1.0f) return false;
    }
    return true;
}

}  // namespace

bool Path::findOnGrid(const NavGrid& grid, PointXZ start, PointXZ end, Path& path, bool diagonal, bool straighten,
                      bool noCornerCutting, float step, float weight) {
    NavCell from = grid.cellAt(start.x, start.z);
    NavCell to = grid.cellAt(end.x, end.z);
    {
        const float dx = std::fabs(to.column - from.column), dy = std::fabs(to.row - from.row);
        if (diagonal ? (dx <= step && dy <= step) : (dx + dy <= step)) {
            path.addWaypoint(-1, start.x, start.z, 0.0f);
            path.addWaypoint(-1, end.x, end.z, 0.0f);
            return true;
        }
    }
    if (path.snap_) grid.snapToOpenCells(from, to);
    uint64_t endIndex = 0;
    const bool endInside = cellIndex(grid, to.column, to.row, endIndex);

    const uint64_t space = std::max<uint64_t>(uint64_t(grid.columns) * uint64_t(grid.rows), 1);
    SearchScope scope(space);
    SearchNodePool& pool = scope.pool();
    uint64_t startIndex = 0;
    cellIndex(grid, from.column, from.row, startIndex);
    SearchNode* startNode = pool.create(startIndex);
    startNode->position = {from.column, from.row};
    startNode->direction = 100;
    startNode->gCells = 0.0f;
    startNode->hCells = startNode->fCells = std::fabs(to.column - from.column) + std::fabs(to.row - from.row);
    pool.open(startNode, SearchNodePool::key(startNode->fCells, 0));

    const float straightCost = weight * step;
    const float diagonalCost = weight * std::sqrt(2.0f * step * step);
    const int moves = diagonal ? 8 : 4;
    SearchNode* goal = nullptr;
    bool budgetStop = false;
    int64_t expansion = 0;
    while (SearchNode* node = pool.pop()) {
        node->state = SearchNode::kClosed;
        const float x = node->position.x, y = node->position.z;
        const bool reached = diagonal ? (std::fabs(x - to.column) <= step && std::fabs(y - to.row) < step - 0.0001f)
                                      : (std::fabs(x - to.column) + std::fabs(y - to.row) < step - 0.0001f);
        if (reached) {
            goal = node;
            break;
        }
        if (pool.overBudget(8)) {
            goal = node;
            budgetStop = true;
            break;
        }
        ++expansion;
        int32_t gathered = 0;
        bool passable[4] = {false, false, false, false};
        for (int m = 0; m < moves; ++m) {
            if (noCornerCutting && m >= 4 && !(passable[kBeside[m][0]] && passable[kBeside[m][1]])) continue;
            const float tx = x + kMoves[m][0] * step, ty = y + kMoves[m][1] * step;
            uint64_t index = 0;
            if (!cellIndex(grid, tx, ty, index)) continue;
            // Passable: a zone of positive cost; the end cell needs a zone only.
            const int32_t value = grid.cells[size_t(index)];
            const float cost = grid.costOf(value);
            const bool isEnd = endInside && index == endIndex;
            if (!(cost > 0.0f || (isEnd && value >= 0 && value < NavGrid::kZoneCount))) continue;
            if (m < 4) passable[m] = true;

            SearchNode* next = pool.find(index);
            if (next && next->state == SearchNode::kClosed) continue;
            float g;
            if (node == startNode) {
                const PointXZ centre = grid.cellCenter(tx, ty);
                g = std::sqrt((centre.x - start.x) * (centre.x - start.x) + (centre.z - start.z) * (centre.z - start.z)) *
                    grid.invCellSize;
            } else {
                g = node->gCells + (m < 4 ? straightCost : diagonalCost) * cost;
            }
            if (!next) {
                next = pool.create(index);
                next->position = {tx, ty};
                next->gCells = 1.0e9f;
                next->hCells = std::fabs(tx - to.column) + std::fabs(ty - to.row);
                next->fCells = 0.0f;
            }
            if (g < next->gCells) {
                next->parent = node->direction == uint8_t(m) ? node->parent : node;
                next->direction = uint8_t(m);
                next->gCells = g;
                next->fCells = g + next->hCells;
                pool.open(next, SearchNodePool::key(next->fCells, SearchNodePool::gatherOrder(expansion, gathered++)));
            }
        }
    }
    if (!goal) {
        path.addWaypoint(-1, start.x, start.z, 0.0f);
        return false;
    }
    if (budgetStop) path.incomplete_ = true;

    // The route from the goal back: every node keeps its child and the
    // length of the link to it; straightening joins nodes whose straight
    // line crosses cells of cost 1 only.
    SearchNode* g = goal;
    g->child = nullptr;
    if (SearchNode* p = g->parent) {
        if (!straighten) {
            for (SearchNode* n = goal; n->parent; n = n->parent) {
                n->parent->child = n;
                n->parent->linkLength = n->gCells - n->parent->gCells;
            }
        } else {
            p->child = g;
            p->linkLength = g->gCells - p->gCells;
            SearchNode* f = p;
            SearchNode* c = p->parent;
            while (c) {
                c->child = g;
                const float dx = g->position.x - c->position.x, dz = g->position.z - c->position.z;
                c->linkLength = std::sqrt(dx * dx + dz * dz);
                if (straightLine(grid, g->position, c->position)) {
                    g->parent = c;
                    f = c;
                } else {
                    c->child = f;
                    c->linkLength = f->gCells - c->gCells;
                    g = f;
                    f = c;
                }
                c = c->parent;
            }
        }
    }

    // The waypoints, written straight into the path.
    path.count_ = 0;
    Waypoint& first = path.appendSlot();
    first = Waypoint{start.x, start.z, 0.0f, -1, 0.0f, 0.0f, 0.0f};
    path.count_ = 1;
    const SearchNode* previous = startNode;
    for (const SearchNode* n = startNode->child; n; n = n->child) {
        const PointXZ centre = grid.cellCenter(n->position.x, n->position.z);
        Waypoint& before = path.waypoints_[size_t(path.count_ - 1)];
        if (path.count_ == 1)
            before.segment = std::sqrt((centre.x - start.x) * (centre.x - start.x) + (centre.z - start.z) * (centre.z - start.z));
        const float heading =
            directionToHeading(0, n->position.x - previous->position.x, n->position.z - previous->position.z);
        before.heading = heading;
        const float cumulative = before.cumulative + before.segment;
        Waypoint& w = path.appendSlot();
        w = Waypoint{centre.x, centre.z, 0.0f, -1, heading, cumulative, n->child ? n->linkLength * grid.cellSize : 0.0f};
        ++path.count_;
        previous = n;
    }
    Waypoint& last = path.waypoints_[size_t(path.count_ - 1)];
    // A route of the start alone keeps the start point.
    if (!budgetStop && path.count_ > 1) {
        Waypoint& before = path.waypoints_[size_t(path.count_ - 2)];
        last.x = end.x;
        last.y = end.z;
        before.segment = std::sqrt((last.x - before.x) * (last.x - before.x) + (last.y - before.y) * (last.y - before.y));
        last.cumulative = before.cumulative + before.segment;
        last.heading = before.heading;
    }
    last.segment = 0.0f;
    path.total_ = last.cumulative;
    path.finished_ = false;
    return true;
}

}  // namespace keld
