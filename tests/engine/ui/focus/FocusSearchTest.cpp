// The navigation searches: the grid search (turning, wrapping, the edge,
// side steps, the first direction), checked against a plain breadth-first
// search on random grids along both of its ways, and the spatial search
// (the beam, shared cells, wrapping to the far side).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FocusTestSupport.h"

namespace keld::testing {
namespace {

using CellList = std::vector<std::pair<int32_t, int32_t>>;

class FocusSearchTest : public FocusTest {
protected:
    // A manager with an item per cell; the first is focused.
    FocusManager* grid(const CellList& cells) {
        FocusManager* m = manager(layer);
        for (const auto& [c, r] : cells) cellItem(m, c, r);
        return m;
    }
};

TEST_F(FocusSearchTest, GridMoves) {
    struct Row {
        const char* name;
        CellList cells;
        std::pair<int32_t, int32_t> from;
        bool wrap;
        bool straight;
        float dx, dy;
        const char* focused;  // afterwards
        bool moved;
        bool edge;
    };
    const CellList threeByTwo = {{0, 0}, {1, 0}, {2, 0}, {0, -1}, {1, -1}, {2, -1}};
    const Row rows[] = {
        {"right", threeByTwo, {0, 0}, false, false, 1, 0, "1,0", true, false},
        {"down is row -1", threeByTwo, {1, 0}, false, false, 0, -1, "1,-1", true, false},
        {"wrap: right from the last column goes to the first of the row", threeByTwo, {2, -1}, true, false, 1, 0,
         "0,-1", true, false},
        {"no wrap: right from the last column is the edge", threeByTwo, {2, -1}, false, false, 1, 0, "2,-1", false,
         true},
        {"a single column turns a horizontal move into (0, -dx)", {{0, 0}, {0, -1}, {0, -2}}, {0, 0}, true, false, 1,
         0, "0,-1", true, false},
        {"a single row turns a vertical move into (-dy, 0)", {{0, 0}, {1, 0}, {2, 0}}, {1, 0}, true, false, 0, 1,
         "0,0", true, false},
        {"0.4 rounds to no move", threeByTwo, {0, 0}, true, false, 0.4f, 0, "0,0", false, false},
        {"0.5 rounds away from zero", threeByTwo, {0, 0}, true, false, 0.5f, 0, "1,0", true, false},
        {"an empty cell ahead: a side step finds the next row", {{0, 0}, {1, -1}, {3, 0}}, {0, 0}, false, false, 1, 0,
         "1,-1", true, false},
        {"the forward line reaching the edge first ends the search", {{0, 0}, {1, -1}, {2, -2}}, {0, 0}, false,
         false, 1, 0, "0,0", false, true},
        {"side steps find an item beside the empty cell ahead", {{0, 0}, {1, 1}, {1, -2}, {3, 0}}, {0, 0}, false,
         false, 1, 0, "1,1", true, false},
        {"straight search does not look aside", {{0, 0}, {1, 1}, {3, 0}}, {0, 0}, false, true, 1, 0, "3,0", true,
         false},
        {"cells whose decimal keys would meet stay apart", {{0, 0}, {0, 100000}, {1, 0}}, {0, 0}, false, false, 1, 0,
         "1,0", true, false},
        {"far columns", {{0, 0}, {30000, 0}, {-30000, 3}}, {0, 0}, false, true, 1, 0, "30000,0", true, false},
        {"wrapping past the last column: the row's own side first", {{2, 0}, {1, 1}, {1, -2}}, {2, 0}, true, false,
         1, 0, "1,1", true, false},
        {"wrapping past the last row: the top of the same column", {{0, 0}, {1, 0}, {1, -1}, {0, -2}}, {1, -1}, true,
         false, 0, -1, "1,0", true, false},
    };
    // Cell by cell, and from the items.
    for (const int64_t limit : {int64_t(1) << 40, int64_t(-1)})
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (limit < 0 ? ", from the items" : ""));
        FocusManager::gridSearchCellLimit() = limit;
        FocusManager* m = grid(row.cells);
        m->setWrap(row.wrap);
        m->straightSearch = uint8_t(row.straight);
        m->focusCell(row.from.first, row.from.second, false);
        ASSERT_EQ(focusedCell(m), std::to_string(row.from.first) + "," + std::to_string(row.from.second));
        EventLog log;
        log.listen(*m);
        EXPECT_EQ(m->moveFocus(row.dx, row.dy), row.moved);
        EXPECT_EQ(focusedCell(m), row.focused);
        EXPECT_EQ(log.count(FocusManager::FOCUS_MOVED), row.moved ? 1u : 0u);
        EXPECT_EQ(log.count(FocusManager::EDGE_REACHED), row.edge ? 1u : 0u);
        if (row.edge) {
            const auto& edge = log.entries().back();
            EXPECT_EQ(edge.floats.at("x"), row.dx);
            EXPECT_EQ(edge.floats.at("y"), row.dy);
        }
    }
}

