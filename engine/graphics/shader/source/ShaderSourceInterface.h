#pragma once
// A program's interface as the parsed source declares it, for back ends
// that have no compiler to reflect (the recording back end): the "VertexIn"
// members that name vertex attributes, and the parameters of the two entry
// functions that are uniform blocks, textures or loose uniforms with
// built-in names. Each block, uniform and texture slot appears once even
// when both stages declare it.

#include <string_view>
#include <utility>
#include <vector>

#include "engine/graphics/shader/source/ShaderParseResults.h"

namespace keld {

struct ShaderSourceInterface {
    // Attribute slots in member order (members with other names left out).
    std::vector<int> attributes;
    // Block ids in the order the parameters declare them.
    std::vector<int> blocks;
    // {uniform id, type code} of the loose uniforms.
    std::vector<std::pair<int, int>> uniforms;
    // {texture slot, unit}: units in parameter order from 0; at most 16.
    std::vector<std::pair<int, int>> samplers;
};

ShaderSourceInterface shaderSourceInterface(const ShaderParseResults& parsed);

// The texture slot a texture uniform id binds (4 textureDiffuse -> 0 ...
// 84 texturePositionKeyframeData -> 19); -1 for every other id.
int textureSlotForUniform(int uniformId);

// The uniform type code of a loose uniform's type: "float" 0, "float2" 2,
// "float3" 3, "float4" 4, "float3x3" 7, "float4x4" 8, any other 11.
int uniformTypeCodeForType(std::string_view type);

}  // namespace keld
