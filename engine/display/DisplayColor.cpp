// The colour of display objects.

#include <cmath>

#include "engine/display/DisplayObject.h"

namespace keld {

int32_t DisplayObject::getColor() const { return int32_t(color[2]) << 16 | int32_t(color[1]) << 8 | int32_t(color[0]); }

void DisplayObject::setColor(int32_t red, int32_t green, int32_t blue, float newAlpha) {
    color[2] = uint8_t(red);
    color[1] = uint8_t(green);
    color[0] = uint8_t(blue);
    if (newAlpha >= 0.0f) {
        alpha = newAlpha;
        queueCumulative();
    }
}

void DisplayObject::setColorHex(int32_t rgb, float newAlpha) {
    setColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, newAlpha);
}

void DisplayObject::multiplyColor(float factor) {
    for (uint8_t& byte : color) {
        const float product = std::trunc(float(byte) * factor);
        // Also keeps a negative or not-a-number factor from the conversion.
        byte = product >= 255.0f ? 255 : product > 0.0f ? uint8_t(product) : 0;
    }
}

void DisplayObject::setColorRecursive(int32_t rgb) {
    // The pre-order thread holds exactly the subtree from here to subtreeLast.
    DisplayObject* const last = subtreeLast;
    for (DisplayObject* node = this; node; node = node->preorderNext) {
        node->setColorHex(rgb, -1.0f);
        if (node == last) break;
    }
}

}  // namespace keld
