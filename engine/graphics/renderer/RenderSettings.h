#pragma once
// The renderer's settings record, read by passes, lights, models and layers;
// the graphics options set it (IGraphics::renderSettings hands out its
// address).

#include <cstdint>

namespace keld {

struct RenderSettings {
    bool fullLighting = true;
    bool fogEnabled = false;
    bool ambientOcclusion = true;
    bool ssao = false;
    float ssaoDownscale = 1.0f;
    int32_t ssaoBlurPasses = 1;
    bool supersampling = false;
    int32_t reflectionLevel = 2;   // 0-2
    int32_t resolutionLevel = 1;   // 0-2
    int32_t approximateShadowsLevel = 2;  // 0-2
    bool lowLighting2 = false;
    bool lowLighting3 = false;
    bool lowLighting4 = false;
    bool deferredLightingAllowed = false;
};

}  // namespace keld
