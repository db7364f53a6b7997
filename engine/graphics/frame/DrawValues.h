#pragma once
// The per-draw values a material state publishes before each draw (its
// brightness, specular intensity, overlay mode, view direction, mix tilings
// and lights), read by the uniform linkers and the passes that build the
// per-object and light constants.

#include <cstdint>

#include "engine/graphics/providers/RenderLight.h"

namespace keld {

// A light of the next draw, in the space the drawable's vertices are in.
struct DrawLight {
    const RenderLight* light = nullptr;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
    // The light's shader values in the same space (with the fade range
    // divided by the drawable's scale): what the light arrays are made of.
    LightUniformValues uniforms;
};

struct DrawValues {
    static constexpr int kMaxLights = 8;
    static constexpr int kMixTilings = 10;

    // The drawable's vertices are in world space (no model transform).
    bool worldSpace = false;
    float brightness = 1.0f;
    float specularIntensity = 1.0f;
    int32_t colorOverlayMode = 0;
    // The camera's view direction in the drawable's space, normalised.
    float viewDirection[3] = {0.0f, 0.0f, -1.0f};
    // Five pairs of texture-coordinate tilings of the diffuse mixes.
    float mixTilings[kMixTilings] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    DrawLight lights[kMaxLights];
    int32_t lightCount = 0;
    // The main light as the directional (pixel) light, and its cascade
    // (-1: the shader's choice).
    const RenderLight* directionalLight = nullptr;
    int32_t directionalCascade = -1;
    // That light's values in the drawable's space (light null without one).
    DrawLight pixelLight;
    // Draws whose per-object constants were committed.
    uint32_t objectCommits = 0;
};

}  // namespace keld
