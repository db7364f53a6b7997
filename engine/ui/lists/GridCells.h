#pragma once
// The cell arithmetic of a grid list, apart from any display object: where
// each index sits (column and row, rows counted from the bottom), where its
// cell lies in the content, how large the content is, and which indices can
// be visible for a content position and a test rectangle. Direction 0 is a
// vertical grid (`cols` columns, as many rows as needed), 1 a horizontal
// grid (`rows` rows, as many columns as needed).
//
// A `rows` or `cols` of 0 or less (a layout document may write one) is read
// as 1 everywhere: the stored value stays as given.

#include <cstdint>

#include "engine/core/math/MathTypes.h"
#include "engine/core/math/Rectangle.h"

namespace keld {

struct GridCells {
    int32_t direction = 0;
    int32_t rows = 1;
    int32_t cols = 1;
    float margin = 0.0f;
    float spacing = 0.0f;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    // Entries of the list, empty ones included.
    int32_t count = 0;
    // Computed by contentSize.
    int32_t rowCount = 1;
    int32_t columnCount = 1;

    int32_t usedRows() const { return rows > 0 ? rows : 1; }
    int32_t usedCols() const { return cols > 0 ? cols : 1; }

    // (column, row); index 0 sits in the top row of a vertical grid.
    Vector2 cellOf(int32_t index) const;
    // The cell's lower-left corner in the content; (margin, margin) for any
    // other direction.
    Vector2 itemPosition(int32_t index) const;
    // Sets rowCount (vertical) or columnCount (horizontal) from count and
    // answers the content's size.
    Vector2 contentSize();
    // The index of a cell, or -1 where no entry sits.
    int32_t indexAt(int32_t column, int32_t row) const;

    // The cell at a screen point with the cell size is visible when its
    // corners (left-bottom, right-bottom, left-top, right-top) or its centre
    // lie in the rectangle, edges included.
    static bool isCellVisible(float x, float y, float width, float height, const Rectangle& test);
};

// How a list maps its content's points to the screen when it tests cells:
// screen = origin + scale * (content position + cell position), with the
// cell size added unscaled (the five-point test measures cells in screen
// units). Rotation never reaches a list's content here; `affine` is false
// when the mapping is not axis-aligned, and the range then covers every
// index.
struct GridScreenMapping {
    float originX = 0.0f, originY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    // The content's position in the list.
    float contentX = 0.0f, contentY = 0.0f;
    bool affine = true;

    Vector2 cellCorner(const GridCells& cells, int32_t index) const {
        const Vector2 p = cells.itemPosition(index);
        return {originX + scaleX * (contentX + p.x), originY + scaleY * (contentY + p.y)};
    }
    bool isIndexVisible(const GridCells& cells, int32_t index, const Rectangle& test) const {
        const Vector2 c = cellCorner(cells, index);
        return GridCells::isCellVisible(c.x, c.y, cells.cellWidth, cells.cellHeight, test);
    }
};

// A block of cells: columns first..last and rows first..last (inclusive;
// empty when a last is below its first).
struct GridCellRange {
    int32_t firstColumn = 0, lastColumn = -1;
    int32_t firstRow = 0, lastRow = -1;
    bool empty() const { return lastColumn < firstColumn || lastRow < firstRow; }
};

// Every cell whose five points can lie in the test rectangle, one cell
// wider on each side against rounding; all cells when the mapping is not
// affine or a step is not positive.
GridCellRange gridFivePointRange(const GridCells& cells, const GridScreenMapping& mapping, const Rectangle& test);
// The cells overlapping the list along the scroll axis (the cull test):
// content + cell < list extent and content + cell + cell size > 0; every
// cell across the axis.
GridCellRange gridCullRange(const GridCells& cells, float contentX, float contentY, float listWidth,
                            float listHeight);

// Calls visit(index) for every entry of the range in ascending index order.
template <class Visit>
void forEachGridIndex(const GridCells& cells, const GridCellRange& range, Visit&& visit) {
    if (range.empty() || cells.count <= 0) return;
    if (cells.direction == 1) {
        const int32_t rows = cells.usedRows();
        for (int32_t c = range.firstColumn; c <= range.lastColumn; ++c) {
            const int64_t begin = int64_t(c) * rows;
            const int64_t end = begin + rows < cells.count ? begin + rows : cells.count;
            for (int64_t i = begin; i < end; ++i) {
                const int32_t row = int32_t((int64_t(cells.count) - i) % rows);
                if (row >= range.firstRow && row <= range.lastRow) visit(int32_t(i));
            }
        }
    } else if (cells.direction == 0) {
        const int32_t cols = cells.usedCols();
        for (int32_t r = range.lastRow; r >= range.firstRow; --r) {
            const int64_t rowStart = (int64_t(cells.rowCount) - 1 - r) * cols;
            for (int32_t c = range.firstColumn; c <= range.lastColumn; ++c) {
                const int64_t i = rowStart + c;
                if (i >= 0 && i < cells.count) visit(int32_t(i));
            }
        }
    } else {
        for (int32_t i = 0; i < cells.count; ++i) visit(i);
    }
}

}  // namespace keld
