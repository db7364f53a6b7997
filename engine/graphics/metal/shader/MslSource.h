#pragma once
// The Metal shading language text of one shader permutation, written from
// its parse results: a fixed prelude of macros mapping the dialect's
// sampling and built-in names onto Metal, the structures with their Metal
// attributes, then every function, the two entry functions with stage
// inputs, buffers, textures and samplers at fixed binding indices. The same
// parse and options give the same text, byte for byte.

#include <string>

#include "engine/graphics/shader/source/ShaderParseResults.h"

namespace keld {

// What the text depends on besides the parse.
struct MslSourceOptions {
    // The driver renders to several viewports in one pass and the key draws
    // into the cascaded shadow map: the vertex stage picks the viewport.
    bool cascadeViewports = false;
    // Deferred lighting is on and the device orders colour attachment reads
    // and writes by raster order group.
    bool rasterOrderGroups = false;
};

// Appends the whole text to `out`. A parse without "FragmentOut" gets an
// empty one in its name place; the parse itself is left as it is.
void appendMslSource(std::string& out, const ShaderParseResults& parsed, const MslSourceOptions& options);

}  // namespace keld
