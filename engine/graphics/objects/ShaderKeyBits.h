#pragma once
// Named bits of the general state-key layout (families 0-5) that the shader
// types, material states and queues set: kKey* are word 0 bits, kExt* word 1
// bits. The define each bit gives is in ShaderDefines.cpp.

#include <cstdint>

#include "engine/graphics/shader/keys/ShaderStateKey.h"
#include "engine/graphics/objects/ShaderLibrary.h"

namespace keld {

constexpr uint64_t keyBit(int n) { return uint64_t(1) << n; }
// Bits first..last inclusive.
constexpr uint64_t keyBits(int first, int last) { return ((uint64_t(2) << (last - first)) - 1) << first; }

// --- Word 0 --------------------------------------------------------------
inline constexpr uint64_t kKeyLightCount = keyBits(0, 3);  // NUM_LIGHTS
inline constexpr int kKeyLightCountShift = 0;
inline constexpr uint64_t kKeyFog = keyBit(4);
inline constexpr uint64_t kKeyLighting = keyBit(5);
inline constexpr uint64_t kKeyTexture = keyBit(6);
inline constexpr uint64_t kKeyGlobalColor = keyBit(7);
inline constexpr uint64_t kKeyVaryingColor = keyBit(8);
inline constexpr uint64_t kKeyLightMap = keyBit(9);
inline constexpr uint64_t kKeyNormalMap = keyBit(10);
inline constexpr uint64_t kKeySpecularMap = keyBit(11);
inline constexpr uint64_t kKeyCustomState1 = keyBit(12);  // 2-4 follow at 13-15
inline constexpr uint64_t kKeyGlossAdd = keyBit(16);
inline constexpr uint64_t kKeyGlossMultiply = keyBit(18);
inline constexpr uint64_t kKeySpecularIntensity = keyBit(23);
inline constexpr uint64_t kKeyReverseDiffuse = keyBit(24);
inline constexpr uint64_t kKeyPositionInterpolate = keyBit(25);
inline constexpr uint64_t kKeyDiffuseMixes = keyBits(26, 27);  // NUM_DIFFUSE_MIXES
inline constexpr int kKeyDiffuseMixesShift = 26;
inline constexpr uint64_t kKeyMixVaryingTiling = keyBit(28);
inline constexpr uint64_t kKeyReflectionMap = keyBit(29);
inline constexpr uint64_t kKeyGlossMap = keyBit(30);
inline constexpr uint64_t kKeySpecularMapAsAlpha = keyBit(31);
inline constexpr uint64_t kKeyReflectionCube = keyBit(32);
inline constexpr uint64_t kKeySpecularity = keyBit(33);
inline constexpr uint64_t kKeyShadowMap = keyBit(34);
inline constexpr uint64_t kKeyShadowCascade = keyBits(36, 38);  // ONE_SHADOW_CASCADE_ENABLED
inline constexpr int kKeyShadowCascadeShift = 36;
inline constexpr uint64_t kKeyShadowSampler = keyBit(39);
inline constexpr uint64_t kKeyShadowBlur = keyBit(40);
inline constexpr uint64_t kKeyBlackAndWhite = keyBit(41);
inline constexpr uint64_t kKeyEtcAlpha = keyBit(42);
inline constexpr uint64_t kKeyPixelLight = keyBit(43);
inline constexpr uint64_t kKeyVertexLightReverseDiffuse = keyBit(44);
inline constexpr uint64_t kKeyShadowVolumetric = keyBit(45);
inline constexpr uint64_t kKeyShadowVolumetricLight = keyBit(46);
inline constexpr uint64_t kKeyDirectionalFieldLights = keyBit(48);
inline constexpr uint64_t kKeyCubeMap = keyBit(49);
inline constexpr uint64_t kKeyCubeMapOffsetY = keyBit(50);
// kKeySkipTransform (bit 51) is in ShaderLibrary.h.
inline constexpr uint64_t kKeyDiscreteAlpha = keyBit(52);
inline constexpr uint64_t kKeyColorOverlay = keyBit(55);
inline constexpr uint64_t kKeyDiffuseAlphaOnly = keyBit(56);
inline constexpr uint64_t kKeyGlossMapSeparate = keyBit(57);
inline constexpr uint64_t kKeyUniformNormal = keyBit(58);
inline constexpr uint64_t kKeyFamily = ~ShaderStateKey::kFeatureMask;

// --- Word 1 --------------------------------------------------------------
inline constexpr uint64_t kExtReflectionLod = keyBit(5);
inline constexpr uint64_t kExtNormalMapMixes = keyBits(6, 7);  // NUM_NORMAL_MAP_MIXES
inline constexpr int kExtNormalMapMixesShift = 6;
inline constexpr uint64_t kExtSpotLights = keyBit(8);
inline constexpr uint64_t kExtPixelSpotLight = keyBit(9);
inline constexpr uint64_t kExtPixelLightDirField = keyBit(10);
inline constexpr uint64_t kExtUvTiledMipmapInset = keyBit(11);
inline constexpr uint64_t kExtLocalToWorld = keyBit(12);
inline constexpr uint64_t kExtBones = keyBit(13);
inline constexpr uint64_t kExtDeferredGBuffer = keyBit(16);
inline constexpr uint64_t kExtCascadedShadowMap = keyBit(17);
inline constexpr uint64_t kExtInstancedTransforms = keyBit(18);
inline constexpr uint64_t kExtInstancedColors = keyBit(19);
inline constexpr uint64_t kExtInstancedKeyframeLerp = keyBit(20);
inline constexpr uint64_t kExtPackedVertexTextures = keyBit(21);

// --- Family 7 (deferred lights), word 0 --------------------------------------
// The light reads the G-buffer through framebuffer fetch.
inline constexpr uint64_t kDeferredLightFetch = keyBit(8);
// The light reads the shadow map through a comparison sampler.
inline constexpr uint64_t kDeferredLightShadowSampler = keyBit(10);

// The key bits that only make sense with lighting; a material with lighting
// off never carries them. A constant, so it holds from the first material on.
inline constexpr ShaderStateKey lightingMask{
    kKeyLightCount | kKeyLighting | kKeyNormalMap | kKeySpecularMap | keyBit(17) | keyBits(19, 20) |
        keyBits(22, 24) | kKeyReflectionMap | kKeyGlossMap | keyBits(32, 40) | keyBits(43, 46) |
        kKeyDirectionalFieldLights | kKeyGlossMapSeparate | kKeyUniformNormal,
    kExtReflectionLod | kExtSpotLights | kExtPixelSpotLight | kExtPixelLightDirField};

}  // namespace keld
