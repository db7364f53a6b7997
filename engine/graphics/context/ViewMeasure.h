#pragma once
// A view's drawable size: its measure in points with the screen's scale,
// and the packed pixel size the views hand the renderer.

#include <cstdint>

namespace keld {

// The drawable's size in points and the scale of its screen.
struct ViewMeasure {
    double widthPoints = 0.0;
    double heightPoints = 0.0;
    double scale = 1.0;
};

// Width and height in pixels: each side truncated to whole points, then
// scaled and truncated again; width in the low 32 bits, height in the high.
uint64_t packViewDims(const ViewMeasure& measure);
inline int32_t dimsWidth(uint64_t dims) { return int32_t(dims & 0xFFFFFFFFu); }
inline int32_t dimsHeight(uint64_t dims) { return int32_t(dims >> 32); }

}  // namespace keld
