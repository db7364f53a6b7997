#pragma once
// The built-in shader-type table: the shader type of each built-in shader
// index (0 mega, 1 deferred lighting, 2-4 mega, 5 flat, 6-7 mega). Made on
// INITIALIZE_STATICS (global event 3) and torn down on RELEASE_SHADERS (10),
// which also deletes every shader still alive; both listeners are registered
// once at static initialisation. Render thread only.

#include "engine/graphics/objects/ShaderLibrary.h"

namespace keld {

class ShaderStateController;

// Null before createShaderTypes and after releaseShaderTypes.
extern ShaderStateController* shaderTypeTable[kBuiltinShaderCount];

// The table's entry of an index; null outside 0-7 or before the table exists.
ShaderStateController* shaderTypeForIndex(int index);

// One instance of each of the three types, entered in the table; nothing
// when they exist already.
void createShaderTypes();
// Deletes the three instances, empties the table, then deletes every shader
// still alive.
void releaseShaderTypes();

}  // namespace keld
