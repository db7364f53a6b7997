#include "engine/graphics/frame/UniformSources.h"

#include <cstddef>

#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace keld {

namespace {

struct Entry {
    const char* name;
    UniformSource source;
};

constexpr UniformSource block(int id, uint32_t offset) { return {UniformSource::Block, int8_t(id), offset, 0}; }
#define KELD_VALUE(field) UniformSource{UniformSource::Value, -1, uint32_t(offsetof(UniformValues, field)), \
                                        uint32_t(sizeof(UniformValues::field))}
#define KELD_VALUE_AT(field, bytes) UniformSource{UniformSource::Value, -1, uint32_t(offsetof(UniformValues, field)), bytes}

const Entry kEntries[] = {
    {"transformMatrix", block(kBlockTransform, 0)},
    {"globalColor", {UniformSource::GlobalColor, -1, 0, 16}},
    {"fogColor", KELD_VALUE(fogColor)},
    {"fogParams", KELD_VALUE(fogParams)},
    {"globalAmbient", block(kBlockGlobal, 96)},
    {"lightMapModifier", KELD_VALUE(lightMapModifier)},
    {"cameraProjectionAndTransformMatrix", block(kBlockGlobal, 0)},
    {"cameraWorldPosition", block(kBlockGlobal, 64)},
    {"cameraDepthProjParams", block(kBlockGlobal, 80)},
    {"cameraDirection", KELD_VALUE(cameraDirection)},
    {"depthNonPerspectiveClipSpaceToNormalizedLinearParams", block(kBlockGlobal, 112)},
    {"depthNormalizedLinearToActualParams", block(kBlockGlobal, 120)},
    {"localToWorldNormalMatrix", block(kBlockTransform, 64)},
    {"specularIntensity", KELD_VALUE(specularIntensity)},
    {"glossiness", KELD_VALUE(glossiness)},
    {"glossinessUniform", KELD_VALUE(glossiness)},
    {"glossAdd", block(kBlockGlobal, 140)},
    {"glossMultiply", block(kBlockGlobal, 144)},
    {"positionInterpolation", KELD_VALUE(positionInterpolation)},
    {"mix1Tiling", KELD_VALUE_AT(mixTilings[0], 16)},
    {"mix2Tiling", KELD_VALUE_AT(mixTilings[1], 16)},
    {"mix3Tiling", KELD_VALUE_AT(mixTilings[2], 16)},
    {"mix4Tiling", KELD_VALUE_AT(mixTilings[3], 16)},
    {"mix5Tiling", KELD_VALUE_AT(mixTilings[4], 16)},
    {"time", block(kBlockGlobal, 136)},
    {"ssaoMatrix", block(kBlockSsaoParams, 0)},
    {"ssaoFadeOut", block(kBlockSsaoParams, 64)},
    {"ssaoRadius", block(kBlockSsaoParams, 80)},
    {"ssaoIntensity", block(kBlockSsaoParams, 84)},
    {"ssaoScale", block(kBlockSsaoParams, 88)},
    {"ssaoBias", block(kBlockSsaoParams, 92)},
    {"shadowMapSingleMatrix", block(kBlockLight, 0)},
    {"shadowMapProjection1Vectors", block(kBlockLight, 64)},
    {"shadowMapProjection2Vectors", block(kBlockLight, 128)},
    {"pixelLightColors", KELD_VALUE(pixelLightColors)},
    {"pixelLightParams", KELD_VALUE(pixelLightParams)},
    {"textureCubeMapOffsetY", KELD_VALUE(textureCubeMapOffsetY)},
    {"pixelDims", block(kBlockBlurParams, 120)},
    {"halfPixelDims", KELD_VALUE(halfPixelDims)},
    {"blurWeights1", block(kBlockBlurParams, 0)},
    {"blurWeights2", block(kBlockBlurParams, 16)},
    {"blurWeights3", block(kBlockBlurParams, 32)},
    {"blurOffsets1", block(kBlockBlurParams, 48)},
    {"blurOffsets2", block(kBlockBlurParams, 64)},
    {"blurOffsets3", block(kBlockBlurParams, 80)},
    {"bloomStrength", block(kBlockBlurParams, 128)},
    {"dofFocus", block(kBlockBlurParams, 112)},
    {"colorOverlay", KELD_VALUE(colorOverlay)},
    {"uniformLocalNormal", KELD_VALUE(uniformLocalNormal)},
    {"uniformWorldNormal", KELD_VALUE(uniformWorldNormal)},
    {"bones", block(kBlockBones, 0)},
    {"dirToLight", block(kBlockLight, 192)},
    {"lightColor", block(kBlockLight, 208)},
    {"lightStrength", block(kBlockLight, 224)},
    {"lightSpotParams", block(kBlockLight, 240)},
    {"lightFadeParams", block(kBlockLight, 256)},
    {"shadowMapBias", block(kBlockLight, 264)},
    {"lightFalloffExponent", block(kBlockLight, 268)},
};

#undef KELD_VALUE
#undef KELD_VALUE_AT

struct Table {
    UniformSource byId[kUniformCount];
    Table() {
        for (const Entry& e : kEntries) byId[uniformIndex(e.name)] = e.source;
        // custom_uni_S_Cf (ids 92-111, slot-major) read from their
        // component group.
        for (int slot = 0; slot < 5; ++slot) {
            const uint32_t offsets[4] = {uint32_t(offsetof(UniformValues, custom1) + slot * 4),
                                         uint32_t(offsetof(UniformValues, custom2) + slot * 8),
                                         uint32_t(offsetof(UniformValues, custom3) + slot * 12),
                                         uint32_t(offsetof(UniformValues, custom4) + slot * 16)};
            for (int c = 0; c < 4; ++c) {
                byId[92 + slot * 4 + c] = {UniformSource::Value, -1, offsets[c], uint32_t(4 * (c + 1))};
            }
        }
    }
};

}  // namespace

UniformSource uniformSource(int uniformId) {
    static const Table table;
    if (uniformId < 0 || uniformId >= kUniformCount) return {};
    return table.byId[uniformId];
}

}  // namespace keld
