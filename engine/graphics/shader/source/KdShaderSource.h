#pragma once
// The source of a shader permutation: the common header every permutation
// starts with. It is defined with KdShader's source methods (prepareSource,
// parseSource, appendSourcePieces, filterBodyToken) in
// objects/KdShaderSource.cpp, as it reads the driver's facts.

#include <string>

namespace keld {

// The engine's own defines before the key's: the interface (METAL or
// OPENGL), the alpha texture component (a under Metal and on OpenGL ES
// without red/green textures, else r), multiple viewports when the driver
// has them, and MAX_NUMBER_OF_BONES. Its last line has no line feed; it is
// a chunk of its own, so the next chunk starts a line all the same.
std::string shaderCommonHeader();

}  // namespace keld
