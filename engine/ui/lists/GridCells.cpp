// Grid cell arithmetic of the grid list.
#include "engine/ui/lists/GridCells.h"

#include <algorithm>
#include <cmath>

namespace keld {

Vector2 GridCells::cellOf(int32_t index) const {
    if (direction == 0) {
        const int32_t c = usedCols();
        return {float(index % c), float(rowCount - 1 - index / c)};
    }
    if (direction == 1) {
        const int32_t r = usedRows();
        return {float(index / r), float((count - index) % r)};
    }
    return {0.0f, 0.0f};
}

Vector2 GridCells::itemPosition(int32_t index) const {
    if (direction != 0 && direction != 1) return {margin, margin};
    const Vector2 cell = cellOf(index);
    return {margin + (cellWidth + spacing) * cell.x, margin + (cellHeight + spacing) * cell.y};
}

Vector2 GridCells::contentSize() {
    const int32_t n = count > 0 ? count : 0;
    if (direction == 0) {
        const int32_t c = usedCols();
        rowCount = n / c + (n % c != 0 ? 1 : 0);
        return {2.0f * margin + (cellWidth + spacing) * float(c) - spacing,
                2.0f * margin + (cellHeight + spacing) * float(rowCount) - spacing};
    }
    if (direction == 1) {
        const int32_t r = usedRows();
        columnCount = n / r + (n % r != 0 ? 1 : 0);
        return {2.0f * margin + (cellWidth + spacing) * float(columnCount) - spacing,
                2.0f * margin + (cellHeight + spacing) * float(r) - spacing};
    }
    // Every entry shares the one cell at (margin, margin).
    return {2.0f * margin + cellWidth, 2.0f * margin + cellHeight};
}

int32_t GridCells::indexAt(int32_t column, int32_t row) const {
    int64_t index = -1;
    if (direction == 0) {
        if (column < 0 || column >= usedCols()) return -1;
        index = (int64_t(rowCount) - 1 - row) * usedCols() + column;
    } else if (direction == 1) {
        const int32_t r = usedRows();
        if (row < 0 || row >= r || column < 0) return -1;
        // The column's entries are column * r .. column * r + r - 1; the row
        // of entry i is (count - i) mod r.
        const int64_t begin = int64_t(column) * r;
        for (int64_t i = begin; i < begin + r && i < count; ++i)
            if ((int64_t(count) - i) % r == row) return int32_t(i);
        return -1;
    }
    return index >= 0 && index < count ? int32_t(index) : -1;
}

bool GridCells::isCellVisible(float x, float y, float width, float height, const Rectangle& test) {
    return test.contains(x, y) || test.contains(x + width, y) || test.contains(x, y + height) ||
           test.contains(x + width, y + height) || test.contains(x + width * 0.5f, y + height * 0.5f);
}

namespace {

// The inclusive range of steps k in [0, limit) with a + b * k in [lo, hi],
// one wider on each side; everything when b is not a usable step.
void gridCellsStepRange(float a, float b, float lo, float hi, int32_t limit, int32_t& first, int32_t& last) {
    first = 0;
    last = limit - 1;
    if (!(std::isfinite(a) && std::isfinite(b) && std::isfinite(lo) && std::isfinite(hi)) || b == 0.0f) return;
    if (hi < lo) {
        last = -1;
        return;
    }
    double k0 = (double(lo) - a) / b;
    double k1 = (double(hi) - a) / b;
    if (k1 < k0) std::swap(k0, k1);
    const double lower = std::floor(k0) - 1.0;
    const double upper = std::ceil(k1) + 1.0;
    first = int32_t(std::clamp(lower, 0.0, double(limit)));
    last = int32_t(std::clamp(upper, -1.0, double(limit) - 1.0));
}

int32_t gridCellsColumns(const GridCells& cells) {
    return cells.direction == 0 ? cells.usedCols() : cells.direction == 1 ? cells.columnCount : 1;
}
int32_t gridCellsRows(const GridCells& cells) {
    return cells.direction == 0 ? cells.rowCount : cells.direction == 1 ? cells.usedRows() : 1;
}

}  // namespace

GridCellRange gridFivePointRange(const GridCells& cells, const GridScreenMapping& mapping, const Rectangle& test) {
    GridCellRange range;
    const int32_t columns = gridCellsColumns(cells);
    const int32_t rows = gridCellsRows(cells);
    range.lastColumn = columns - 1;
    range.lastRow = rows - 1;
    if (!mapping.affine || (cells.direction != 0 && cells.direction != 1)) return range;
    // An inverted rectangle holds no point.
    if (test.right() < test.left() || test.top() < test.bottom()) {
        range.lastColumn = -1;
        return range;
    }
    // A sample point x + k * width / 2 (k = 0, 1, 2) lies in [left, right]
    // only when the corner x lies in [left - max(0, w), right - min(0, w)].
    const float w = cells.cellWidth, h = cells.cellHeight;
    const float left = test.left() - std::max(0.0f, w), right = test.right() - std::min(0.0f, w);
    const float bottom = test.bottom() - std::max(0.0f, h), top = test.top() - std::min(0.0f, h);
    gridCellsStepRange(mapping.originX + mapping.scaleX * (mapping.contentX + cells.margin),
                       mapping.scaleX * (w + cells.spacing), left, right, columns, range.firstColumn,
                       range.lastColumn);
    gridCellsStepRange(mapping.originY + mapping.scaleY * (mapping.contentY + cells.margin),
                       mapping.scaleY * (h + cells.spacing), bottom, top, rows, range.firstRow, range.lastRow);
    return range;
}

GridCellRange gridCullRange(const GridCells& cells, float contentX, float contentY, float listWidth,
                            float listHeight) {
    GridCellRange range;
    const int32_t columns = gridCellsColumns(cells);
    const int32_t rows = gridCellsRows(cells);
    range.lastColumn = columns - 1;
    range.lastRow = rows - 1;
    // content + m + step * k in (-size, extent): the strict bounds are
    // widened by the one-cell margin of the step range.
    if (cells.direction == 1) {
        gridCellsStepRange(contentX + cells.margin, cells.cellWidth + cells.spacing, -cells.cellWidth, listWidth,
                           columns, range.firstColumn, range.lastColumn);
    } else if (cells.direction == 0) {
        gridCellsStepRange(contentY + cells.margin, cells.cellHeight + cells.spacing, -cells.cellHeight,
                           listHeight, rows, range.firstRow, range.lastRow);
    }
    return range;
}

}  // namespace keld
