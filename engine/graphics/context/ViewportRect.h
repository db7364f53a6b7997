#pragma once
// A rectangle of the drawable in pixels: viewports and scissor boxes.

#include <cstdint>

namespace keld {

struct ViewportRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const ViewportRect&, const ViewportRect&) = default;
};

}  // namespace keld
