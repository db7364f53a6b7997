#include "engine/graphics/shader/types/ShaderTypeMega.h"

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/MaterialState.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/graphics/objects/ShaderKeyBits.h"

namespace keld {

bool specularWithoutPixelLight = false;

namespace {

constexpr bool kWord0 = false;
constexpr bool kWord1 = true;

bool isCube(const KdTexture* t) { return t && t->kind == KdTexture::kKindCube; }

// Each bit below is decided in one place, so that a setter's step and a full
// rebuild give the same key whatever the order of the steps.

// The specular map is the alpha of a plain diffuse that is drawn.
bool specularMapIsDiffuse(const MaterialState& m) {
    const KdTexture* d = m.texture(MaterialState::kSlotDiffuse);
    return m.has(kMatTexturing) && MaterialState::isUsable(d) && !isCube(d) &&
           m.texture(MaterialState::kSlotSpecularMap) == d;
}

// Diffuse mixes go with a plain diffuse that is drawn.
bool diffuseMixesApply(const MaterialState& m) {
    const KdTexture* d = m.texture(MaterialState::kSlotDiffuse);
    return m.diffuseMixCount != 0 && m.has(kMatTexturing) && MaterialState::isUsable(d) && !isCube(d);
}

// The normal map is a lit feature.
bool normalMapApplies(const MaterialState& m) {
    return m.has(kMatLighting) && m.has(kMatNormalMap) &&
           MaterialState::isUsable(m.texture(MaterialState::kSlotNormalMap));
}

bool specularMapApplies(const MaterialState& m) {
    return m.has(kMatSpecularMap) && MaterialState::isUsable(m.texture(MaterialState::kSlotSpecularMap));
}

// Light kinds that take key bits of their own.
constexpr int32_t kLightKindSpot = 2;
constexpr int32_t kLightKindDirectionalField = 3;

}  // namespace

void ShaderTypeMega::put(ShaderStateKey& k, bool word1, uint64_t bits, bool on) {
    uint64_t& w = word1 ? k.word1 : k.word0;
    w = on ? w | bits : w & ~bits;
}

// --- Rules --------------------------------------------------------------------

void ShaderTypeMega::textureRule(const MaterialState& m, ShaderStateKey& k) {
    const KdTexture* d = m.texture(MaterialState::kSlotDiffuse);
    if (!m.has(kMatTexturing) || !MaterialState::isUsable(d)) {
        put(k, kWord0,
            kKeyTexture | kKeyDiffuseMixes | kKeyMixVaryingTiling | kKeySpecularMapAsAlpha | kKeyEtcAlpha |
                kKeyCubeMap | kKeyCubeMapOffsetY | kKeyDiscreteAlpha | kKeyDiffuseAlphaOnly,
            false);
        return;
    }
    put(k, kWord0, kKeyTexture, true);
    put(k, kWord0, kKeyDiscreteAlpha, d->discreteAlpha != 0);
    if (isCube(d)) {
        put(k, kWord0, kKeyDiffuseMixes | kKeyMixVaryingTiling | kKeySpecularMapAsAlpha | kKeyDiffuseAlphaOnly, false);
        put(k, kWord0, kKeyCubeMap, true);
        put(k, kWord0, kKeyCubeMapOffsetY, m.has(kMatCubeMapOffsetY));
        return;
    }
    put(k, kWord0, kKeyCubeMap | kKeyCubeMapOffsetY, false);
    put(k, kWord0, kKeySpecularMapAsAlpha, specularMapIsDiffuse(m));
    diffuseMixRule(m, k);
    put(k, kWord0, kKeyDiffuseAlphaOnly, m.has(kMatDiffuseAlphaOnly));
}

void ShaderTypeMega::diffuseMixRule(const MaterialState& m, ShaderStateKey& k) {
    put(k, kWord0, kKeyDiffuseMixes | kKeyMixVaryingTiling, false);
    if (!diffuseMixesApply(m)) return;
    k.word0 |= uint64_t(m.diffuseMixCount & 3) << kKeyDiffuseMixesShift;
    put(k, kWord0, kKeyMixVaryingTiling, m.has(kMatMixVaryingTiling));
}

void ShaderTypeMega::normalMapMixRule(const MaterialState& m, ShaderStateKey& k) {
    put(k, kWord1, kExtNormalMapMixes, false);
    if (!normalMapApplies(m)) return;
    k.word1 |= uint64_t(m.normalMapMixCount & 3) << kExtNormalMapMixesShift;
}

void ShaderTypeMega::normalMapRule(const MaterialState& m, ShaderStateKey& k) {
    put(k, kWord1, kExtNormalMapMixes, false);
    if (!normalMapApplies(m)) {
        put(k, kWord0, kKeyNormalMap | kKeyUniformNormal, false);
        return;
    }
    put(k, kWord0, kKeyNormalMap, true);
    put(k, kWord0, kKeyUniformNormal, false);
    k.word1 |= uint64_t(m.normalMapMixCount & 3) << kExtNormalMapMixesShift;
}

void ShaderTypeMega::specularRule(const MaterialState& m, ShaderStateKey& k) {
    const bool active = m.has(kMatSpecular) && m.has(kMatLighting) &&
                        (m.specularIntensity != 0 || m.has(kMatSpecularMap));
    put(k, kWord0, kKeySpecularMapAsAlpha, specularMapIsDiffuse(m));
    if (active) {
        put(k, kWord0, kKeySpecularity, true);
        put(k, kWord0, kKeySpecularIntensity, m.specularIntensity != MaterialState::kSpecularIntensityOne);
        put(k, kWord0, kKeySpecularMap, specularMapApplies(m));
    } else {
        put(k, kWord0, kKeySpecularMap | kKeySpecularIntensity | kKeySpecularity, false);
    }
    glossRule(m, k);
}

// Reflection and gloss are lit features: their bits are in the lighting
// mask, which lighting off clears.
void ShaderTypeMega::reflectionRule(const MaterialState& m, ShaderStateKey& k) {
    const KdTexture* r = m.texture(MaterialState::kSlotReflectionMap);
    if (m.has(kMatLighting) && m.has(kMatReflectionMap) && MaterialState::isUsable(r)) {
        put(k, kWord0, kKeyReflectionMap, true);
        put(k, kWord0, kKeyReflectionCube, isCube(r));
        put(k, kWord1, kExtReflectionLod, graphicsCapabilities.hasShaderTextureLod);
    } else {
        put(k, kWord0, kKeyReflectionMap | kKeyReflectionCube, false);
        put(k, kWord1, kExtReflectionLod, false);
    }
    glossRule(m, k);
}

void ShaderTypeMega::glossRule(const MaterialState& m, ShaderStateKey& k) {
    const KdTexture* g = m.texture(MaterialState::kSlotGlossMap);
    const bool active = m.has(kMatGlossMap) && MaterialState::isUsable(g) && m.has(kMatLighting) &&
                        (m.has(kMatReflectionMap) || m.has(kMatSpecular));
    if (!active) {
        put(k, kWord0, kKeyGlossAdd | kKeyGlossMultiply | kKeyGlossMap | kKeyGlossMapSeparate, false);
        return;
    }
    put(k, kWord0, kKeyGlossMap, true);
    put(k, kWord0, kKeyGlossMapSeparate, g != m.texture(MaterialState::kSlotNormalMap));
    put(k, kWord0, kKeyGlossAdd, m.has(kMatGlossAdd));
    put(k, kWord0, kKeyGlossMultiply, m.has(kMatGlossMultiply));
}

void ShaderTypeMega::lightMapRule(const MaterialState& m, ShaderStateKey& k) {
    put(k, kWord0, kKeyLightMap,
        m.has(kMatLightMap) && MaterialState::isUsable(m.texture(MaterialState::kSlotLightMap)));
}

void ShaderTypeMega::vertexColorRule(const MaterialState& m, ShaderStateKey& k) {
    put(k, kWord0, kKeyVaryingColor, m.has(kMatVertexColors) || m.has(kMatColor));
}

void ShaderTypeMega::lightingRule(MaterialState& m, ShaderStateKey& k) {
    if (m.has(kMatLighting)) {
        put(k, kWord0, kKeyLighting, true);
        if (m.has(kMatSpecular)) specularRule(m, k);
        if (m.has(kMatNormalMap)) normalMapRule(m, k);
        if (m.has(kMatGlossMap)) glossRule(m, k);
        if (m.has(kMatReflectionMap)) reflectionRule(m, k);
        return;
    }
    k.word0 &= ~lightingMask.word0;
    k.word1 &= ~lightingMask.word1;
    // Besides the mask: what goes with the normal and gloss maps.
    put(k, kWord1, kExtNormalMapMixes, false);
    put(k, kWord0, kKeyGlossAdd | kKeyGlossMultiply, false);
    m.litKey = ShaderStateKey{MaterialState::kNoKey, 0};
    m.emptyLightSlots();
}

// --- Operations -----------------------------------------------------------------

ShaderStateKey ShaderTypeMega::computeDrawKey(const MaterialState& m) const {
    ShaderStateKey k = m.hasLitKey() ? m.litKey : m.stateKey;
    put(k, kWord0, kKeyGlobalColor, m.has(kMatColor));
    put(k, kWord0, kKeyVaryingColor, m.has(kMatVertexColors));
    put(k, kWord0, kKeyUniformNormal, m.has(kMatUniformNormal));
    put(k, kWord1, kExtInstancedKeyframeLerp, m.has(kMatInstancedKeyframeLerp));
    put(k, kWord1, kExtPackedVertexTextures, m.has(kMatPackedVertexTextures));
    put(k, kWord1, kExtLocalToWorld, (m.drawBits & kDrawWorldSpace) == 0);
    return k;
}

#define KELD_KEY_OPERATION(name, body)          \
    void ShaderTypeMega::name(MaterialState& m) { \
        ShaderStateKey k = m.stateKey;          \
        body;                                   \
        m.updateStateKey(k);                    \
    }

KELD_KEY_OPERATION(updateCustomState1, put(k, kWord0, kKeyCustomState1, m.has(kMatCustomState1)))
KELD_KEY_OPERATION(updateCustomState2, put(k, kWord0, kKeyCustomState1 << 1, m.has(kMatCustomState1 << 1)))
KELD_KEY_OPERATION(updateCustomState3, put(k, kWord0, kKeyCustomState1 << 2, m.has(kMatCustomState1 << 2)))
KELD_KEY_OPERATION(updateCustomState4, put(k, kWord0, kKeyCustomState1 << 3, m.has(kMatCustomState1 << 3)))
KELD_KEY_OPERATION(updateBones, put(k, kWord1, kExtBones, m.has(kMatBones)))
KELD_KEY_OPERATION(updateCascadedShadowRendering, put(k, kWord1, kExtCascadedShadowMap, m.has(kMatCascadedShadowMap)))
KELD_KEY_OPERATION(updateLighting, lightingRule(m, k))
KELD_KEY_OPERATION(updateInstancedTransforms,
                   put(k, kWord1, kExtInstancedTransforms, m.has(kMatInstancedTransforms)))
KELD_KEY_OPERATION(updateInstancedColors, put(k, kWord1, kExtInstancedColors, m.has(kMatInstancedColors)))
KELD_KEY_OPERATION(updateVertexColors, vertexColorRule(m, k))
KELD_KEY_OPERATION(updateTexture, textureRule(m, k))
KELD_KEY_OPERATION(updateDiffuseMixes, diffuseMixRule(m, k))
KELD_KEY_OPERATION(updateNormalMapMixes, normalMapMixRule(m, k))
KELD_KEY_OPERATION(updateNormalMap, normalMapRule(m, k))
// The map also decides whether specularity is active (intensity 0).
KELD_KEY_OPERATION(updateSpecularMap, specularRule(m, k))
KELD_KEY_OPERATION(updateSpecular, specularRule(m, k))
KELD_KEY_OPERATION(updateReflectionMap, reflectionRule(m, k))
KELD_KEY_OPERATION(updateGlossMap, glossRule(m, k))
KELD_KEY_OPERATION(updateGlossAdd, put(k, kWord0, kKeyGlossAdd, (k.word0 & kKeyGlossMap) && m.has(kMatGlossAdd)))
KELD_KEY_OPERATION(updateGlossMultiply,
                   put(k, kWord0, kKeyGlossMultiply, (k.word0 & kKeyGlossMap) && m.has(kMatGlossMultiply)))
KELD_KEY_OPERATION(updateLightMap, lightMapRule(m, k))
KELD_KEY_OPERATION(updateVertexColorChannel, put(k, kWord0, kKeyGlobalColor, false); vertexColorRule(m, k))
KELD_KEY_OPERATION(updateShadowReceiving,
                   if (!m.has(kMatReceivesShadows)) put(k, kWord0,
                                                        kKeyShadowMap | kKeyShadowCascade | kKeyShadowSampler |
                                                            kKeyShadowBlur | kKeyShadowVolumetric |
                                                            kKeyShadowVolumetricLight,
                                                        false))
KELD_KEY_OPERATION(updateFog, put(k, kWord0, kKeyFog, m.has(kMatFog)))
KELD_KEY_OPERATION(updateBlackAndWhite, put(k, kWord0, kKeyBlackAndWhite, m.has(kMatBlackAndWhite)))
KELD_KEY_OPERATION(updateCubeMapOffsetY,
                   put(k, kWord0, kKeyCubeMapOffsetY, (k.word0 & kKeyCubeMap) && m.has(kMatCubeMapOffsetY)))
KELD_KEY_OPERATION(updateColorOverlay,
                   put(k, kWord0, kKeyColorOverlay, m.has(kMatColorOverlay) && m.colorOverlayMode >= 3))
// The draw key carries the uniform normal.
KELD_KEY_OPERATION(updateUniformNormal, put(k, kWord0, kKeyUniformNormal, false))
KELD_KEY_OPERATION(updateUvTiledMipmapInset, put(k, kWord1, kExtUvTiledMipmapInset, m.has(kMatUvTiledMipmapInset)))
KELD_KEY_OPERATION(clearLights, put(k, kWord0,
                                    kKeyLightCount | kKeyReverseDiffuse | kKeyShadowMap | kKeyShadowCascade |
                                        kKeyShadowSampler | kKeyShadowBlur | keyBits(43, 46),
                                    false))

#undef KELD_KEY_OPERATION

void ShaderTypeMega::updateAlphaBlending(MaterialState& m) { updateTexture(m); }
void ShaderTypeMega::updateAlphaOnlyDiffuse(MaterialState& m) { updateTexture(m); }
void ShaderTypeMega::updateSpecularIntensity(MaterialState& m) { updateSpecular(m); }

void ShaderTypeMega::setSkipTransform(MaterialState& m, bool skip) {
    ShaderStateKey k = m.stateKey;
    put(k, kWord0, kKeySkipTransform, skip);
    m.updateStateKey(k);
}

bool ShaderTypeMega::needsBlending(const MaterialState& m) const {
    if (m.has(kMatVertexColors) && m.has(kMatVertexAlpha)) return true;
    if (m.has(kMatColor) && m.color != 0xFFFFFFFFu) return true;
    const KdTexture* d = m.texture(MaterialState::kSlotDiffuse);
    return m.has(kMatTexturing) && MaterialState::isUsable(d) &&
           (m.has(kMatAlphaBlending) || m.has(kMatDiffuseAlphaOnly)) && !d->discreteAlpha;
}

// --- Texture notifications --------------------------------------------------------

void ShaderTypeMega::onDiffuseTextureChanged(MaterialState& m, KdTexture*) {
    if (m.has(kMatTexturing)) updateTexture(m);
}

void ShaderTypeMega::onMixMaskTextureChanged(MaterialState& m, KdTexture*) {
    ShaderStateKey k = m.stateKey;
    diffuseMixRule(m, k);
    normalMapMixRule(m, k);
    m.updateStateKey(k);
}

// A gloss map is separate when it is not the normal map.
void ShaderTypeMega::onNormalTextureChanged(MaterialState& m, KdTexture*) {
    ShaderStateKey k = m.stateKey;
    normalMapRule(m, k);
    glossRule(m, k);
    m.updateStateKey(k);
}

void ShaderTypeMega::onSpecularTextureChanged(MaterialState& m, KdTexture*) { updateSpecular(m); }

void ShaderTypeMega::onReflectionTextureChanged(MaterialState& m, KdTexture*) {
    if (m.has(kMatReflectionMap)) updateReflectionMap(m);
}

void ShaderTypeMega::onGlossTextureChanged(MaterialState& m, KdTexture*) {
    if (m.has(kMatGlossMap)) updateGlossMap(m);
}

void ShaderTypeMega::onLightMapTextureChanged(MaterialState& m, KdTexture*) { updateLightMap(m); }

// --- Rebuild --------------------------------------------------------------------------

void ShaderTypeMega::resetLights(MaterialState& m) {
    m.emptyLightSlots();
    clearLights(m);
}

void ShaderTypeMega::rebuildFeatures(MaterialState& m) {
    // The flag word is read again before every step: a step may change it.
    if (m.has(kMatUniformNormal)) updateUniformNormal(m);
    if (m.has(kMatUvTiledMipmapInset)) updateUvTiledMipmapInset(m);
    if (m.has(kMatLighting)) updateLighting(m);
    if (m.has(kMatTexturing)) updateTexture(m);
    if (m.has(kMatLightMap)) updateLightMap(m);
    if (m.has(kMatReflectionMap)) updateReflectionMap(m);
    if (m.has(kMatVertexColors)) updateVertexColors(m);
    if (m.has(kMatColor)) updateVertexColorChannel(m);
    if (m.has(kMatFog)) updateFog(m);
    if (m.has(kMatColorOverlay)) updateColorOverlay(m);
    if (m.has(kMatBlackAndWhite)) updateBlackAndWhite(m);
    if (m.has(kMatCustomState1)) updateCustomState1(m);
    if (m.has(kMatCustomState1 << 1)) updateCustomState2(m);
    if (m.has(kMatCustomState1 << 2)) updateCustomState3(m);
    if (m.has(kMatCustomState1 << 3)) updateCustomState4(m);
    if (m.has(kMatSkipTransform)) setSkipTransform(m, true);
    if (m.has(kMatBones)) updateBones(m);
    if (m.has(kMatCascadedShadowMap)) updateCascadedShadowRendering(m);
    if (m.has(kMatInstancedTransforms)) updateInstancedTransforms(m);
    if (m.has(kMatInstancedColors)) updateInstancedColors(m);
    if (m.has(kMatInstancedKeyframeLerp)) updateInstancedKeyframeLerp(m);
    if (m.has(kMatPackedVertexTextures)) updatePackedVertexTextures(m);
}

void ShaderTypeMega::rebuildKey(MaterialState& m) {
    m.deferProgramUpdate();
    resetLights(m);
    rebuildFeatures(m);
    m.endDeferredProgramUpdate();
}

// --- Lights ---------------------------------------------------------------------------

void ShaderTypeMega::applyLights(MaterialState& m) {
    ShaderStateKey k = m.stateKey;
    put(k, kWord0, kKeyLightCount | kKeyVertexLightReverseDiffuse | kKeyDirectionalFieldLights, false);
    put(k, kWord1, kExtSpotLights, false);

    int count = 0;
    int shadowSlot = -1;
    for (; count < MaterialState::kLightSlots; ++count) {
        const uint16_t id = m.secondaryLights[count];
        const RenderLight* light = id ? lightById(id) : nullptr;
        if (!light) break;
        if (light->reverseDiffuse) put(k, kWord0, kKeyVertexLightReverseDiffuse, true);
        if (light->kind == kLightKindDirectionalField) put(k, kWord0, kKeyDirectionalFieldLights, true);
        if (light->kind == kLightKindSpot) put(k, kWord1, kExtSpotLights, true);
        if (light->castsShadows && shadowSlot < 0) shadowSlot = count;
    }
    k.word0 |= uint64_t(count) << kKeyLightCountShift;

    const RenderLight* pixel = m.mainLightId ? lightById(m.mainLightId) : nullptr;
    bool pixelCasts = false;
    if (pixel) {
        put(k, kWord0, kKeyPixelLight, true);
        put(k, kWord0, kKeyReverseDiffuse, pixel->reverseDiffuse);
        if (pixel->kind == kLightKindDirectionalField) put(k, kWord1, kExtPixelLightDirField, true);
        if (pixel->kind == kLightKindSpot) put(k, kWord1, kExtPixelSpotLight, true);
        pixelCasts = pixel->castsShadows;
    } else if (!(k.word0 & kKeyReflectionMap)) {
        put(k, kWord0,
            kKeyNormalMap | kKeySpecularMap | kKeySpecularIntensity | kKeyGlossMap | kKeySpecularity |
                kKeyGlossMapSeparate,
            false);
    } else if (!specularWithoutPixelLight) {
        put(k, kWord0, kKeySpecularMap | kKeySpecularIntensity | kKeySpecularity, false);
    }

    if (m.has(kMatReceivesShadows) && (shadowSlot >= 0 || pixelCasts)) {
        if (shadowSlot >= 0) {
            put(k, kWord0, kKeyShadowVolumetricLight, true);
            m.moveLightToFront(shadowSlot);
        }
        const FrameState* g = frameState();
        if (g && g->shadowsMode == 2) {
            put(k, kWord0, kKeyShadowSampler, g->shadowBlur1);
            put(k, kWord0, kKeyShadowBlur, g->shadowBlur2);
            put(k, kWord0, kKeyShadowMap, true);
            // Without cascades the one view is cascade 1; with them, the
            // cascade the light assignment chose (0: the shader picks).
            const uint64_t cascade = g->cascadedShadows ? uint64_t(m.shadowCascade & 7) : 1;
            k.word0 = (k.word0 & ~kKeyShadowCascade) | cascade << kKeyShadowCascadeShift;
        } else if (g && g->shadowsMode == 1) {
            // With shadows off there is no mask to read.
            put(k, kWord0, kKeyShadowVolumetric, true);
        }
    }
    m.updateLitKey(k);
}

}  // namespace keld
