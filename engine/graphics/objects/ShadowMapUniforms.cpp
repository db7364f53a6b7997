#include "engine/graphics/objects/ShadowMapUniforms.h"

#include <cstring>

#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/graphics/objects/ShaderKeyBits.h"

namespace keld {

void shadowAtlasMatrix(const float viewProjection[16], const float scale[3], const float offset[3], float out[16]) {
    // Row r of the result is scale[r] x row r plus offset[r] x row 3.
    for (int c = 0; c < 4; ++c) {
        const float* column = viewProjection + c * 4;
        for (int r = 0; r < 3; ++r) out[c * 4 + r] = scale[r] * column[r] + offset[r] * column[3];
        out[c * 4 + 3] = column[3];
    }
}

int shadowCascadeOfDraw(uint64_t keyWord0, int32_t cascadeOverride) {
    const int field = cascadeOverride != 0 ? int(cascadeOverride)
                                           : int((keyWord0 & kKeyShadowCascade) >> kKeyShadowCascadeShift);
    return field >= 1 && field <= 4 ? field - 1 : 0;
}

void shadowSingleFromWorld(const FrameState& graphics, int cascade, float out[16]) {
    const int n = cascade >= 0 && cascade < 4 ? cascade : 0;
    shadowAtlasMatrix(graphics.shadowCascadeMatrices[n], graphics.shadowCascadeValues[n][0],
                      graphics.shadowCascadeValues[n][1], out);
}

void shadowCascadedMatrices(const FrameState& graphics, float out[4][16]) {
    for (int n = 0; n < 4; ++n) shadowSingleFromWorld(graphics, n, out[n]);
}

void shadowCascadeDepths(float out[4]) {
    const RenderLight* light = findMainLight();
    if (light) std::memcpy(out, light->cascadeEnds, 4 * sizeof(float));
    else std::memset(out, 0, 4 * sizeof(float));
}

}  // namespace keld
