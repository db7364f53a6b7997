// Fitting an object into a box by uniform scale or by size.

#include "engine/display/DisplayObject.h"

namespace keld {

namespace {

// The factor that brings a width x height box inside maxWidth x maxHeight
// along the axis that limits it.
float fitFactor(float boxWidth, float boxHeight, float maxWidth, float maxHeight) {
    return boxWidth / boxHeight >= maxWidth / maxHeight ? maxWidth / boxWidth : maxHeight / boxHeight;
}

}  // namespace

// An object without width or height (an empty text field) has no factor
// that fits: an infinite one would poison every world matrix below it.

void DisplayObject::scaleToFit(bool always, float maxWidth, float maxHeight) {
    if (width == 0.0f || height == 0.0f) return;
    if (maxHeight <= 0.0f) maxHeight = maxWidth;
    if (!always && !(width * scaleX > maxWidth) && !(height * scaleY > maxHeight)) return;
    const float s = fitFactor(width, height, maxWidth, maxHeight);
    setScale(s, s, s);
}

void DisplayObject::resizeToFit(bool always, float maxWidth, float maxHeight) {
    if (width == 0.0f || height == 0.0f) return;
    if (maxHeight <= 0.0f) maxHeight = maxWidth;
    if (!always && !(width > maxWidth) && !(height > maxHeight)) return;
    const float k = fitFactor(width, height, maxWidth, maxHeight);
    width *= k;
    height *= k;
    if (dimensionsTarget) dimensionsInvalidatedList.append(dimensionsTarget);
}

}  // namespace keld