TEST_F(FocusSearchTest, GridBoundsReachZeroAndSharedCellsGiveTheFirst) {
    FocusManager* m = grid({{-3, -2}, {-1, -5}});
    EXPECT_EQ(m->gridMin.column, -3.0f);
    EXPECT_EQ(m->gridMin.row, -5.0f);
    EXPECT_EQ(m->gridMax.column, 0.0f);
    EXPECT_EQ(m->gridMax.row, 0.0f);

    // Moves too large for any grid, or not numbers, find its edge.
    EXPECT_FALSE(m->moveFocus(1e30f, 0.0f));
    EXPECT_FALSE(m->moveFocus(0.0f, -3e9f));
    EXPECT_FALSE(m->moveFocus(std::nanf(""), 0.0f));

    // Three items in one cell (as addItemsFrom puts buttons): the grid
    // search only ever finds the first in list order.
    FocusManager* shared = grid({{0, 0}, {1, 0}, {1, 0}, {1, 0}});
    shared->setWrap(true);
    shared->focusCell(0, 0, false);
    EXPECT_TRUE(shared->moveFocus(1, 0));
    EXPECT_EQ(shared->currentItem(), shared->itemAt(1));
    EXPECT_TRUE(shared->moveFocus(1, 0));
    EXPECT_EQ(shared->currentItem(), shared->itemAt(0));
}

TEST_F(FocusSearchTest, FirstDirectionFocusesTheRememberedCell) {
    for (const bool moveAfter : {false, true}) {
        SCOPED_TRACE(moveAfter ? "and moves once" : "only focuses");
        FocusManager* m = manager(layer);
        m->autoFocus = 0;
        m->restoreRememberedCell = 0;
        m->moveAfterInitialFocus = uint8_t(moveAfter);
        for (int c = 0; c < 3; ++c) cellItem(m, c, 0);
        m->rememberedCell = FocusManager::Cell{1.0f, 0.0f};
        ASSERT_EQ(focusedCell(m), "none");
        EventLog log;
        log.listen(*m);
        EXPECT_TRUE(m->moveFocus(1, 0));
        EXPECT_EQ(focusedCell(m), moveAfter ? "2,0" : "1,0");
        EXPECT_EQ(log.count(FocusManager::FOCUS_MOVED), 1u);
    }
    // With a focus timeout the first focusable cell is the start.
    FocusManager* timed = manager(layer);
    timed->setFocusTimeout(5.0f);
    Clickable* hidden = cellItem(timed, 0, 0);
    hidden->setVisible(false);
    cellItem(timed, 1, 0);
    timed->rememberedCell = FocusManager::Cell{0.0f, 0.0f};
    EXPECT_TRUE(timed->moveFocus(0, -1));
    EXPECT_EQ(focusedCell(timed), "1,0");
}

// --- Against a plain breadth-first search --------------------------------------------------------

struct PlainItem {
    int32_t column, row;
    bool live, focusable;
};

struct PlainMove {
    int current;  // item index, -1 none
    bool edge;
};

