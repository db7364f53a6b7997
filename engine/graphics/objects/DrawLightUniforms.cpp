#include "engine/graphics/objects/DrawLightUniforms.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/frame/UniformSources.h"

namespace keld {

namespace {

// The light's terms already carry the renderer's intensity scale.
void fillColor(const RenderLight& light, float color[4]) {
    const float ambient = light.ambientTerm;
    const float total = ambient + light.diffuseTerm;
    if (!(total > 0.0f)) {
        std::memset(color, 0, 4 * sizeof(float));
        return;
    }
    for (int c = 0; c < 3; ++c) color[c] = light.workingColor[c] * total;
    color[3] = ambient / total;
}

// The four columns, one after the other.
void fillParams(const DrawLight& slot, float params[16]) {
    const LightUniformValues& u = slot.uniforms;
    std::memcpy(params, u.vector, 4 * sizeof(float));
    params[4] = u.attenuationScale;
    params[5] = u.attenuationOffset;
    params[6] = u.cutOff;
    params[7] = slot.light->reverseDiffuse ? 1.0f : 0.0f;
    std::memcpy(params + 8, u.spot, 4 * sizeof(float));
    std::memcpy(params + 12, u.fadeAxis, 3 * sizeof(float));
    params[15] = 0.0f;
}

}  // namespace

void computeDrawLightUniforms(const DrawValues& values, int count, DrawLightUniforms& out) {
    count = std::clamp(count, 0, int(DrawLightUniforms::kMaxLights));
    const int lights = std::clamp(values.lightCount, 0, int(DrawValues::kMaxLights));
    for (int i = 0; i < count; ++i) {
        std::memset(out.colors[i], 0, sizeof out.colors[i]);
        std::memset(out.params[i], 0, sizeof out.params[i]);
        if (i >= lights || !values.lights[i].light) continue;
        const DrawLight& slot = values.lights[i];
        fillColor(*slot.light, out.colors[i]);
        fillParams(slot, out.params[i]);
    }
}

void computePixelLightUniforms(const DrawLight* light, UniformValues& out) {
    std::memset(out.pixelLightColors, 0, sizeof out.pixelLightColors);
    std::memset(out.pixelLightParams, 0, sizeof out.pixelLightParams);
    if (!light || !light->light) return;
    fillColor(*light->light, out.pixelLightColors[0]);
    for (int c = 0; c < 3; ++c) out.pixelLightColors[1][c] = light->light->workingColor[c] * light->light->specularTerm;
    fillParams(*light, &out.pixelLightParams[0][0]);
}

void computeShadowLightColor(const DrawValues& values, float out[4]) {
    std::memset(out, 0, 4 * sizeof(float));
    if (values.lightCount < 1 || !values.lights[0].light) return;
    const RenderLight& light = *values.lights[0].light;
    for (int c = 0; c < 3; ++c) out[c] = light.workingColor[c] * light.diffuseTerm;
    out[3] = light.castsShadows ? 1.0f : 0.0f;
}

}  // namespace keld
