#pragma once
// The shader caches: built-in shaders by index (0-7), named shaders by name,
// and inside every base shader its permutations by state key. Everything is
// made through the graphics factory on first use and used on the render
// thread.

#include <cstdint>
#include <string_view>

#include "engine/graphics/shader/keys/ShaderStateKey.h"

namespace keld {

class KdShader;
class KdShaderPipeline;

inline constexpr int kBuiltinShaderCount = 8;
// Key bits the renderer's own draws set.
inline constexpr uint64_t kKeySkipTransform = uint64_t(1) << 51;  // SKIP_TRANSFORM_ENABLED

// "FL_PBR", "DL_FirstPass", "DL_NoLight", "ShadowMap", "Ssao",
// "PerPixelMultipleLights", "Blur", "DL_Lighting"; "" for any other index.
const char* builtinShaderName(int index);
// 0-4 and 6 for their names; -1 for every other name, "PerPixelMultipleLights"
// and "DL_Lighting" included.
int shaderIndexForName(std::string_view name);

// The cached built-in shader of an index, made on first use with the key of
// family `index`; null for an index outside 0-7 or without a factory.
KdShader* getBuiltinShader(int index);
// The cached shader of a name, made on first use with the all-zero key.
KdShader* getShaderByName(std::string_view name);
// The permutation of a base shader for a key: the shader itself for a
// permutation or a key with nothing but the family; otherwise the cached
// permutation, made on first use.
KdShader* getShaderPermutation(KdShader* shader, const ShaderStateKey& key);
KdShader* getBuiltinShaderPermutation(int index, const ShaderStateKey& key);
KdShader* getShaderPermutationByName(std::string_view name, const ShaderStateKey& key);
// The permutation's pipeline of a variant, building the program first when
// it is not linked; null when it cannot be built.
KdShaderPipeline* getBuiltinShaderPipeline(int index, const ShaderStateKey& key, uint32_t variant);
KdShaderPipeline* getShaderPipelineByName(std::string_view name, const ShaderStateKey& key, uint32_t variant);

// Called by every shader: a new base shader with nothing but a family in its
// key and the built-in name of that family takes its place in the built-in
// table when the place is free; a dying shader leaves both caches.
void enterBuiltinShader(KdShader* shader);
void forgetShader(KdShader* shader);

}  // namespace keld