// The grid search as its description reads, cell by cell: the manager's
// items in list order, the current item, its grid bounds (as last computed:
// items that died since still count), the remembered cell, the wraps.
PlainMove plainMove(const std::vector<PlainItem>& items, int current, const FocusManager& m, float dx, float dy) {
    const float minC = m.gridMin.column, minR = m.gridMin.row, maxC = m.gridMax.column, maxR = m.gridMax.row;
    const FocusManager::Cell remembered = m.rememberedCell;
    const bool wrapColumns = m.wrapColumns, wrapRows = m.wrapRows, straight = m.straightSearch;
    auto inside = [&](long c, long r) { return c >= minC && c <= maxC && r >= minR && r <= maxR; };
    // Cells inside the bounds are looked up in flat tables (a tree of
    // visited pairs and a scan of the items per cell made this model most
    // of the random test's time); cells outside go the slow way.
    const long c0 = long(std::floor(minC)), r0 = long(std::floor(minR));
    const long columns = std::max(0L, long(std::floor(maxC)) - c0 + 1), rows = std::max(0L, long(std::floor(maxR)) - r0 + 1);
    auto cellIndex = [&](long c, long r) -> long {
        if (c < c0 || r < r0 || c - c0 >= columns || r - r0 >= rows) return -1;
        return (r - r0) * columns + (c - c0);
    };
    std::vector<int> firstOfCell(size_t(columns * rows), -1);
    for (size_t i = items.size(); i-- > 0;) {
        if (const long at = cellIndex(items[i].column, items[i].row); at >= 0) firstOfCell[size_t(at)] = int(i);
    }
    auto firstAt = [&](long c, long r) {
        if (const long at = cellIndex(c, r); at >= 0) return firstOfCell[size_t(at)];
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].column == c && items[i].row == r) return int(i);
        }
        return -1;
    };
    // The first live item of the cell, when focusable.
    auto focusCell = [&](long c, long r, int& cur) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].column != c || items[i].row != r || !items[i].live) continue;
            if (!items[i].focusable) return false;
            cur = int(i);
            return true;
        }
        return false;
    };
    if (current < 0) {
        int cur = -1;
        if (focusCell(long(remembered.column), long(remembered.row), cur)) return {cur, false};
        dx = dy = 0.0f;
    }
    long rdx = std::lround(dx), rdy = std::lround(dy);
    const bool moving = rdx != 0 || rdy != 0;
    if (!moving && current >= 0) return {current, false};
    const bool wrap = moving && ((wrapColumns && rdx != 0) || (wrapRows && rdy != 0));
    if (wrap) {
        if (std::fabs(minC - maxC) < 0.01f && rdy == 0) {
            rdy = -rdx;
            rdx = 0;
        } else if (std::fabs(minR - maxR) < 0.01f && rdx == 0) {
            rdx = -rdy;
            rdy = 0;
        }
    }
    const long tc = long(remembered.column) + rdx, tr = long(remembered.row) + rdy;
    if (!wrap && !inside(tc, tr)) return {current, true};
    const bool search = !moving;
    long sc = rdx, sr = rdy;
    if (search) {
        const bool taller = maxR - minR > maxC - minC;
        sc = taller ? 0 : 1;
        sr = taller ? 1 : 0;
    }
    const bool wc = wrap && wrapColumns, wr = wrap && wrapRows;
    auto replace = [&](long& c, long& r) {
        bool replaced = false;
        if (c > maxC) c = long(wc ? minC : maxC), replaced = true;
        else if (c < minC) c = long(wc ? maxC : minC), replaced = true;
        if (r > maxR) r = long(wr ? minR : maxR), replaced = true;
        else if (r < minR) r = long(wr ? maxR : minR), replaced = true;
        return replaced;
    };
    std::deque<std::pair<long, long>> queue{{tc, tr}};
    std::vector<char> visitedInside(firstOfCell.size(), 0);
    std::set<std::pair<long, long>> visitedOutside;
    auto firstVisit = [&](long c, long r) {
        const long at = cellIndex(c, r);
        if (at < 0) return visitedOutside.insert({c, r}).second;
        const bool first = visitedInside[size_t(at)] == 0;
        visitedInside[size_t(at)] = 1;
        return first;
    };
    int found = -1;
    while (!queue.empty()) {
        const auto [c, r] = queue.front();
        queue.pop_front();
        if (!firstVisit(c, r)) continue;
        const int at = firstAt(c, r);
        if (at >= 0 && items[size_t(at)].live && items[size_t(at)].focusable && at != current) {
            found = at;
            break;
        }
        long fc = c + sc, fr = r + sr;
        if (replace(fc, fr) && !wrap && !search) return {current, true};
        if (inside(fc, fr)) queue.push_back({fc, fr});
        if (!straight || search) {
            long c1 = c - rdy, r1 = r - rdx;
            replace(c1, r1);
            if (inside(c1, r1)) queue.push_back({c1, r1});
            if (inside(c + rdy, r + rdx)) queue.push_back({c + rdy, r + rdx});
        }
        if (search) {
            long bc = c - sc, br = r - sr;
            replace(bc, br);
            if (inside(bc, br)) queue.push_back({bc, br});
        }
    }
    const long fc = found >= 0 ? items[size_t(found)].column : tc;
    const long fr = found >= 0 ? items[size_t(found)].row : tr;
    int cur = current;
    focusCell(fc, fr, cur);
    return {cur, false};
}

