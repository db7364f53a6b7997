#include "engine/graphics/context/ViewMeasure.h"

#include <cmath>

namespace keld {

uint64_t packViewDims(const ViewMeasure& m) {
    const double width = std::trunc(m.widthPoints);
    const double height = std::trunc(m.heightPoints);
    const double scale = m.scale > 0.0 ? m.scale : 1.0;
    const auto pixels = [scale](double points) {
        const double v = std::trunc(points * scale);
        return v <= 0.0 ? uint32_t(0) : v >= 4294967295.0 ? uint32_t(0xFFFFFFFFu) : uint32_t(v);
    };
    return uint64_t(pixels(width)) | uint64_t(pixels(height)) << 32;
}

}  // namespace keld
