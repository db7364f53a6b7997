#include "engine/graphics/shader/types/ShaderTypeFlat.h"

#include "engine/graphics/material/MaterialState.h"
#include "engine/graphics/objects/ShaderKeyBits.h"

namespace keld {

void ShaderTypeFlat::rebuildKey(MaterialState& m) {
    m.deferProgramUpdate();
    updateVertexColors(m);
    updateVertexAlpha(m);
    updateVertexColorChannel(m);
    setSkipTransform(m, m.has(kMatSkipTransform));
    updateFog(m);
    if (m.has(kMatBones)) updateBones(m);
    if (m.has(kMatInstancedTransforms)) updateInstancedTransforms(m);
    if (m.has(kMatInstancedColors)) updateInstancedColors(m);
    if (m.has(kMatInstancedKeyframeLerp)) updateInstancedKeyframeLerp(m);
    if (m.has(kMatPackedVertexTextures)) updatePackedVertexTextures(m);
    resetLights(m);
    // The lit key follows the lights: none until the next assignment.
    m.litKey = ShaderStateKey{MaterialState::kNoKey, 0};
    m.endDeferredProgramUpdate();
}

bool ShaderTypeFlat::needsBlending(const MaterialState& m) const {
    return (m.has(kMatVertexColors) && m.has(kMatVertexAlpha)) || (m.has(kMatColor) && m.color != 0xFFFFFFFFu);
}

void ShaderTypeFlat::updateVertexColorChannel(MaterialState& m) {
    ShaderStateKey k = m.stateKey;
    k.word0 &= ~kKeyGlobalColor;
    k.word0 = (m.color != 0xFFFFFFFFu || m.has(kMatVertexColors)) ? k.word0 | kKeyVaryingColor
                                                                    : k.word0 & ~kKeyVaryingColor;
    m.updateStateKey(k);
}

void ShaderTypeFlat::applyLights(MaterialState& m) { m.updateLitKey(m.stateKey); }

}  // namespace keld
