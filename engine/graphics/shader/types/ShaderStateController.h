#pragma once
// A shader type: how a material's features become bits of its state key,
// whether the material needs blending, and which bits depend on the lights
// that reach the drawable this frame. Every material state points at one;
// each feature setter changes the flag word or a texture and then calls the
// matching operation here, which updates the state key (and, when the key
// changed, the material resolves its program again unless an update is
// deferred). The operations are in slot order; a no-op does nothing.

#include <cstdint>

#include "engine/graphics/shader/keys/ShaderStateKey.h"

namespace keld {

class KdTexture;
struct MaterialState;

class ShaderStateController {
public:
    explicit ShaderStateController(int32_t typeIndex) : typeIndex(typeIndex) {}
    virtual ~ShaderStateController() = default;
    ShaderStateController(const ShaderStateController&) = delete;
    ShaderStateController& operator=(const ShaderStateController&) = delete;

    // The key to draw with; changes nothing.
    virtual ShaderStateKey computeDrawKey(const MaterialState& m) const = 0;
    virtual void updateCustomState1(MaterialState& m) = 0;
    virtual void updateCustomState2(MaterialState& m) = 0;
    virtual void updateCustomState3(MaterialState& m) = 0;
    virtual void updateCustomState4(MaterialState& m) = 0;
    // Adds the material's features to its state key, which the caller
    // cleared, and resolves once at the end.
    virtual void rebuildKey(MaterialState& m) = 0;
    virtual bool needsBlending(const MaterialState& m) const = 0;
    virtual void onDiffuseTextureChanged(MaterialState& m, KdTexture* texture) = 0;
    virtual void reservedHook(MaterialState& m) = 0;
    virtual void onMixMaskTextureChanged(MaterialState& m, KdTexture* texture) = 0;
    virtual void onNormalTextureChanged(MaterialState& m, KdTexture* texture) = 0;
    virtual void onSpecularTextureChanged(MaterialState& m, KdTexture* texture) = 0;
    virtual void onReflectionTextureChanged(MaterialState& m, KdTexture* texture) = 0;
    virtual void onGlossTextureChanged(MaterialState& m, KdTexture* texture) = 0;
    virtual void onLightMapTextureChanged(MaterialState& m, KdTexture* texture) = 0;
    virtual void onTextureSlot4Changed(MaterialState& m, KdTexture* texture) = 0;
    virtual void onTextureSlot13Changed(MaterialState& m, KdTexture* texture) = 0;
    virtual void updateBones(MaterialState& m) = 0;
    virtual void updateCascadedShadowRendering(MaterialState& m) = 0;
    virtual void updateLighting(MaterialState& m) = 0;
    virtual void updateInstancedTransforms(MaterialState& m) = 0;
    virtual void updateInstancedColors(MaterialState& m) = 0;
    virtual void updateInstancedKeyframeLerp(MaterialState& m) = 0;
    virtual void updatePackedVertexTextures(MaterialState& m) = 0;
    virtual void updateVertexColors(MaterialState& m) = 0;
    virtual void updateVertexAlpha(MaterialState& m) = 0;
    virtual void updateTexture(MaterialState& m) = 0;
    virtual void updateAlphaBlending(MaterialState& m) = 0;
    virtual void updateAlphaOnlyDiffuse(MaterialState& m) = 0;
    virtual void updateDiffuseMixes(MaterialState& m) = 0;
    virtual void updateNormalMapMixes(MaterialState& m) = 0;
    virtual void updateNormalMap(MaterialState& m) = 0;
    virtual void updateSpecularMap(MaterialState& m) = 0;
    virtual void updateSpecular(MaterialState& m) = 0;
    virtual void updateSpecularIntensity(MaterialState& m) = 0;
    virtual void updateReflectionMap(MaterialState& m) = 0;
    virtual void updateGlossMap(MaterialState& m) = 0;
    virtual void updateGlossAdd(MaterialState& m) = 0;
    virtual void updateGlossMultiply(MaterialState& m) = 0;
    virtual void updateLightMap(MaterialState& m) = 0;
    virtual void updateVertexColorChannel(MaterialState& m) = 0;
    virtual void updateShadowReceiving(MaterialState& m) = 0;
    virtual void updateFog(MaterialState& m) = 0;
    virtual void setSkipTransform(MaterialState& m, bool skip) = 0;
    virtual void updateBlackAndWhite(MaterialState& m) = 0;
    virtual void updateCubeMapOffsetY(MaterialState& m) = 0;
    virtual void updateColorOverlay(MaterialState& m) = 0;
    virtual void updateUniformNormal(MaterialState& m) = 0;
    virtual void updateUvTiledMipmapInset(MaterialState& m) = 0;
    // Clears the light-dependent bits of the state key.
    virtual void clearLights(MaterialState& m) = 0;
    // Builds the lit key from the state key and this frame's lights.
    virtual void applyLights(MaterialState& m) = 0;

    // 0 ShaderTypeMega, 1 ShaderTypeDeferredLighting, 5 ShaderTypeFlat.
    const int32_t typeIndex;
};

}  // namespace keld
