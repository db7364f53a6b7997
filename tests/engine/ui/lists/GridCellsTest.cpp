// The grid list's cell arithmetic on its own: cells, positions, content
// size, the five-point test and the visible range against testing every
// cell.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/ui/lists/GridCells.h"

namespace keld {
namespace {

GridCells gridCellsMake(int32_t direction, int32_t rows, int32_t cols, int32_t count, float cell = 40.0f,
                        float margin = 2.0f, float spacing = 4.0f) {
    GridCells g;
    g.direction = direction;
    g.rows = rows;
    g.cols = cols;
    g.count = count;
    g.cellWidth = cell;
    g.cellHeight = cell;
    g.margin = margin;
    g.spacing = spacing;
    g.contentSize();
    return g;
}

TEST(GridCells, CellsOfAVerticalGridFillFromTheTopRow) {
    GridCells g = gridCellsMake(0, 1, 7, 15);
    EXPECT_EQ(g.rowCount, 3);
    const struct {
        int32_t index;
        float column, row;
    } cases[] = {{0, 0, 2}, {6, 6, 2}, {7, 0, 1}, {8, 1, 1}, {14, 0, 0}};
    for (const auto& c : cases) {
        const Vector2 cell = g.cellOf(c.index);
        EXPECT_FLOAT_EQ(cell.x, c.column) << c.index;
        EXPECT_FLOAT_EQ(cell.y, c.row) << c.index;
        EXPECT_EQ(g.indexAt(int32_t(c.column), int32_t(c.row)), c.index);
    }
    EXPECT_EQ(g.indexAt(1, 0), -1);  // past the last entry
    const Vector2 size = g.contentSize();
    EXPECT_FLOAT_EQ(size.x, 308.0f);
    EXPECT_FLOAT_EQ(size.y, 132.0f);
    const Vector2 eighth = g.itemPosition(8);
    EXPECT_FLOAT_EQ(eighth.x, 46.0f);
    EXPECT_FLOAT_EQ(eighth.y, 46.0f);
}

TEST(GridCells, AHorizontalGridPutsItsFirstItemByTheCountsParity) {
    // (count - i) mod rows: with 4 items item 0 is at the bottom, with 5 at the top.
    for (const auto& [count, row0, row1] : {std::tuple{4, 0.0f, 1.0f}, std::tuple{5, 1.0f, 0.0f}}) {
        GridCells g = gridCellsMake(1, 2, 1, count);
        EXPECT_FLOAT_EQ(g.cellOf(0).y, row0) << count;
        EXPECT_FLOAT_EQ(g.cellOf(1).y, row1) << count;
        EXPECT_FLOAT_EQ(g.cellOf(0).x, 0.0f);
        EXPECT_FLOAT_EQ(g.cellOf(2).x, 1.0f);
        EXPECT_EQ(g.columnCount, (count + 1) / 2);
        for (int32_t i = 0; i < count; ++i) {
            const Vector2 cell = g.cellOf(i);
            EXPECT_EQ(g.indexAt(int32_t(cell.x), int32_t(cell.y)), i);
        }
    }
}

TEST(GridCells, RowsOrColumnsOfZeroOrLessReadAsOne) {
    for (int32_t bad : {0, -3}) {
        GridCells horizontal = gridCellsMake(1, bad, 1, 5);
        const Vector2 size = horizontal.contentSize();
        EXPECT_EQ(horizontal.columnCount, 5);
        EXPECT_FLOAT_EQ(size.y, 2.0f * 2.0f + 40.0f);
        EXPECT_FLOAT_EQ(size.x, 2.0f * 2.0f + 44.0f * 5.0f - 4.0f);
        EXPECT_FLOAT_EQ(horizontal.cellOf(3).x, 3.0f);
        EXPECT_FLOAT_EQ(horizontal.cellOf(3).y, 0.0f);
        EXPECT_EQ(horizontal.rows, bad);  // kept as given

        GridCells vertical = gridCellsMake(0, 1, bad, 4);
        EXPECT_EQ(vertical.rowCount, 4);
        EXPECT_FLOAT_EQ(vertical.cellOf(0).y, 3.0f);
        EXPECT_TRUE(std::isfinite(vertical.contentSize().y));
    }
}

TEST(GridCells, TheFivePointTestCountsEdgesAndTheCentre) {
    const Rectangle clip(100.0f, 100.0f, 50.0f, 50.0f);
    const struct {
        const char* name;
        float x, y;
        bool visible;
    } cases[] = {
        {"inside", 110.0f, 110.0f, true},
        // A 100-wide cell whose corners all lie outside, its centre inside.
        {"only the centre", 75.0f, 75.0f, true},
        {"a corner on the right edge", 150.0f, 120.0f, true},
        {"a corner on the top-right corner", 50.0f, 50.0f, true},
        {"just past the top edge", 110.0f, 150.01f, false},
        {"left of it", -60.0f, 110.0f, false},
    };
    for (const auto& c : cases) {
        const float size = std::string_view(c.name) == "only the centre" ||
                                   std::string_view(c.name) == "a corner on the top-right corner"
                               ? 100.0f
                               : 20.0f;
        EXPECT_EQ(GridCells::isCellVisible(c.x, c.y, size, size, clip), c.visible) << c.name;
    }
    // Corners on the edges and the centre out: a cell larger than the
    // rectangle on both sides shows only when a point lands inside.
    EXPECT_FALSE(GridCells::isCellVisible(0.0f, 0.0f, 400.0f, 400.0f, clip));
}

// Every index whose five points meet the rectangle, by testing every index.
std::vector<int32_t> gridCellsAllVisible(const GridCells& g, const GridScreenMapping& m, const Rectangle& test) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < g.count; ++i)
        if (m.isIndexVisible(g, i, test)) out.push_back(i);
    return out;
}

