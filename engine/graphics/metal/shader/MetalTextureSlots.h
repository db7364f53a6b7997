#pragma once
// The shader texture uniforms the Metal back end binds: each name's texture
// slot. The source writer numbers a function's texture parameters by it and
// the shader's registration maps the same parameters to slots, so the two
// agree on every binding index.

#include <string_view>

namespace keld {

inline constexpr int kMetalTextureUniformCount = 20;
// The keyframe texture of the vertex stage always sits at index 15.
inline constexpr int kMetalKeyframeTextureIndex = 15;

// The texture slot 0-19 of a texture uniform name (the text up to any "["),
// or -1 for any other name.
int metalTextureSlot(std::string_view name);

}  // namespace keld
