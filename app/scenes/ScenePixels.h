#pragma once
// Where a point of an object lies in the window's pixels (y down), the
// coordinates an input script clicks.
#include "engine/core/math/MathTypes.h"
#include "engine/display/DisplayObject.h"

namespace keld {

inline Vector3 windowPixelOf(DisplayObject& object, float localX, float localY, float stageW, float stageH,
                             float screenW) {
    Vector3 at = object.localToGlobal(nullptr, true, localX, localY, 0.0f);
    const float pixels = stageW > 0.0f ? screenW / stageW : 1.0f;
    at.x *= pixels;
    at.y = (stageH - at.y) * pixels;
    return at;
}

}  // namespace keld
