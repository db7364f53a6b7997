#include "engine/graphics/metal/shader/MetalTextureSlots.h"

namespace keld {

namespace {

struct SlotName {
    std::string_view name;
    int slot;
};

constexpr SlotName kSlots[kMetalTextureUniformCount] = {
    {"textureDiffuse", 0},        {"textureLightMap", 1},        {"textureNormalMap", 2},
    {"textureSpecularMap", 3},    {"textureGlossMap", 14},       {"textureShadowMap", 4},
    {"textureDepthMap", 5},       {"textureReflectionMap", 6},   {"textureMix2", 7},
    {"textureMix3", 8},           {"textureMix4", 9},            {"textureMix5", 10},
    {"textureMixMask", 11},       {"textureNormalMapMix2", 15},  {"textureNormalMapMix3", 16},
    {"textureNormalMapMix4", 17}, {"textureNormalMapMix5", 18},  {"textureDiffuseEtcAlpha", 12},
    {"textureShadow", 13},        {"texturePositionKeyframeData", 19},
};

}  // namespace

int metalTextureSlot(std::string_view name) {
    name = name.substr(0, name.find('['));
    for (const SlotName& s : kSlots) {
        if (s.name == name) return s.slot;
    }
    return -1;
}

}  // namespace keld
