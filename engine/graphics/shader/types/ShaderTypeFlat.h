#pragma once
// Unlit flat shading (type index 5, built-in shader 5
// "PerPixelMultipleLights"): colour, fog, skipping the transform and bones;
// every other feature operation does nothing. Its lit key is the state key.

#include "engine/graphics/shader/types/ShaderTypeMega.h"

namespace keld {

class ShaderTypeFlat : public ShaderTypeMega {
public:
    ShaderTypeFlat() : ShaderTypeMega(5) {}

    void rebuildKey(MaterialState& m) override;
    // Only vertex colours with vertex alpha, or a colour other than white.
    bool needsBlending(const MaterialState& m) const override;
    void onDiffuseTextureChanged(MaterialState&, KdTexture*) override {}
    void onMixMaskTextureChanged(MaterialState&, KdTexture*) override {}
    void onNormalTextureChanged(MaterialState&, KdTexture*) override {}
    void onSpecularTextureChanged(MaterialState&, KdTexture*) override {}
    void onReflectionTextureChanged(MaterialState&, KdTexture*) override {}
    void onGlossTextureChanged(MaterialState&, KdTexture*) override {}
    void onLightMapTextureChanged(MaterialState&, KdTexture*) override {}
    void updateCascadedShadowRendering(MaterialState&) override {}
    void updateLighting(MaterialState&) override {}
    void updateInstancedTransforms(MaterialState&) override {}
    void updateInstancedColors(MaterialState&) override {}
    void updateTexture(MaterialState&) override {}
    void updateAlphaBlending(MaterialState&) override {}
    void updateAlphaOnlyDiffuse(MaterialState&) override {}
    void updateDiffuseMixes(MaterialState&) override {}
    void updateNormalMapMixes(MaterialState&) override {}
    void updateNormalMap(MaterialState&) override {}
    void updateSpecularMap(MaterialState&) override {}
    void updateSpecular(MaterialState&) override {}
    void updateSpecularIntensity(MaterialState&) override {}
    void updateReflectionMap(MaterialState&) override {}
    void updateGlossMap(MaterialState&) override {}
    void updateGlossAdd(MaterialState&) override {}
    void updateGlossMultiply(MaterialState&) override {}
    void updateLightMap(MaterialState&) override {}
    // K 7 cleared; K 8 = a colour other than white or vertex colours.
    void updateVertexColorChannel(MaterialState& m) override;
    void updateShadowReceiving(MaterialState&) override {}
    void updateBlackAndWhite(MaterialState&) override {}
    void updateCubeMapOffsetY(MaterialState&) override {}
    void updateColorOverlay(MaterialState&) override {}
    void updateUniformNormal(MaterialState&) override {}
    void updateUvTiledMipmapInset(MaterialState&) override {}
    void clearLights(MaterialState&) override {}
    void applyLights(MaterialState& m) override;
};

}  // namespace keld
