#include "engine/graphics/objects/DrawLightUniforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/providers/RenderLight.h"

namespace keld {

namespace {

// Kind 0 is a directional light, kind 3 a directional light inside a box;
// both shine along their direction.
bool isDirectional(const RenderLight& light) { return light.kind == 0 || light.kind == 3; }

// The cut-off the deferred path reads; a directional light in world space
// has none.
constexpr float kCutOff = 100.0f;

// Fade ranges narrower than this fall off as a step instead of dividing by
// (almost) zero.
constexpr float kMinFadeWidth = 1e-4f;

}  // namespace

void fillDrawLightAttenuation(DrawLight& slot, float scale) {
    const RenderLight* light = slot.light;
    if (!light || isDirectional(*light)) {
        slot.attenuation[0] = 1.0f;
        slot.attenuation[1] = 0.0f;
        return;
    }
    const float start = light->fadeRange[0] / scale;
    const float width = std::max(light->fadeRange[1] / scale - start, kMinFadeWidth);
    slot.attenuation[0] = -1.0f / width;
    slot.attenuation[1] = start / width + 1.0f;
}

float drawableScale(const float* worldMatrix) {
    if (!worldMatrix) return 1.0f;
    const float x = worldMatrix[0], y = worldMatrix[1], z = worldMatrix[2];
    const float length = std::sqrt(x * x + y * y + z * z);
    return std::isfinite(length) && length > 0.0f ? length : 1.0f;
}

void computeDrawLightUniforms(DrawValues& values, float scale, int count, DrawLightUniforms& out) {
    count = std::clamp(count, 0, int(DrawLightUniforms::kMaxLights));
    const int lights = std::clamp(values.lightCount, 0, int(DrawValues::kMaxLights));
    for (int i = 0; i < count; ++i) {
        float* color = out.colors[i];
        float* params = out.params[i];
        std::memset(color, 0, sizeof out.colors[i]);
        std::memset(params, 0, sizeof out.params[i]);
        if (i >= lights || !values.lights[i].light) continue;
        DrawLight& slot = values.lights[i];
        const RenderLight& light = *slot.light;
        fillDrawLightAttenuation(slot, scale);

        const float total = light.ambientTerm + light.diffuseTerm;
        if (total > 0.0f) {
            for (int c = 0; c < 3; ++c) color[c] = light.workingColor[c] * total;
            color[3] = light.ambientTerm / total;
        }
        const bool directional = isDirectional(light);
        std::memcpy(params, directional ? slot.direction : slot.position, 3 * sizeof(float));
        params[3] = directional ? 0.0f : 1.0f;
        params[4] = slot.attenuation[0];
        params[5] = slot.attenuation[1];
        params[6] = directional && values.worldSpace ? 0.0f : kCutOff;
        // Cones are not drawn forward yet: every light has the spot column
        // of a light without one.
        params[11] = -100.0f;
    }
}

}  // namespace keld
