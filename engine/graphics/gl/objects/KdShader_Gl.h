#pragma once
// The GL shader program. So far it holds the program object and the binding
// point of each of its uniform blocks, which the uniform buffers set when
// they bind; building, reflection and the warm-up draw come with the GLSL
// program code (until then build leaves the program unlinked).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/KdShader.h"

namespace keld {

class KdShader_Gl : public KdShader {
public:
    KdShader_Gl(const std::string& name, const ShaderStateKey& key) : KdShader(name, key) {}
    // Deletes the program.
    ~KdShader_Gl() override;

    void warmUp() override {}
    void build(int flag) override {}
    // The base's release, then the block bindings and the program.
    void releaseGpuObjects() override;

    // Sets the program's binding point of a uniform block index when it
    // differs from the one set last; an index past blockBindings does
    // nothing.
    void setUniformBlockBinding(GLuint blockIndex, int32_t binding);

    // The GL program object; 0 when none.
    GLuint program = 0;
    // Per program uniform block index, the binding point set last (-1: none
    // yet, so the first set always reaches GL).
    std::vector<int32_t> blockBindings;
    // The ES 2 block emulation logged a linker it had to skip.
    bool blockEmulationWarned = false;

private:
    void deleteProgram();
};

}  // namespace keld