TEST_F(FocusSearchTest, RandomGridsMoveAsThePlainSearch) {
    std::mt19937 random(77);
    // Both ways of the search: every grid cell by cell, and every grid from
    // its items.
    for (const int64_t limit : {int64_t(1) << 40, int64_t(-1)}) {
        FocusManager::gridSearchCellLimit() = limit;
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE("limit " + std::to_string(limit) + ", round " + std::to_string(round));
            const int span = round % 3 == 0 ? 4 : 50;
            std::uniform_int_distribution<int> cellOf(-span, span);
            FocusManager* m = manager(layer);
            m->setWrapAxes(random() % 2, random() % 2);
            m->straightSearch = uint8_t(random() % 4 == 0);
            std::vector<DisplayObject*> toDelete;
            std::vector<FocusManager*> nestedToDelete;
            const int count = 3 + int(random() % 25);
            for (int i = 0; i < count; ++i) {
                int32_t c = cellOf(random), r = cellOf(random);
                if (i > 0 && random() % 6 == 0) {
                    // A shared cell.
                    const FocusManagerItem* other = m->itemAt(int32_t(random() % uint32_t(m->itemCount())));
                    if (other) c = other->column, r = other->row;
                }
                const int kind = int(random() % 10);
                if (kind == 0) {
                    FocusManager* nested = manager();
                    Clickable* inner = clickable(10.0f, 10.0f);
                    if (random() % 2) inner->setVisible(false);
                    nested->addItem(inner, 0, 0);
                    m->addEntry(nullptr, nested, c, r);
                    if (random() % 3 == 0) nestedToDelete.push_back(nested);
                } else {
                    Clickable* item = clickable(10.0f, 10.0f);
                    m->addItem(item, c, r);
                    if (kind == 1) item->setVisible(false);
                    if (kind == 2) toDelete.push_back(item);
                }
            }
            for (DisplayObject* o : toDelete) delete o;
            for (FocusManager* n : nestedToDelete) delete n;
            for (int move = 0; move < 12; ++move) {
                std::vector<PlainItem> items;
                int current = -1, index = 0;
                for (const FocusManagerItem* it = m->firstItem(); it; it = it->next, ++index) {
                    items.push_back({it->column, it->row, !it->isDead(), m->isItemFocusable(it)});
                    if (it == m->currentItem()) current = index;
                }
                static const float moves[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 0}, {0.4f, 0}, {2, 0}, {1, 1}};
                const auto& d = moves[random() % 8];
                const PlainMove expected = plainMove(items, current, *m, d[0], d[1]);
                EventLog log;
                log.listen(*m);
                const FocusManagerItem* before = m->currentItem();
                m->moveFocus(d[0], d[1]);
                const FocusManagerItem* expectedItem = expected.current >= 0 ? m->itemAt(expected.current) : nullptr;
                ASSERT_EQ(m->currentItem(), expectedItem) << "move " << move << " by " << d[0] << "," << d[1];
                EXPECT_EQ(log.count(FocusManager::EDGE_REACHED), expected.edge ? 1u : 0u);
                // What a move focuses is live and focusable (a current item
                // that died before stays until pruned).
                if (const FocusManagerItem* now = m->currentItem(); now && now != before) {
                    ASSERT_FALSE(now->isDead());
                    ASSERT_TRUE(m->isItemFocusable(now));
                    if (const DisplayObject* o = now->object.get()) ASSERT_TRUE(o->isInputTarget());
                }
            }
            // Removed and pruned items wait for the end of the frame.
            if (m->itemCount() > 1) m->removeItem(m->firstItem());
        }
    }
    frames().step();
    EXPECT_EQ(FocusManager::freeItemCount(), 0u);
}

TEST_F(FocusSearchTest, FarApartItemsAnswerFromTheItems) {
    // 9 million cells between two items: the answer comes from the items.
    FocusManager* m = grid({{0, 0}, {3000, -3000}});
    m->setWrap(true);
    m->focusCell(0, 0, false);
    EXPECT_TRUE(m->moveFocus(1, 0));
    EXPECT_EQ(focusedCell(m), "3000,-3000");
    m->setWrap(false);
    EventLog log;
    log.listen(*m);
    // Left from the far item: the first column of its row is reached
    // before any item.
    EXPECT_FALSE(m->moveFocus(-1, 0));
    EXPECT_EQ(log.count(FocusManager::EDGE_REACHED), 1u);
    EXPECT_EQ(focusedCell(m), "3000,-3000");
}

// --- Spatial navigation --------------------------------------------------------------------------------

