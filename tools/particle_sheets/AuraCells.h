#pragma once
// The aura sheet's own cells, drawn over a sheet of white shapes in alpha:
//   4  ember: a hot core in a soft glow on a faint band across the cell (the
//      auras' sparks, with a glint; wrapped round an energy ring's tube the
//      band closes into a ring with one bright arc that sweeps round)
//   5  shard: a splinter of a shield, sharp-edged and bright along its ridge
//   13 rune ring: a ring broken into dashes, with a faint inner ring
//   14 double ring: two thin rings close together
// The other cells are the shared shapes main.cpp lists.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace aura_cells {

inline float clampUnit(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Alpha at (x, y) in -1 .. 1 (y down) of one of the cells above; -1 for a
// cell that is not the aura sheet's own.
inline float alpha(int cell, float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const float angle = std::atan2(y, x);
    switch (cell) {
    case 4: {
        const float ember = std::pow(clampUnit(1.0f - r), 2.5f) * 1.3f + clampUnit(1.0f - r * 5.0f);
        const float band = 0.55f * std::pow(clampUnit(1.0f - std::fabs(y) * 2.2f), 1.5f);
        return clampUnit(std::max(ember, band));
    }
    case 5: {
        // A long diamond along a tilted axis, brightest on its ridge.
        const float u = 0.8f * x + 0.6f * y, v = -0.6f * x + 0.8f * y;
        const float edge = 1.0f - std::fabs(u) / 0.9f - std::fabs(v) / 0.3f;
        return edge > 0.0f ? clampUnit(0.45f + edge * 2.0f) : 0.0f;
    }
    case 13: {
        const float dashes = std::cos(angle * 12.0f) > -0.2f ? 1.0f : 0.15f;
        const float outer = clampUnit(1.0f - std::fabs(r - 0.78f) * 12.0f) * dashes;
        const float inner = 0.5f * clampUnit(1.0f - std::fabs(r - 0.6f) * 20.0f);
        return std::max(outer, inner);
    }
    case 14:
        return std::max(clampUnit(1.0f - std::fabs(r - 0.82f) * 16.0f), clampUnit(1.0f - std::fabs(r - 0.66f) * 16.0f));
    default: return -1.0f;
    }
}

// Draws the aura sheet's own cells into an RGBA sheet of `grid` x `grid`
// cells of `cellSize` pixels, white, their alpha replaced.
inline void drawOwnCells(std::vector<uint8_t>& rgba, int grid, int cellSize) {
    const int side = grid * cellSize;
    for (int py = 0; py < side; ++py) {
        for (int px = 0; px < side; ++px) {
            const int cell = (py / cellSize) * grid + px / cellSize;
            const float x = (float(px % cellSize) + 0.5f) / float(cellSize) * 2.0f - 1.0f;
            const float y = (float(py % cellSize) + 0.5f) / float(cellSize) * 2.0f - 1.0f;
            const float a = alpha(cell, x, y);
            if (a < 0.0f) continue;
            uint8_t* p = &rgba[(size_t(py) * size_t(side) + size_t(px)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(clampUnit(a) * 255.0f));
        }
    }
}

}  // namespace aura_cells
