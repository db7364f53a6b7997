#pragma once
// The Metal uniform linker: its value travels as encoder bytes at the
// linker's binding index, to the vertex function (vertex-stage flag) or the
// fragment function (unless colour writes are off: the depth-only variant
// may have no fragment function). vec3 and mat3 values are packed to
// Metal's 16-byte columns through a 576-byte scratch; a linker whose bytes
// would not fit it (or Metal's 4096 inline bytes) sends nothing, logged once.

#include <cstddef>
#include <cstdint>

#include "engine/graphics/objects/KdShaderUniformLinker.h"

namespace keld {

class KdShaderUniformLinker_Mtl : public KdShaderUniformLinker {
public:
    static constexpr size_t kScratchBytes = 576;

    // Element count 1, binding index 0, no uniform (112), no block source,
    // type 11 and the vertex stage: the shader sets what it needs.
    KdShaderUniformLinker_Mtl() {
        typeCode = 11;
        vertexStage = 1;
    }
    void setValue(const void* value, bool colorWritesOff, bool flag) override;

    // The bytes a value of this linker takes in Metal's layout.
    size_t packedBytes() const;

private:
    bool oversizeLogged_ = false;
};

}  // namespace keld
