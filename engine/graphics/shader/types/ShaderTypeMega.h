#pragma once
// The uber-shader type that almost every material uses (type index 0, and the
// built-in shaders 0, 2-4, 6 and 7). Below, M n is bit n of the material flag
// word, K n bit n of the state key's word 0 and E n bit n of its word 1.

#include "engine/graphics/shader/types/ShaderStateController.h"

namespace keld {

// On: a material lit without a pixel light keeps its specular bits when it
// has a reflection map. The game's graphics set-up switches it on.
extern bool specularWithoutPixelLight;

class ShaderTypeMega : public ShaderStateController {
public:
    ShaderTypeMega() : ShaderStateController(0) {}

    ShaderStateKey computeDrawKey(const MaterialState& m) const override;
    void updateCustomState1(MaterialState& m) override;
    void updateCustomState2(MaterialState& m) override;
    void updateCustomState3(MaterialState& m) override;
    void updateCustomState4(MaterialState& m) override;
    void rebuildKey(MaterialState& m) override;
    bool needsBlending(const MaterialState& m) const override;
    void onDiffuseTextureChanged(MaterialState& m, KdTexture* texture) override;
    void reservedHook(MaterialState&) override {}
    void onMixMaskTextureChanged(MaterialState& m, KdTexture* texture) override;
    void onNormalTextureChanged(MaterialState& m, KdTexture* texture) override;
    void onSpecularTextureChanged(MaterialState& m, KdTexture* texture) override;
    void onReflectionTextureChanged(MaterialState& m, KdTexture* texture) override;
    void onGlossTextureChanged(MaterialState& m, KdTexture* texture) override;
    void onLightMapTextureChanged(MaterialState& m, KdTexture* texture) override;
    void onTextureSlot4Changed(MaterialState&, KdTexture*) override {}
    void onTextureSlot13Changed(MaterialState&, KdTexture*) override {}
    void updateBones(MaterialState& m) override;
    void updateCascadedShadowRendering(MaterialState& m) override;
    void updateLighting(MaterialState& m) override;
    void updateInstancedTransforms(MaterialState& m) override;
    void updateInstancedColors(MaterialState& m) override;
    void updateInstancedKeyframeLerp(MaterialState&) override {}
    void updatePackedVertexTextures(MaterialState&) override {}
    void updateVertexColors(MaterialState& m) override;
    void updateVertexAlpha(MaterialState&) override {}
    void updateTexture(MaterialState& m) override;
    void updateAlphaBlending(MaterialState& m) override;
    void updateAlphaOnlyDiffuse(MaterialState& m) override;
    void updateDiffuseMixes(MaterialState& m) override;
    void updateNormalMapMixes(MaterialState& m) override;
    void updateNormalMap(MaterialState& m) override;
    void updateSpecularMap(MaterialState& m) override;
    void updateSpecular(MaterialState& m) override;
    void updateSpecularIntensity(MaterialState& m) override;
    void updateReflectionMap(MaterialState& m) override;
    void updateGlossMap(MaterialState& m) override;
    void updateGlossAdd(MaterialState& m) override;
    void updateGlossMultiply(MaterialState& m) override;
    void updateLightMap(MaterialState& m) override;
    void updateVertexColorChannel(MaterialState& m) override;
    void updateShadowReceiving(MaterialState& m) override;
    void updateFog(MaterialState& m) override;
    void setSkipTransform(MaterialState& m, bool skip) override;
    void updateBlackAndWhite(MaterialState& m) override;
    void updateCubeMapOffsetY(MaterialState& m) override;
    void updateColorOverlay(MaterialState& m) override;
    void updateUniformNormal(MaterialState& m) override;
    void updateUvTiledMipmapInset(MaterialState& m) override;
    void clearLights(MaterialState& m) override;
    void applyLights(MaterialState& m) override;

protected:
    explicit ShaderTypeMega(int32_t typeIndex) : ShaderStateController(typeIndex) {}

    // The rules work on a key (the material's state key, edited, then stored
    // once), so an operation made of several rules rebinds at most once.
    static void textureRule(const MaterialState& m, ShaderStateKey& k);
    static void diffuseMixRule(const MaterialState& m, ShaderStateKey& k);
    static void normalMapMixRule(const MaterialState& m, ShaderStateKey& k);
    static void normalMapRule(const MaterialState& m, ShaderStateKey& k);
    static void specularRule(const MaterialState& m, ShaderStateKey& k);
    static void reflectionRule(const MaterialState& m, ShaderStateKey& k);
    static void glossRule(const MaterialState& m, ShaderStateKey& k);
    static void lightMapRule(const MaterialState& m, ShaderStateKey& k);
    static void vertexColorRule(const MaterialState& m, ShaderStateKey& k);
    // Lighting off also empties the material's light slots and lit key.
    static void lightingRule(MaterialState& m, ShaderStateKey& k);
    // Sets or clears `bits` of word 0 (word1 false) or word 1.
    static void put(ShaderStateKey& k, bool word1, uint64_t bits, bool on);
    // The steps of the mega rebuild after the light reset: each runs only
    // while its flag bit is set.
    void rebuildFeatures(MaterialState& m);
    // Main light and slots emptied, then clearLights.
    void resetLights(MaterialState& m);
};

}  // namespace keld
