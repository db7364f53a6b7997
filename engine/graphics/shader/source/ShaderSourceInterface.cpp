#include "engine/graphics/shader/source/ShaderSourceInterface.h"

#include <algorithm>

#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace keld {

namespace {

constexpr int kMaxTextureUnits = 16;

template <typename T>
bool contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool hasUniformId(const std::vector<std::pair<int, int>>& list, int id) {
    return std::any_of(list.begin(), list.end(), [id](const auto& entry) { return entry.first == id; });
}

}  // namespace

int textureSlotForUniform(int uniformId) {
    switch (uniformId) {
        case 4: return 0;    // textureDiffuse
        case 5: return 1;    // textureLightMap
        case 12: return 2;   // textureNormalMap
        case 13: return 3;   // textureSpecularMap
        case 32: return 4;   // textureShadowMap
        case 33: return 5;   // textureDepthMap
        case 34: return 6;   // textureReflectionMap
        case 35: case 36: case 37: case 38: return uniformId - 28;  // textureMix2-5: 7-10
        case 39: return 11;  // textureMixMask
        case 44: return 12;  // textureDiffuseEtcAlpha
        case 45: return 13;  // textureShadow
        case 14: return 14;  // textureGlossMap
        case 40: case 41: case 42: case 43: return uniformId - 25;  // textureNormalMapMix2-5: 15-18
        case 84: return 19;  // texturePositionKeyframeData
        default: return -1;
    }
}

int uniformTypeCodeForType(std::string_view type) {
    if (type == "float") return 0;
    if (type == "float2") return 2;
    if (type == "float3") return 3;
    if (type == "float4") return 4;
    if (type == "float3x3") return 7;
    if (type == "float4x4") return 8;
    return 11;
}

ShaderSourceInterface shaderSourceInterface(const ShaderParseResults& parsed) {
    ShaderSourceInterface out;
    if (const ShaderStruct* vertexIn = parsed.findStruct("VertexIn")) {
        for (const ShaderField& member : vertexIn->members) {
            const uint32_t slot = vertexAttributeIndex(member.name);
            if (slot < uint32_t(kVertexAttributeCount) && !contains(out.attributes, int(slot)))
                out.attributes.push_back(int(slot));
        }
    }
    for (const char* entry : {"vertexFunction", "fragmentFunction"}) {
        const ShaderFunction* function = parsed.findFunction(entry);
        if (!function) continue;
        for (const ShaderField& parameter : function->parameters) {
            if (parameter.colorIndex != -1) continue;  // reads an attachment
            if (parameter.blockKind < kUniformBlockCount) {
                if (!contains(out.blocks, int(parameter.blockKind))) out.blocks.push_back(parameter.blockKind);
                continue;
            }
            const int id = uniformIndex(parameter.name);
            if (id >= kUniformCount) continue;
            const int slot = textureSlotForUniform(id);
            if (slot >= 0) {
                const bool known = std::any_of(out.samplers.begin(), out.samplers.end(),
                                               [slot](const auto& s) { return s.first == slot; });
                if (!known && int(out.samplers.size()) < kMaxTextureUnits)
                    out.samplers.push_back({slot, int(out.samplers.size())});
            } else if (!hasUniformId(out.uniforms, id)) {
                out.uniforms.push_back({id, uniformTypeCodeForType(parameter.type)});
            }
        }
    }
    return out;
}

}  // namespace keld
