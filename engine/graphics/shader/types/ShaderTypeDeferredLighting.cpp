#include "engine/graphics/shader/types/ShaderTypeDeferredLighting.h"

#include "engine/graphics/material/MaterialState.h"
#include "engine/graphics/objects/ShaderKeyBits.h"

namespace keld {

void ShaderTypeDeferredLighting::rebuildKey(MaterialState& m) {
    m.deferProgramUpdate();
    ShaderStateKey k = m.stateKey;
    k.word1 |= kExtDeferredGBuffer;
    m.updateStateKey(k);
    // The light slots are left alone: this type draws no lights.
    if (m.has(kMatLighting)) updateLighting(m);
    if (m.has(kMatUniformNormal)) updateUniformNormal(m);
    if (m.has(kMatUvTiledMipmapInset)) updateUvTiledMipmapInset(m);
    if (m.has(kMatTexturing)) updateTexture(m);
    if (m.has(kMatVertexColors)) updateVertexColors(m);
    if (m.has(kMatColor)) updateVertexColorChannel(m);
    if (m.has(kMatLightMap)) updateLightMap(m);
    if (m.has(kMatReflectionMap)) updateReflectionMap(m);
    if (m.has(kMatFog)) updateFog(m);
    if (m.has(kMatColorOverlay)) updateColorOverlay(m);
    if (m.has(kMatBlackAndWhite)) updateBlackAndWhite(m);
    if (m.has(kMatSkipTransform)) setSkipTransform(m, true);
    if (m.has(kMatCustomState1)) updateCustomState1(m);
    if (m.has(kMatCustomState1 << 1)) updateCustomState2(m);
    if (m.has(kMatCustomState1 << 2)) updateCustomState3(m);
    if (m.has(kMatCustomState1 << 3)) updateCustomState4(m);
    if (m.has(kMatBones)) updateBones(m);
    if (m.has(kMatCascadedShadowMap)) updateCascadedShadowRendering(m);
    if (m.has(kMatInstancedTransforms)) updateInstancedTransforms(m);
    if (m.has(kMatInstancedColors)) updateInstancedColors(m);
    if (m.has(kMatInstancedKeyframeLerp)) updateInstancedKeyframeLerp(m);
    if (m.has(kMatPackedVertexTextures)) updatePackedVertexTextures(m);
    m.endDeferredProgramUpdate();
}

}  // namespace keld
