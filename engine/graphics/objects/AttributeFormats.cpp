#include "engine/graphics/objects/AttributeFormats.h"

namespace keld {

namespace {

constexpr AttributeFormat kFormats[] = {
    {"position", 3, 12, 0, 0x01FF, 31, 22},
    {"positionNext", 3, 0, 0, 0xFF00, 31, 22},
    {"normal", 3, 4, 1, 0xFFFF, 112, -1},
    {"color", 4, 4, 4, 0xFFFF, 112, -1},
    {"textureCoordDiffuse", 2, 8, 5, 0xFFFF, 112, -1},
    {"textureCoordLightMap", 2, 8, 6, 0xFFFF, 112, -1},
    {"binormal", 3, 4, 3, 0xFFFF, 112, -1},
    {"tangent", 3, 4, 2, 0xFFFF, 112, -1},
    {"custom_att_1", 4, 0, 7, 0xFFFF, 112, -1},
    {"custom_att_2", 4, 0, 8, 0xFFFF, 112, -1},
    {"custom_att_3", 4, 0, 9, 0xFFFF, 112, -1},
    {"custom_att_4", 4, 0, 10, 0xFFFF, 112, -1},
    {"textureCoordMixMask", 2, 8, 11, 0xFFFF, 112, -1},
    {"textureCoordCubeMap", 3, 12, 12, 0xFFFF, 112, -1},
    {"positionWorld", 3, 12, 13, 0xFFFF, 112, -1},
    {"textureCoordMod", 2, 4, 14, 0xFFFF, 112, -1},
    {"boneWeights", 4, 8, 15, 0xFFFF, 112, -1},
    {"boneIndices", 4, 4, 16, 0xFFFF, 112, -1},
    {"instanceTransform", 16, 64, 17, 0xFFFF, 112, -1},
    {"instanceColor", 4, 4, 18, 0xFFFF, 112, -1},
    {"instanceKeyframeLerp", 3, 12, 19, 0xFFFF, 112, -1},
};
constexpr int kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);

}  // namespace

const AttributeFormat* attributeFormat(int attributeIndex) {
    return attributeIndex >= 0 && attributeIndex < kFormatCount ? &kFormats[attributeIndex] : nullptr;
}

uint32_t attributeByteSize(int attributeIndex) {
    const AttributeFormat* f = attributeFormat(attributeIndex);
    return f ? f->bytes : 0;
}

uint32_t componentSize(uint8_t componentType) {
    switch (componentType) {
        case kComponentByte:
        case kComponentUnsignedByte: return 1;
        case kComponentShort:
        case kComponentUnsignedShort: return 2;
        default: return 4;
    }
}

PipelineFormat pipelineFormatForSource(int sourceIndex, uint32_t variant) {
    switch (sourceIndex) {
        case 0:
            return {uint8_t((variant & 1) ? kComponentFloat : kComponentShort), uint8_t((variant & 0x20) ? 4 : 3),
                    false};
        case 1:
        case 2:
        case 3: return {kComponentByte, 3, true};
        case 4: return {kComponentUnsignedByte, 4, true};
        case 5:
        case 6:
        case 11: return {kComponentFloat, 2, false};
        case 7: return {kComponentFloat, 1, false};
        case 12:
        case 13: return {kComponentFloat, 3, false};
        case 14: return {kComponentShort, 2, true};
        case 15: return {kComponentUnsignedShort, 4, true};
        case 16: return {kComponentUnsignedByte, 4, false};
        case 17: return {kComponentFloat, 16, false};
        case 18: return {kComponentUnsignedByte, 4, true};
        case 19: return {kComponentUnsignedInt, 3, false};
        default: return {kComponentFloat, 0, false};
    }
}

}  // namespace keld