std::vector<int32_t> gridCellsRangeVisible(const GridCells& g, const GridScreenMapping& m, const Rectangle& test) {
    std::vector<int32_t> out;
    forEachGridIndex(g, gridFivePointRange(g, m, test), [&](int32_t i) {
        if (m.isIndexVisible(g, i, test)) out.push_back(i);
    });
    return out;
}

TEST(GridCells, TheVisibleRangeFindsWhatTestingEveryCellFinds) {
    std::mt19937 random(88);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 400; ++round) {
        const int32_t direction = round % 2;
        const int32_t count = 1 + int32_t(unit(random) * 300.0f);
        GridCells g = gridCellsMake(direction, 1 + round % 4, 1 + round % 9, count, 10.0f + unit(random) * 50.0f,
                                    unit(random) * 6.0f, unit(random) * 8.0f);
        g.cellHeight = 10.0f + unit(random) * 50.0f;
        const Vector2 size = g.contentSize();
        GridScreenMapping m;
        m.originX = -50.0f + unit(random) * 300.0f;
        m.originY = -50.0f + unit(random) * 300.0f;
        m.scaleX = round % 7 == 0 ? 0.5f + unit(random) : 1.0f;
        m.scaleY = round % 5 == 0 ? -1.0f : round % 7 == 0 ? 0.5f + unit(random) : 1.0f;
        m.contentX = -unit(random) * size.x;
        m.contentY = -unit(random) * size.y;
        Rectangle clip(unit(random) * 200.0f, unit(random) * 200.0f, 20.0f + unit(random) * 300.0f,
                       20.0f + unit(random) * 300.0f);
        clip.anchor = round % 3 == 0 ? Rectangle::kCentre : Rectangle::kBottomLeft;
        const auto all = gridCellsAllVisible(g, m, clip);
        EXPECT_EQ(gridCellsRangeVisible(g, m, clip), all) << "round " << round;
    }
}

TEST(GridCells, TheRangeOfTallContentIsAFewRows) {
    GridCells g = gridCellsMake(0, 1, 7, 10000);
    GridScreenMapping m;
    m.contentY = -(g.contentSize().y - 300.0f) / 2.0f;
    const GridCellRange range = gridFivePointRange(g, m, Rectangle(0.0f, 0.0f, 308.0f, 300.0f));
    // The rows a corner can reach, one more for rounding on each side.
    EXPECT_LE(range.lastRow - range.firstRow + 1, 300 / 44 + 5);
    EXPECT_EQ(range.firstColumn, 0);
    EXPECT_EQ(range.lastColumn, 6);
    // Nothing in an inverted rectangle; an empty grid has no cells.
    EXPECT_TRUE(gridFivePointRange(g, m, Rectangle(0.0f, 0.0f, -5.0f, 300.0f)).empty());
    EXPECT_TRUE(gridFivePointRange(gridCellsMake(0, 1, 7, 0), m, Rectangle(0.0f, 0.0f, 50.0f, 50.0f)).empty());
}

TEST(GridCells, TheCullRangeCoversEveryCellOverlappingTheList) {
    std::mt19937 random(881);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 200; ++round) {
        const int32_t direction = round % 2;
        GridCells g = gridCellsMake(direction, 3, 5, 1 + int32_t(unit(random) * 200.0f), 30.0f, 2.0f, 4.0f);
        const Vector2 size = g.contentSize();
        const float cx = -unit(random) * size.x, cy = -unit(random) * size.y;
        const float w = 150.0f, h = 120.0f;
        std::vector<int32_t> all, ranged;
        auto overlaps = [&](int32_t i) {
            const Vector2 p = g.itemPosition(i);
            return direction == 1 ? cx + p.x < w && cx + p.x + g.cellWidth > 0.0f
                                  : cy + p.y < h && cy + p.y + g.cellHeight > 0.0f;
        };
        for (int32_t i = 0; i < g.count; ++i)
            if (overlaps(i)) all.push_back(i);
        forEachGridIndex(g, gridCullRange(g, cx, cy, w, h), [&](int32_t i) {
            if (overlaps(i)) ranged.push_back(i);
        });
        EXPECT_EQ(ranged, all) << "round " << round;
    }
}

}  // namespace
}  // namespace keld
