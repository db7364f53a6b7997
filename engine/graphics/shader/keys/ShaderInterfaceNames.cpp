#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace keld {

namespace {

const char* const kAttributeNames[kVertexAttributeCount] = {
    "position",       "positionNext",       "normal",          "color",
    "textureCoordDiffuse", "textureCoordLightMap", "binormal",  "tangent",
    "custom_att_1",   "custom_att_2",       "custom_att_3",    "custom_att_4",
    "textureCoordMixMask", "textureCoordCubeMap", "positionWorld", "textureCoordMod",
    "boneWeights",    "boneIndices",        "instanceTransform", "instanceColor",
    "instanceKeyframeLerp",
};

const char* const kBlockNames[kUniformBlockCount] = {
    "Global", "Transform", "Material", "Bones", "Light", "Object", "SsaoParams", "BlurParams", "KeyframeLerp",
};

const char* const kUniformNames[kUniformCount] = {
    "transformMatrix", "modelViewMatrix", "globalColor", "pointSize", "textureDiffuse", "textureLightMap",
    "fogColor", "fogParams", "lightColors", "vLightShadowColor", "lightParams", "animationBlend",
    "textureNormalMap", "textureSpecularMap", "textureGlossMap", "globalAmbient", "lightMapModifier",
    "cameraProjectionAndTransformMatrix", "cameraLocalPosition", "cameraWorldPosition", "cameraDepthProjParams",
    "cameraDirection", "depthNonPerspectiveClipSpaceToNormalizedLinearParams", "depthNormalizedLinearToActualParams",
    "diffuseModifier", "localToWorldNormalMatrix", "specularIntensity", "glossiness", "glossinessUniform",
    "glossAdd", "glossMultiply", "positionInterpolation", "textureShadowMap", "textureDepthMap",
    "textureReflectionMap", "textureMix2", "textureMix3", "textureMix4", "textureMix5", "textureMixMask",
    "textureNormalMapMix2", "textureNormalMapMix3", "textureNormalMapMix4", "textureNormalMapMix5",
    "textureDiffuseEtcAlpha", "textureShadow", "mix1Tiling", "mix2Tiling", "mix3Tiling", "mix4Tiling",
    "mix5Tiling", "localToWorldReflectionNormalMatrix", "localToWorldReflectionCubeNormalMatrix", "time",
    "ssaoMatrix", "ssaoRadius", "ssaoIntensity", "ssaoScale", "ssaoBias", "ssaoFadeOut",
    "shadowMapCascadedMatrices", "shadowMapSingleMatrix", "shadowMapSingleFromWorldMatrix",
    "shadowMapProjection1Vectors", "shadowMapProjection2Vectors", "shadowMapCascadeDepths", "pixelLightColors",
    "pixelLightParams", "windowToNormalized", "textureCubeMapOffsetY", "pixelDims", "halfPixelDims",
    "blurWeights1", "blurWeights2", "blurWeights3", "blurOffsets1", "blurOffsets2", "blurOffsets3",
    "bloomStrength", "dofFocus", "colorOverlay", "uniformLocalNormal", "uniformWorldNormal", "bones",
    "texturePositionKeyframeData", "dirToLight", "lightColor", "lightStrength", "lightFadeParams",
    "lightSpotParams", "lightFalloffExponent", "shadowMapBias",
    "custom_uni_1_1f", "custom_uni_1_2f", "custom_uni_1_3f", "custom_uni_1_4f",
    "custom_uni_2_1f", "custom_uni_2_2f", "custom_uni_2_3f", "custom_uni_2_4f",
    "custom_uni_3_1f", "custom_uni_3_2f", "custom_uni_3_3f", "custom_uni_3_4f",
    "custom_uni_4_1f", "custom_uni_4_2f", "custom_uni_4_3f", "custom_uni_4_4f",
    "custom_uni_5_1f", "custom_uni_5_2f", "custom_uni_5_3f", "custom_uni_5_4f",
};

// Reflection hands names up to 255 characters; the look-up keeps names below
// 128 characters, so anything longer matches nothing rather than being cut.
constexpr size_t kMaxNameLength = 127;

// The name up to the first "[" (an array element's suffix), or empty when
// too long to be one of ours.
std::string_view bareName(std::string_view name) {
    const size_t bracket = name.find('[');
    if (bracket != std::string_view::npos) name = name.substr(0, bracket);
    return name.size() > kMaxNameLength ? std::string_view() : name;
}

template <size_t N>
int findName(const char* const (&table)[N], std::string_view name) {
    const std::string_view bare = bareName(name);
    if (bare.empty()) return int(N);
    for (size_t i = 0; i < N; ++i)
        if (bare == table[i]) return int(i);
    return int(N);
}

}  // namespace

uint32_t vertexAttributeIndex(std::string_view name) {
    const int index = findName(kAttributeNames, name);
    return index == kVertexAttributeCount ? 0xFFFFFFFFu : uint32_t(index);
}

int uniformIndex(std::string_view name) { return findName(kUniformNames, name); }

int uniformBlockIndex(std::string_view name) { return findName(kBlockNames, name); }

const char* vertexAttributeName(int index) {
    return index >= 0 && index < kVertexAttributeCount ? kAttributeNames[index] : "";
}

const char* uniformName(int index) { return index >= 0 && index < kUniformCount ? kUniformNames[index] : ""; }

const char* uniformBlockName(int index) {
    return index >= 0 && index < kUniformBlockCount ? kBlockNames[index] : "";
}

}  // namespace keld
