#pragma once
// What display objects use for input besides the tree: focus managers as
// input handlers, the input action layers they hold, and the world ray
// through a screen point, which the layer's camera gives.

#include "engine/core/math/MathTypes.h"
#include "engine/display/FocusManagerBase.h"
#include "engine/display/InputActionLayerAcquisitionManager.h"

namespace keld {

class Layer;
struct InputEvent;

struct ScreenRay {
    Vector3 start;
    Vector3 direction;
    // Where a hit test met the ray.
    Vector3 hit;
};

// The ray of a screen point (stage units) through the layer's camera; false
// when the layer has no camera. The scene's camera installs it.
using ScreenRaySource = bool (*)(Layer& layer, float x, float y, ScreenRay& out);
// Returns the source it replaced.
ScreenRaySource setScreenRaySource(ScreenRaySource source);
ScreenRaySource screenRaySource();

}  // namespace keld
