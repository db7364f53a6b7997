// Arranging: rows, columns and grids with margins, spacing, alignment, the
// mirrored order, limits, gaps, skipped children, text fields measured by
// their text, nested layouts, focus items and the glide of moved children.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/data/Data.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/LayoutTestSupport.h"

namespace keld::testing {
namespace {

class LayoutArrangeTest : public LayoutTest {};

TEST_F(LayoutArrangeTest, RowsColumnsAndGrids) {
    struct Row {
        const char* name;
        int32_t direction;
        float margin, spacing;
        int32_t alignment, order, rows, cols;
        float maxWidth;
        std::vector<LayoutChildSize> sizes;
        std::vector<Vector2> places;
        float width, height;
    } rows[] = {
        {"column, left", 0, 5, 10, 2, 8, 1, 1, -1, {{100, 20}, {100, 20}}, {{5, 5}, {5, 35}}, 110, 60},
        {"column, mirrored", 0, 5, 10, 2, 9, 1, 1, -1, {{100, 20}, {100, 20}}, {{5, 35}, {5, 5}}, 110, 60},
        {"column, right", 0, 5, 10, 3, 8, 1, 1, -1, {{100, 20}, {60, 20}}, {{5, 5}, {45, 35}}, 110, 60},
        {"column, centred", 0, 0, 0, 6, 8, 1, 1, -1, {{100, 20}, {60, 20}}, {{0, 0}, {20, 20}}, 100, 40},
        {"row, centred", 1, 0, 4, 6, 8, 1, 1, -1, {{30, 10}, {50, 20}}, {{0, 5}, {34, 0}}, 84, 20},
        {"row, top", 1, 0, 4, 0, 8, 1, 1, -1, {{30, 10}, {50, 20}}, {{0, 10}, {34, 0}}, 84, 20},
        {"row, mirrored", 1, 0, 4, 1, 9, 1, 1, -1, {{30, 10}, {50, 20}}, {{54, 0}, {0, 0}}, 84, 20},
        // Columns of two, two and one; the last column's child moves down.
        {"row of 2-high columns, top",
         1, 0, 0, 0, 8, 2, 1, -1,
         {{10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}},
         {{0, 10}, {0, 0}, {10, 10}, {10, 0}, {20, 0}},
         30, 20},
        // Rows of two and one; the last row's child moves right by half.
        {"column of 2-wide rows, centred",
         0, 0, 0, 6, 8, 1, 2, -1,
         {{10, 10}, {10, 10}, {10, 10}},
         {{0, 0}, {10, 0}, {5, 10}},
         20, 20},
        {"overlapping neighbours", 1, 0, -10, 1, 8, 1, 1, -1, {{30, 10}, {30, 10}}, {{0, 0}, {20, 0}}, 50, 10},
        {"wider than the maximum", 1, 0, 0, 1, 8, 1, 1, 50, {{40, 10}, {40, 10}}, {{0, 0}, {40, 0}}, 50, 10},
        {"no children", 0, 7, 3, 2, 8, 1, 1, -1, {}, {}, 14, 14},
        // A single line of a 3-wide grid stacks from the margin.
        {"one short line of a grid", 0, 2, 3, 2, 8, 1, 3, -1, {{10, 10}, {20, 10}}, {{2, 2}, {15, 2}}, 37, 14},
    };
    for (const Row& row : rows) {
        Layout* layout = layoutOf(row.direction, row.margin, row.spacing);
        layout->alignment = row.alignment;
        layout->order = row.order;
        layout->rows = row.rows;
        layout->cols = row.cols;
        layout->maxWidth = row.maxWidth;
        std::vector<Fill*> fills = fillsIn(layout, row.sizes);
        layout->arrange();
        EXPECT_EQ(layout->getArrangedCount(), int32_t(fills.size())) << row.name;
        for (size_t i = 0; i < fills.size(); ++i) {
            EXPECT_FLOAT_EQ(fills[i]->x, row.places[i].x) << row.name << " child " << i;
            EXPECT_FLOAT_EQ(fills[i]->y, row.places[i].y) << row.name << " child " << i;
        }
        EXPECT_FLOAT_EQ(layout->width, row.width) << row.name;
        EXPECT_FLOAT_EQ(layout->height, row.height) << row.name;
    }
}

TEST_F(LayoutArrangeTest, OffsetsPivotsScalesAndTheMinimum) {
    Layout* layout = layoutOf(0, 5, 10);
    layout->offsetX = 3;
    layout->offsetY = 4;
    layout->minWidth = 200;
    layout->minHeight = 10;
    Fill* pivoted = fillIn(layout, 20, 10);
    pivoted->setPivot(10, 5, 0);
    Fill* scaled = fillIn(layout, 20, 10);
    scaled->setScale(2, 3, 1);
    layout->arrange();
    // The pivot is added to the position, the scale multiplies size and pivot.
    EXPECT_FLOAT_EQ(pivoted->x, 5 + 3 + 10);
    EXPECT_FLOAT_EQ(pivoted->y, 5 + 4 + 5);
    EXPECT_FLOAT_EQ(scaled->y, 5 + 10 + 10 + 4);
    EXPECT_FLOAT_EQ(layout->width, 200);
    EXPECT_FLOAT_EQ(layout->height, 5 + 10 + 10 + 30 + 5);
    // Without the flags sizes and pivots are taken as they are.
    layout->childPivot = 0;
    layout->childScale = 0;
    layout->arrange();
    EXPECT_FLOAT_EQ(pivoted->x, 5 + 3);
    EXPECT_FLOAT_EQ(layout->height, 5 + 10 + 10 + 10 + 5);
}

TEST_F(LayoutArrangeTest, GapsAroundSingleChildren) {
    Layout* column = layoutOf(0, 0, 0);
    std::vector<Fill*> c = fillsIn(column, {{10, 10}, {10, 10}, {10, 10}});
    column->setGapBefore(c[1], 8);
    column->setGapAfter(c[1], 3);
    EXPECT_FLOAT_EQ(column->gapOf(c[1]).before, 8);
    EXPECT_FLOAT_EQ(column->gapOf(c[1]).after, 3);
    EXPECT_FLOAT_EQ(c[1]->y, 18);
    EXPECT_FLOAT_EQ(c[2]->y, 31);
    EXPECT_FLOAT_EQ(column->height, 41);
    // Clearing one side keeps the other; clearing both drops the record.
    column->clearGapBefore(c[1]);
    EXPECT_FLOAT_EQ(column->gapOf(c[1]).after, 3);
    EXPECT_FLOAT_EQ(c[1]->y, 10);
    EXPECT_FLOAT_EQ(c[2]->y, 23);
    column->clearGapAfter(c[1]);
    EXPECT_FLOAT_EQ(c[2]->y, 20);

    // In a row the gaps widen the step along x.
    Layout* row = layoutOf(1, 0, 2);
    std::vector<Fill*> r = fillsIn(row, {{10, 10}, {10, 10}});
    row->setGapBefore(r[0], 5);
    EXPECT_FLOAT_EQ(r[0]->x, 5);
    EXPECT_FLOAT_EQ(r[1]->x, 17);

    // Not in a grid.
    Layout* grid = layoutOf(1, 0, 0);
    grid->rows = 2;
    std::vector<Fill*> g = fillsIn(grid, {{10, 10}, {10, 10}, {10, 10}});
    grid->arrange();
    const float before = g[1]->y;
    grid->setGapBefore(g[1], 8);
    EXPECT_FLOAT_EQ(grid->gapOf(g[1]).before, 0);
    EXPECT_FLOAT_EQ(g[1]->y, before);
}

TEST_F(LayoutArrangeTest, SkippedChildren) {
    Layout* layout = layoutOf(1, 0, 0);
    std::vector<Fill*> c = fillsIn(layout, {{10, 10}, {10, 10}, {10, 10}, {10, 10}});
    c[1]->alpha = 0.0f;
    c[2]->setCullMode(2, true);
    c[3]->setScale(0, 1, 1);
    layout->arrange();
    // Always-culled children are skipped; the others only with the flags.
    EXPECT_EQ(layout->getArrangedCount(), 3);
    layout->skipInvisible = 1;
    layout->skipZeroScale = 1;
    layout->arrange();
    EXPECT_EQ(layout->getArrangedCount(), 1);
    EXPECT_FLOAT_EQ(layout->width, 10);
    c[1]->alpha = 1.0f;
    c[1]->setVisible(0);
    layout->arrange();
    EXPECT_EQ(layout->getArrangedCount(), 1);
    c[1]->setVisible(1);
    layout->arrange();
    EXPECT_EQ(layout->getArrangedCount(), 2);
    EXPECT_FLOAT_EQ(c[1]->x, 10);
}

TEST_F(LayoutArrangeTest, TextFieldsAndNestedLayouts) {
    Layout* outer = layoutOf(1, 0, 0);
    auto* label = make<TextField>(std::string("Arial.ttf"), 10, 8, 9);
    label->width = 200;
    label->height = 100;
    label->setText("Gold");
    outer->addChild(label);
    const float textW = label->getTextWidth(false);
    const float textH = label->getTextHeight(false);
    ASSERT_GT(textW, 0.0f);
    ASSERT_LT(textW, 200.0f);
    EXPECT_FLOAT_EQ(outer->measureChild(label, false).x, textW);
    EXPECT_FLOAT_EQ(outer->measureChild(label, false).y, textH);
    // Aligned as the layout aligns, a field keeps its own width for the cross pass.
    ASSERT_EQ(label->alignX, 2);
    outer->alignment = 2;
    EXPECT_FLOAT_EQ(outer->measureChild(label, true).x, 200);
    EXPECT_FLOAT_EQ(outer->measureChild(label, false).x, textW);
    outer->alignment = 1;
    EXPECT_FLOAT_EQ(outer->measureChild(label, true).x, textW);
    outer->textWidth = 0;
    EXPECT_FLOAT_EQ(outer->measureChild(label, false).x, 200);
    outer->textMeasure = 0;
    EXPECT_FLOAT_EQ(outer->measureChild(label, false).y, 100);
    outer->textMeasure = 1;
    outer->textWidth = 1;

    // A nested layout arranges itself before it is measured.
    auto* inner = make<Layout>(0, 0, 0);
    outer->addChild(inner);
    inner->autoArrange = 0;
    inner->addChild(make<Fill>(0, 30, 40, 1.0f));
    EXPECT_FLOAT_EQ(inner->height, 0);
    inner->autoArrange = 1;
    outer->arrange();
    EXPECT_FLOAT_EQ(inner->height, 40);
    EXPECT_FLOAT_EQ(inner->x, textW);
    EXPECT_FLOAT_EQ(outer->width, textW + 30);

    // Empty texts and empty layouts, with their flags.
    auto* empty = make<Layout>(0, 0, 0);
    outer->addChild(empty);
    EXPECT_EQ(outer->getArrangedCount(), 3);
    outer->skipEmptyLayouts = 1;
    label->setText("");
    outer->skipEmptyText = 1;
    outer->arrange();
    EXPECT_EQ(outer->getArrangedCount(), 1);
    EXPECT_FLOAT_EQ(inner->x, 0);
}

TEST_F(LayoutArrangeTest, FocusItemsByCell) {
    Layout* layout = layoutOf(0, 0, 0);
    layout->cols = 2;
    layout->enableFocusItems(nullptr);
    std::vector<Fill*> c = fillsIn(layout, {{10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}});
    FocusManager* focus = layout->focusManagerOfLayout();
    ASSERT_EQ(layout->getFocusManager(), focus);
    EXPECT_EQ(focus->root(), layout);
    EXPECT_EQ(focus->itemCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const FocusManager::Cell cell = focus->cellOf(c[size_t(i)]);
        EXPECT_FLOAT_EQ(cell.column, float(i % 2)) << i;
        EXPECT_FLOAT_EQ(cell.row, -float(i / 2)) << i;
    }
    layout->removeChild(c[0]);
    EXPECT_EQ(focus->findItem(c[0]), nullptr);
    EXPECT_EQ(focus->itemCount(), 4);
    // The rest moved up a cell.
    EXPECT_FLOAT_EQ(focus->cellOf(c[1]).column, 0);
    EXPECT_FLOAT_EQ(focus->cellOf(c[4]).row, -1);

    // Bound to an owner, the manager takes input there.
    auto* window = addToLayer<UIComponent>();
    layout->enableFocusItems(window);
    EXPECT_EQ(focus->root(), window);

    // Hidden for real, the manager is deactivated.
    focus->activate(false, false);
    ASSERT_TRUE(focus->isActive());
    layout->setVisible(2);
    EXPECT_TRUE(focus->isActive());
    layout->setVisible(0);
    EXPECT_FALSE(focus->isActive());
}

TEST_F(LayoutArrangeTest, AddedChildIsPlacedAtOnceWhileNeighboursGlide) {
    Layout* layout = layoutOf(0, 0, 0);
    std::vector<Fill*> c = fillsIn(layout, {{10, 10}, {10, 10}});
    layout->moveTime = 0.25f;
    auto* added = make<Fill>(0, 10, 20, 1.0f);
    layout->addChildAt(added, 1);
    EXPECT_EQ(layout->childBeingAdded, nullptr);
    EXPECT_FLOAT_EQ(added->y, 10);
    // The neighbour above starts from its old place and eases out; the one
    // below stays.
    EXPECT_FLOAT_EQ(c[0]->y, 0);
    EXPECT_FLOAT_EQ(c[1]->y, 10);
    frames().step(10);  // 0.1 s of 0.25: 1 - 0.6^2 of the way
    EXPECT_NEAR(c[1]->y, 10 + 20 * 0.64f, 0.01f);
    EXPECT_FLOAT_EQ(added->y, 10);
    frames().step(16);
    EXPECT_FLOAT_EQ(c[1]->y, 30);
    EXPECT_FLOAT_EQ(c[0]->y, 0);
    EXPECT_FLOAT_EQ(added->y, 10);

    // A removal glides them back.
    layout->removeChild(added);
    EXPECT_FLOAT_EQ(c[1]->y, 30);
    frames().step(26);
    EXPECT_FLOAT_EQ(c[1]->y, 10);
    EXPECT_FLOAT_EQ(c[0]->y, 0);
}

TEST_F(LayoutArrangeTest, DocumentGridSizesBelowOneReadAsOne) {
    Layout* layout = layoutOf(1, 2, 3);
    Data entry;
    ASSERT_TRUE(entry.parseMarkup(R"(<e rows="0" cols="-3"/>)"));
    layout->setProperties(entry);
    EXPECT_EQ(layout->rows, 0);
    EXPECT_EQ(layout->cols, -3);
    std::vector<Fill*> c = fillsIn(layout, {{10, 10}, {10, 20}, {10, 10}});
    layout->arrange();
    EXPECT_EQ(layout->getArrangedCount(), 3);
    for (Fill* fill : c) {
        EXPECT_TRUE(std::isfinite(fill->x) && std::isfinite(fill->y));
    }
    // A vertical one, as a single column.
    EXPECT_FLOAT_EQ(c[0]->y, 2);
    EXPECT_FLOAT_EQ(c[1]->y, 15);
    EXPECT_FLOAT_EQ(c[2]->y, 38);
    // A horizontal one, as a single row.
    layout->direction = 1;
    layout->arrange();
    for (Fill* fill : c) {
        EXPECT_TRUE(std::isfinite(fill->x) && std::isfinite(fill->y));
    }
    EXPECT_FLOAT_EQ(c[1]->x, 15);
    EXPECT_FLOAT_EQ(c[2]->x, 28);
    EXPECT_FLOAT_EQ(layout->height, 24);
}

}  // namespace
}  // namespace keld::testing
