#include "engine/graphics/gl/textures/GlFormatTables.h"

#include "engine/files/TexturePixelFormats.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/GlDeviceSteps.h"

namespace keld {

namespace {

constexpr GlFormatTable es2Entries() {
    GlFormatTable t{};
    t[1] = {GL_RED_EXT, GL_RED_EXT, GL_UNSIGNED_BYTE, 0};
    t[2] = {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
    t[3] = {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0};
    t[4] = {GL_RED_EXT, GL_RED_EXT, GL_UNSIGNED_BYTE, 0};
    t[5] = {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 0};
    t[6] = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
    t[7] = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    t[8] = {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_RGB8_OES};
    t[9] = {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8_OES};
    const GLenum compressed[] = {
        GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
        GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
        GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_BPTC_UNORM_EXT};
    for (int i = 0; i < 9; ++i) t[size_t(14 + i)].internalFormat = compressed[i];
    // ASTC: 14 block sizes, RGBA from 23, sRGB from 37, in the same order.
    const GLenum astc[14] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x4_KHR,
                             GL_COMPRESSED_RGBA_ASTC_5x5_KHR,   GL_COMPRESSED_RGBA_ASTC_6x5_KHR,
                             GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x5_KHR,
                             GL_COMPRESSED_RGBA_ASTC_8x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                             GL_COMPRESSED_RGBA_ASTC_10x5_KHR,  GL_COMPRESSED_RGBA_ASTC_10x6_KHR,
                             GL_COMPRESSED_RGBA_ASTC_10x8_KHR,  GL_COMPRESSED_RGBA_ASTC_10x10_KHR,
                             GL_COMPRESSED_RGBA_ASTC_12x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
    const GLenum astcSrgb[14] = {
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x4_KHR,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x5_KHR,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x5_KHR,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x5_KHR,  GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x6_KHR,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x8_KHR,  GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR,
        GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
    for (int i = 0; i < 14; ++i) {
        t[size_t(23 + i)].internalFormat = astc[i];
        t[size_t(37 + i)].internalFormat = astcSrgb[i];
    }
    const GLenum late[] = {GL_ATC_RGB_AMD,
                           GL_ATC_RGBA_EXPLICIT_ALPHA_AMD,
                           GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD,
                           GL_ETC1_RGB8_OES,
                           GL_COMPRESSED_RGB8_ETC2,
                           GL_COMPRESSED_SRGB8_ETC2,
                           GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
                           GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2,
                           GL_COMPRESSED_RGBA8_ETC2_EAC,
                           GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC};
    for (int i = 0; i < 10; ++i) t[size_t(51 + i)].internalFormat = late[i];
    t[61] = {GL_DEPTH_STENCIL_OES, GL_DEPTH_STENCIL_OES, GL_UNSIGNED_INT_24_8_OES, GL_DEPTH24_STENCIL8_OES};
    t[62] = {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT16};
    t[63] = {0, 0, 0, GL_STENCIL_INDEX8};
    return t;
}

constexpr GlFormatTable kEs2Entries = es2Entries();

GlFormatTable es2Table = kEs2Entries;
GlFormatTable es3Table = kEs2Entries;
uint32_t builtEpoch = 0;

}  // namespace

void buildGlFormatTables(bool hasRgTextures, bool hasNonlinearDepth) {
    es2Table = kEs2Entries;
    if (!hasRgTextures) es2Table[1] = {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0};
    // Where RG textures exist the shaders read single-channel coverage from
    // red, so the alpha format is stored in red as on ES 3.
    if (hasRgTextures) es2Table[2] = {GL_RED_EXT, GL_RED_EXT, GL_UNSIGNED_BYTE, 0};
    if (hasNonlinearDepth) es2Table[kFormatDepth].renderbufferFormat = GL_DEPTH_COMPONENT16_NONLINEAR_NV;
    es3Table = es2Table;
    es3Table[1] = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0};
    es3Table[2] = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0};
    es3Table[4] = {GL_R16F, GL_RED, GL_HALF_FLOAT, 0};
    es3Table[6] = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
    es3Table[7] = {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    es3Table[8] = {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, GL_RGB8};
    es3Table[9] = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8};
    es3Table[10] = {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, GL_RGBA8UI};
    es3Table[11] = {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 0};
    es3Table[12] = {GL_RG16F, GL_RG, GL_HALF_FLOAT, 0};
    es3Table[13] = {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 0};
    es3Table[61] = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_DEPTH24_STENCIL8};
    es3Table[62] = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH24_STENCIL8};
}

void ensureGlFormatTables() {
    const uint32_t epoch = glDeviceEpoch();
    if (builtEpoch == epoch) return;
    builtEpoch = epoch;
    buildGlFormatTables(graphicsCapabilities.hasRgTextures, graphicsCapabilities.hasNonlinearDepth);
}

const GlFormatTable& glFormatTableEs2() { return es2Table; }
const GlFormatTable& glFormatTableEs3() { return es3Table; }

const GlFormat& glFormatOf(int code, int version) {
    const GlFormatTable& table = version >= 30 ? es3Table : es2Table;
    return table[code >= 0 && code < kTextureFormatCodes ? size_t(code) : 0];
}

GLenum glCubeFaceTarget(int face) {
    static constexpr GLenum kFaces[6] = {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                                         GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                                         GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    return face >= 0 && face < 6 ? kFaces[face] : 0;
}

}  // namespace keld
