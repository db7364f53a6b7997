#pragma once
// The fixed names of the shaders' vertex attributes, uniforms and uniform
// blocks, and their indices. The names and indices are a GPU-visible format:
// back ends turn reflected names into these indices and the renderer binds
// data by index.

#include <cstdint>
#include <string_view>

namespace keld {

inline constexpr int kVertexAttributeCount = 21;
inline constexpr int kUniformCount = 112;
inline constexpr int kUniformBlockCount = 9;

// Uniform block ids and their sizes in bytes before rounding up to the
// driver's uniform offset alignment.
enum UniformBlockId : int {
    kBlockGlobal = 0,
    kBlockTransform = 1,
    kBlockMaterial = 2,
    kBlockBones = 3,
    kBlockLight = 4,
    kBlockObject = 5,
    kBlockSsaoParams = 6,
    kBlockBlurParams = 7,
    kBlockKeyframeLerp = 8,
};
inline constexpr int kUniformBlockSizes[kUniformBlockCount] = {148, 112, 84, 4352, 272, 252, 96, 132, 12};

// Vertex attribute slots.
enum VertexAttributeSlot : int {
    kAttribPosition = 0,
    kAttribPositionNext = 1,
    kAttribNormal = 2,
    kAttribColor = 3,
    kAttribTextureCoordDiffuse = 4,
    kAttribTextureCoordLightMap = 5,
    kAttribBinormal = 6,
    kAttribTangent = 7,
    kAttribCustom1 = 8,
    kAttribCustom2 = 9,
    kAttribCustom3 = 10,
    kAttribCustom4 = 11,
    kAttribTextureCoordMixMask = 12,
    kAttribTextureCoordCubeMap = 13,
    kAttribPositionWorld = 14,
    kAttribTextureCoordMod = 15,
    kAttribBoneWeights = 16,
    kAttribBoneIndices = 17,
    kAttribInstanceTransform = 18,
    kAttribInstanceColor = 19,
    kAttribInstanceKeyframeLerp = 20,
};

// Index 0-20, or all ones for any other name.
uint32_t vertexAttributeIndex(std::string_view name);
// Index 0-111, or 112 for any other name.
int uniformIndex(std::string_view name);
// Index 0-8, or 9 for any other name.
int uniformBlockIndex(std::string_view name);

const char* vertexAttributeName(int index);
const char* uniformName(int index);
const char* uniformBlockName(int index);

}  // namespace keld
