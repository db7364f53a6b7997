#include "engine/core/math/Rectangle.h"

namespace keld {

float Rectangle::left() const {
    switch (anchor) {
        case kTopLeft:
        case kBottomLeft:
            return x;
        case kCentre:
            return x - width * 0.5f;
        default:
            return x - width;
    }
}

float Rectangle::right() const {
    switch (anchor) {
        case kTopLeft:
        case kBottomLeft:
            return x + width;
        case kCentre:
            return x + width * 0.5f;
        default:
            return x;
    }
}

float Rectangle::bottom() const {
    switch (anchor) {
        case kBottomLeft:
        case kBottomRight:
            return y;
        case kCentre:
            return y - height * 0.5f;
        default:
            return y - height;
    }
}

float Rectangle::top() const {
    switch (anchor) {
        case kBottomLeft:
        case kBottomRight:
            return y + height;
        case kCentre:
            return y + height * 0.5f;
        default:
            return y;
    }
}

Vector2 Rectangle::getCenter() const {
    return Vector2{(left() + right()) * 0.5f, (bottom() + top()) * 0.5f};
}

bool Rectangle::contains(float px, float py) const {
    return left() <= px && px <= right() && bottom() <= py && py <= top();
}

}  // namespace keld
