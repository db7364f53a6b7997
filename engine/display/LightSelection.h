#pragma once
// What light selection reads of a light: its categories, whether it is
// marked as a main light, its range test, and its renderer side. The scene's
// lights implement it; a layer hands its lights to selectLights in list order.

#include <cstdint>

namespace keld {

class RenderLight;

class SelectableLight {
public:
    virtual ~SelectableLight() = default;
    virtual RenderLight* renderLight() = 0;
    virtual int32_t categories() const = 0;
    virtual bool isMarkedMain() const { return false; }
    // A light turned off takes no slot: the renderer writes only the lights
    // that are on.
    virtual bool isActive() const { return true; }
    // Whether the light reaches a sphere at `point`, seen from a camera
    // `cameraDistance` away; gives the light's priority and distance.
    virtual bool inRange(const float point[3], float radius, float cameraDistance, float& priority,
                         float& distance) = 0;
};

}  // namespace keld