TEST_F(FocusSearchTest, SpatialTellsSharedCellsApartByPlace) {
    FocusManager* m = manager(layer);
    m->setSpatialNavigation(true);
    m->setWrap(false);
    Clickable* left = clickable(20, 100);
    Clickable* middle = clickable(120, 100);
    Clickable* right = clickable(220, 100);
    Clickable* above = clickable(120, 200);
    for (Clickable* c : {left, middle, right, above}) m->addItem(c, 0, 0);
    m->focusObject(middle, false);
    EXPECT_TRUE(m->moveFocus(1, 0));
    EXPECT_TRUE(m->isFocusedObject(right));
    EXPECT_TRUE(FocusManager::spatialUsed());
    EXPECT_TRUE(m->moveFocus(-1, 0));
    EXPECT_TRUE(m->moveFocus(-1, 0));
    EXPECT_TRUE(m->isFocusedObject(left));
    EventLog log;
    log.listen(*m);
    EXPECT_FALSE(m->moveFocus(-1, 0));  // nothing further left, no wrap
    EXPECT_EQ(log.count(FocusManager::EDGE_REACHED), 1u);
    m->focusObject(middle, false);
    EXPECT_TRUE(m->moveFocus(0, 1));
    EXPECT_TRUE(m->isFocusedObject(above));
    EXPECT_TRUE(m->moveFocus(0, -1));
    EXPECT_TRUE(m->isFocusedObject(middle));
    m->moveFocus(1, 0);
    // An item may ask for a move from itself.
    DataEvent request(FocusManagerItem::MOVE_REQUEST);
    request.setFloat("x", -1.0f);
    m->currentItem()->dispatch(request);
    EXPECT_TRUE(m->isFocusedObject(middle));
    // Hidden items are no candidates.
    right->setVisible(false);
    EXPECT_FALSE(m->moveFocus(1, 0));
}

// Three items ahead, none on the line of the move: the best score (the
// nearest along the move, weighed by how far aside) wins, in every direction.
// Neither the nearest along the move nor the nearest aside is that item.
TEST_F(FocusSearchTest, SpatialBeamMissesTakeTheBestScoredItemAhead) {
    struct Candidate {
        float along, aside;
    };
    // Scores 243, 345 and 579 (side x (1 + side / (along + 1)) + along).
    const Candidate best{100, 80}, straightFar{300, -40}, nearWide{60, 150};
    const struct {
        float dx, dy;
    } moves[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& move : moves) {
        FocusManager* m = manager(layer);
        m->setSpatialNavigation(true);
        m->setWrap(false);
        const float ox = 500.0f, oy = 500.0f;
        Clickable* from = clickable(ox, oy);
        m->addItem(from, 0, 0);
        std::vector<Clickable*> items;
        for (const Candidate& c : {nearWide, best, straightFar}) {
            // Across the move: (-dy, dx).
            Clickable* item = clickable(ox + c.along * move.dx - c.aside * move.dy, oy + c.along * move.dy + c.aside * move.dx);
            m->addItem(item, 0, 0);
            items.push_back(item);
        }
        m->focusObject(from, false);
        EXPECT_TRUE(m->moveFocus(move.dx, move.dy));
        EXPECT_TRUE(m->isFocusedObject(items[1])) << move.dx << ", " << move.dy;
    }
}

TEST_F(FocusSearchTest, SpatialBeamNeverChoosesABoxAcrossTheStartLine) {
    FocusManager* m = manager(layer);
    m->setSpatialNavigation(true);
    m->setWrap(false);
    Clickable* from = clickable(100, 100);
    // Its box reaches from left of the start point to far right: its anchor
    // lies ahead and close, but the box straddles the line through the
    // start point across the move.
    Clickable* straddling = clickable(40, 110);
    straddling->setSize(200.0f, 30.0f);
    Clickable* far = clickable(400, 100);
    for (Clickable* c : {from, straddling, far}) m->addItem(c, 0, 0);
    m->focusObject(from, false);
    EXPECT_TRUE(m->moveFocus(1, 0));
    EXPECT_TRUE(m->isFocusedObject(far));
}

TEST_F(FocusSearchTest, SpatialWrapContinuesFromTheFarSide) {
    FocusManager* m = manager(layer);
    m->setSpatialNavigation(true);
    m->setWrap(true);
    Clickable* a = clickable(20, 100);
    Clickable* b = clickable(120, 100);
    Clickable* c = clickable(220, 100);
    Clickable* lowFar = clickable(20, 20);
    for (Clickable* item : {a, b, c, lowFar}) m->addItem(item, 0, 0);
    m->focusObject(c, false);
    // Right from the rightmost: the far left of the same height wins.
    EXPECT_TRUE(m->moveFocus(1, 0));
    EXPECT_TRUE(m->isFocusedObject(a));
    // Down from the bottom row: the highest item.
    m->focusObject(lowFar, false);
    EXPECT_TRUE(m->moveFocus(0, -1));
    EXPECT_NE(m->currentItem()->object.get(), lowFar);
    EXPECT_EQ(m->currentItem()->object->y, 100.0f);
}

}  // namespace
}  // namespace keld::testing
