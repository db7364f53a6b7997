#pragma once
// The headless Mesa context the GL benchmarks run on, and a shader stage
// compiled through the GL table.

#include <cstdlib>

#include "engine/graphics/gl/GlFunctions.h"
#include "platform/linux/HeadlessEglContext.h"

namespace keld::bench {

// Current, with gl() loaded from it; false without one.
inline bool mesaContext() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    linux_platform::HeadlessEglContext* context = linux_platform::HeadlessEglContext::get();
    if (!context || !context->makeCurrent()) return false;
    context->loadFunctions();
    return true;
}

inline GLuint compileStage(GLenum stage, const char* source) {
    const GLuint shader = gl().glCreateShader(stage);
    gl().glShaderSource(shader, 1, &source, nullptr);
    gl().glCompileShader(shader);
    return shader;
}

}  // namespace keld::bench
