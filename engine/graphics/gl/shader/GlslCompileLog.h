#pragma once
// What a failed GLSL compile writes to the log: the numbered source between
// two rules, then the compiler's log as an error line.

#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/gl/GlFunctions.h"

namespace keld {

// The lines of the source strings numbered from 1 across all of them, each
// "/*n*/ text": a line ends at a line feed or a carriage return, and a
// carriage return followed by a line feed ends one line.
std::vector<std::string> numberedSourceLines(const char* const* sources, const GLint* lengths, int count);

// Logs a failed compile when the shader's info log holds more than its
// terminating zero. `extra` is written after the sources (empty here).
void gl_logShaderFunctionCompileError(const char* shaderName, bool isVertex, GLuint glShader,
                                      const char* const* sources, const GLint* lengths,
                                      const std::vector<std::string>& extra);

}  // namespace keld
