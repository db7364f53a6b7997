#pragma once
// The GL formats of the engine's texture format codes 0-63, one table per
// OpenGL ES version, each entry {internal format, format, type, render-buffer
// format}. Codes 14-60 are compressed and carry only the internal format;
// 61 is depth-stencil, 62 depth, 63 stencil. The ES 2 table depends on the
// device (RG textures, non-linear depth), so both are built from the probed
// capabilities, once per device, before the first texture needs them.

#include <array>
#include <cstdint>

#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/TextureFormatCodes.h"

namespace keld {

struct GlFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    GLenum renderbufferFormat = 0;
};

inline constexpr int kTextureFormatCodes = 64;
inline constexpr uint8_t kFormatRgba8888 = 9;
inline constexpr uint8_t kFormatDepthStencil = 61;
inline constexpr uint8_t kFormatDepth = 62;
inline constexpr uint8_t kFormatStencil = 63;

using GlFormatTable = std::array<GlFormat, kTextureFormatCodes>;

// Both tables from the ES 2 entries: without RG textures code 1 becomes
// GL_RGB; with non-linear depth code 62's render buffers are
// GL_DEPTH_COMPONENT16_NONLINEAR_NV; the ES 3 table is the adjusted ES 2 one
// with the ES 3 values of codes 1, 2, 4, 6-13, 61 and 62.
void buildGlFormatTables(bool hasRgTextures, bool hasNonlinearDepth);
// buildGlFormatTables from graphicsCapabilities unless the tables were built
// for the current device already.
void ensureGlFormatTables();
const GlFormatTable& glFormatTableEs2();
const GlFormatTable& glFormatTableEs3();
// The entry of a code in the table of a recorded version (ES 3 from 30);
// code 0's empty entry for a code outside 0-63.
const GlFormat& glFormatOf(int code, int version);

// The GL target of cube face 0-5: -Y, +Y, -X, +X, +Z, -Z; 0 outside.
GLenum glCubeFaceTarget(int face);

}  // namespace keld
