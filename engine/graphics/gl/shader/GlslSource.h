#pragma once
// The GLSL text of one shader permutation, written from its parse results.
// One text serves both stages: the compiler sees it twice, once after
// "#define VERTEX_SHADER 1" and once after "#define FRAGMENT_SHADER 1". The
// text is a format: the same parse gives the same text, line for line.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/graphics/shader/keys/ShaderStateKey.h"
#include "engine/graphics/shader/source/ShaderParseResults.h"

namespace keld {

// What the text depends on besides the parse.
struct GlslSourceOptions {
    std::string_view name;
    ShaderStateKey key;
    int glslVersion = 200;  // 200 or 300
    int apiVersion = 20;    // the recorded OpenGL ES version times ten
    // Driver and device facts the text adapts to.
    bool multipleViewports = false;
    bool shadowSamplers = false;
    bool textureLod = false;
};

// The options of the running back end for a shader (driver and device
// facts read from the current driver and capabilities).
GlslSourceOptions currentGlslOptions(std::string_view name, const ShaderStateKey& key, int glslVersion);

// 300 from API version 30 on; below it 300 only for the names and key bits
// that need the version 300 language, else 200.
int chooseGlslVersion(std::string_view name, const ShaderStateKey& key, int apiVersion);

// Appends the whole text, dialect prefixes already stripped.
void appendGlslSource(std::string& out, const ShaderParseResults& parsed, const GlslSourceOptions& options);

// Rewrites the dialect's member prefixes ("vin.", "interpolated.", "fout.",
// and below version 300 the four emulated block prefixes) to blanks and the
// constructor casts "half4(", "uint(", "uchar2(" ... to their "_" names, in
// place and anywhere in [begin, end).
void stripDialectPrefixes(char* begin, char* end, int glslVersion);

}  // namespace keld
