#pragma once
// The OpenGL ES function table: one pointer per entry point of the back end
// (GlFunctionList.h), filled through the loader that the platform hands over
// (eglGetProcAddress, SDL_GL_GetProcAddress) or pointed at the recording or
// no-op GL. The back end calls every function as gl().glName(...); nothing
// links a GL library.

#include <string>
#include <vector>

#include "engine/graphics/gl/GlFunctionList.h"

namespace keld {

enum class GlFunctionId : int {
#define KELD_GL_FUNCTION_ID(name, ...) name,
    KELD_GL_FUNCTIONS(KELD_GL_FUNCTION_ID)
#undef KELD_GL_FUNCTION_ID
};

#define KELD_GL_FUNCTION_COUNT(...) +1
inline constexpr int kGlFunctionCount = 0 KELD_GL_FUNCTIONS(KELD_GL_FUNCTION_COUNT);
#undef KELD_GL_FUNCTION_COUNT

struct GlFunctionInfo {
    const char* name;
    int version;            // lowest OpenGL ES version (times ten) with it in core; 0 for extension-only
    const char* extension;  // the extension that brings it, or null
    const char* kinds;      // argument kinds (GlFunctionList.h)
};

const GlFunctionInfo& glFunctionInfo(GlFunctionId id);

struct GlFunctions {
#define KELD_GL_FUNCTION_POINTER(name, type, ...) type name = nullptr;
    KELD_GL_FUNCTIONS(KELD_GL_FUNCTION_POINTER)
#undef KELD_GL_FUNCTION_POINTER
};

// The process's table, used by the whole back end. All null until loaded or
// until a recording or no-op GL is installed.
GlFunctions& gl();

// Resolves a GL function by name; null when the platform has none.
using GlProcLoader = void* (*)(const char* name);

// Fills every pointer of `table` through `load`; missing ones stay null.
void loadGlFunctions(GlProcLoader load, GlFunctions& table = gl());

// The names of functions that the core of OpenGL ES `version` (20, 30, 32)
// must have but `table` lacks.
std::vector<std::string> missingGlFunctions(const GlFunctions& table, int version);

}  // namespace keld
