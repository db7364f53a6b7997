#pragma once
// The Metal uniform linker: its value travels as encoder bytes at the
// linker's binding index, to the vertex or the fragment function; the
// packing and the encoder come with the command side.

#include "engine/graphics/objects/KdShaderUniformLinker.h"

namespace keld {

class KdShaderUniformLinker_Mtl : public KdShaderUniformLinker {
public:
    // Element count 1, binding index 0, no uniform (112), no block source,
    // type 11 and the vertex stage: the shader sets what it needs.
    KdShaderUniformLinker_Mtl() {
        typeCode = 11;
        vertexStage = 1;
    }
    void setValue(const void* value, bool colorWritesOff, bool flag) override {}
};

}  // namespace keld
