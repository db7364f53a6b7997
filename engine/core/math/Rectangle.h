#pragma once
// The plain axis-aligned rectangle of 2D screen and UI space (y grows upward):
// a position, a size and the anchor saying which point of the rectangle the
// position names. A value type, copied whole, anchor included.

#include "engine/core/math/MathTypes.h"

#include <cstdint>

namespace keld {

struct Rectangle {
    // Which point (x, y) names. Any other value reads as kTopRight.
    enum Anchor : int32_t {
        kTopLeft = 0,
        kTopRight = 1,
        kBottomLeft = 2,
        kBottomRight = 3,
        kCentre = 4,
    };

    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int32_t anchor = kBottomLeft;

    Rectangle() = default;
    // Always bottom-left: set `anchor` afterwards for another point.
    Rectangle(float xIn, float yIn, float widthIn, float heightIn)
        : x(xIn), y(yIn), width(widthIn), height(heightIn) {}

    // Edges as the anchor places them; a negative size is kept as it is, so
    // the left edge can lie right of the right edge (and nothing is inside).
    float left() const;
    float right() const;
    float bottom() const;
    float top() const;

    Vector2 getCenter() const;
    // All four edges count as inside.
    bool contains(float px, float py) const;
};

}  // namespace keld
