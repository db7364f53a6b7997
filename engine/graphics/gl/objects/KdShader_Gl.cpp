#include "engine/graphics/gl/objects/KdShader_Gl.h"

namespace keld {

KdShader_Gl::~KdShader_Gl() { deleteProgram(); }

void KdShader_Gl::releaseGpuObjects() {
    KdShader::releaseGpuObjects();
    blockBindings.clear();
    deleteProgram();
}

void KdShader_Gl::deleteProgram() {
    if (program == 0) return;
    gl().glDeleteProgram(program);
    program = 0;
}

void KdShader_Gl::setUniformBlockBinding(GLuint blockIndex, int32_t binding) {
    if (blockIndex >= blockBindings.size() || blockBindings[blockIndex] == binding) return;
    blockBindings[blockIndex] = binding;
    gl().glUniformBlockBinding(program, blockIndex, GLuint(binding));
}

}  // namespace keld
