#include "engine/graphics/gl/recording/GlImageLayout.h"

#include <algorithm>

namespace keld {

namespace {

int components(GLenum format) {
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE:
        case GL_RED:
        case GL_RED_INTEGER:
        case GL_DEPTH_COMPONENT:
            return 1;
        case GL_LUMINANCE_ALPHA:
        case GL_RG:
        case GL_RG_INTEGER:
            return 2;
        case GL_RGB:
        case GL_RGB_INTEGER:
            return 3;
        case GL_RGBA:
        case GL_RGBA_INTEGER:
        case GL_BGRA_EXT:
            return 4;
        default:
            return 0;
    }
}

constexpr const char* kS3tc = "GL_EXT_texture_compression_s3tc";
constexpr const char* kS3tcOes = "GL_OES_texture_compression_S3TC";
constexpr const char* kBptc = "GL_EXT_texture_compression_bptc";
constexpr const char* kBptcArb = "GL_ARB_texture_compression_bptc";
constexpr const char* kAstc = "GL_KHR_texture_compression_astc_ldr";
constexpr const char* kAstcHdr = "GL_KHR_texture_compression_astc_hdr";
constexpr const char* kEtc2 = "GL_OES_compressed_ETC2_RGBA8_texture";
constexpr const char* kPvrtc = "GL_IMG_texture_compression_pvrtc";
constexpr const char* kAtc = "GL_AMD_compressed_ATC_texture";
constexpr const char* kAtcAti = "GL_ATI_texture_compression_atitc";

constexpr GlCompressedFormat kFormats[] = {
    {GL_ETC1_RGB8_OES, 4, 4, 8, 0, {"GL_OES_compressed_ETC1_RGB8_texture", nullptr}},
    {GL_COMPRESSED_R11_EAC, 4, 4, 8, 30, {kEtc2, nullptr}},
    {GL_COMPRESSED_SIGNED_R11_EAC, 4, 4, 8, 30, {kEtc2, nullptr}},
    {GL_COMPRESSED_RG11_EAC, 4, 4, 16, 30, {kEtc2, nullptr}},
    {GL_COMPRESSED_SIGNED_RG11_EAC, 4, 4, 16, 30, {kEtc2, nullptr}},
    {GL_COMPRESSED_RGB8_ETC2, 4, 4, 8, 30, {kEtc2, nullptr}},
    {GL_COMPRESSED_SRGB8_ETC2, 4, 4, 8, 30, {kEtc2, nullptr}},
    {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 4, 4, 8, 30, {kEtc2, nullptr}},
    {GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 4, 4, 8, 30, {kEtc2, nullptr}},
    {GL_COMPRESSED_RGBA8_ETC2_EAC, 4, 4, 16, 30, {kEtc2, nullptr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 4, 4, 16, 30, {kEtc2, nullptr}},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 4, 4, 8, 0, {kS3tc, kS3tcOes}},
    {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 4, 4, 8, 0, {kS3tc, kS3tcOes}},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 4, 4, 16, 0, {kS3tc, kS3tcOes}},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 4, 4, 16, 0, {kS3tc, kS3tcOes}},
    {GL_COMPRESSED_RGBA_BPTC_UNORM_EXT, 4, 4, 16, 0, {kBptc, kBptcArb}},
    {GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT, 4, 4, 16, 0, {kBptc, kBptcArb}},
    {GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT_EXT, 4, 4, 16, 0, {kBptc, kBptcArb}},
    {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT_EXT, 4, 4, 16, 0, {kBptc, kBptcArb}},
    {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 4, 4, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_5x4_KHR, 5, 4, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 5, 5, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_6x5_KHR, 6, 5, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 6, 6, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_8x5_KHR, 8, 5, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_8x6_KHR, 8, 6, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 8, 8, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_10x5_KHR, 10, 5, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_10x6_KHR, 10, 6, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_10x8_KHR, 10, 8, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 10, 10, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_12x10_KHR, 12, 10, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 12, 12, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 4, 4, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x4_KHR, 5, 4, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, 5, 5, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x5_KHR, 6, 5, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 6, 6, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x5_KHR, 8, 5, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x6_KHR, 8, 6, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, 8, 8, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x5_KHR, 10, 5, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x6_KHR, 10, 6, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x8_KHR, 10, 8, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 10, 10, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x10_KHR, 12, 10, 16, 32, {kAstc, kAstcHdr}},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 12, 12, 16, 32, {kAstc, kAstcHdr}},
    // PVRTC images are at least 8 x 8 (4 bpp) or 16 x 8 (2 bpp) blocks' worth.
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 4, 4, 8, 0, {kPvrtc, nullptr}, 8, 8},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 4, 4, 8, 0, {kPvrtc, nullptr}, 8, 8},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 8, 4, 8, 0, {kPvrtc, nullptr}, 16, 8},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 8, 4, 8, 0, {kPvrtc, nullptr}, 16, 8},
    {GL_ATC_RGB_AMD, 4, 4, 8, 0, {kAtc, kAtcAti}},
    {GL_ATC_RGBA_EXPLICIT_ALPHA_AMD, 4, 4, 16, 0, {kAtc, kAtcAti}},
    {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 4, 4, 16, 0, {kAtc, kAtcAti}},
};

}  // namespace

int glPixelBytes(GLenum format, GLenum type) {
    switch (type) {
        case GL_UNSIGNED_SHORT_5_6_5:
            return format == GL_RGB ? 2 : 0;
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
            return format == GL_RGBA ? 2 : 0;
        case GL_UNSIGNED_INT_2_10_10_10_REV:
            return format == GL_RGBA || format == GL_RGBA_INTEGER ? 4 : 0;
        case GL_UNSIGNED_INT_10F_11F_11F_REV:
        case GL_UNSIGNED_INT_5_9_9_9_REV:
            return format == GL_RGB ? 4 : 0;
        case GL_UNSIGNED_INT_24_8:
            return format == GL_DEPTH_STENCIL ? 4 : 0;
        case GL_FLOAT_32_UNSIGNED_INT_24_8_REV:
            return format == GL_DEPTH_STENCIL ? 8 : 0;
        case GL_UNSIGNED_BYTE:
        case GL_BYTE:
            return components(format);
        case GL_UNSIGNED_SHORT:
        case GL_SHORT:
        case GL_HALF_FLOAT:
        case GL_HALF_FLOAT_OES:
            return 2 * components(format);
        case GL_UNSIGNED_INT:
        case GL_INT:
        case GL_FLOAT:
            return 4 * components(format);
        default:
            return 0;
    }
}

namespace {

struct UploadForm {
    GLenum internalFormat, format, type;
};

constexpr UploadForm kUploadForms[] = {
    // Sized internal formats.
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
    {GL_R16F, GL_RED, GL_HALF_FLOAT},
    {GL_R16F, GL_RED, GL_FLOAT},
    {GL_R32F, GL_RED, GL_FLOAT},
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
    {GL_RG16F, GL_RG, GL_HALF_FLOAT},
    {GL_RG16F, GL_RG, GL_FLOAT},
    {GL_RG32F, GL_RG, GL_FLOAT},
    {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGB565, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
    {GL_RGB16F, GL_RGB, GL_FLOAT},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {GL_RGBA16F, GL_RGBA, GL_FLOAT},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
    {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
    // Unsized internal formats: the format itself.
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {GL_RGBA, GL_RGBA, GL_HALF_FLOAT_OES},
    {GL_RGBA, GL_RGBA, GL_FLOAT},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGB, GL_RGB, GL_HALF_FLOAT_OES},
    {GL_RGB, GL_RGB, GL_FLOAT},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_HALF_FLOAT_OES},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_FLOAT},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {GL_LUMINANCE, GL_LUMINANCE, GL_HALF_FLOAT_OES},
    {GL_LUMINANCE, GL_LUMINANCE, GL_FLOAT},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
    {GL_ALPHA, GL_ALPHA, GL_HALF_FLOAT_OES},
    {GL_ALPHA, GL_ALPHA, GL_FLOAT},
    {GL_RED, GL_RED, GL_UNSIGNED_BYTE},
    {GL_RED, GL_RED, GL_HALF_FLOAT_OES},
    {GL_RED, GL_RED, GL_FLOAT},
    {GL_RG, GL_RG, GL_UNSIGNED_BYTE},
    {GL_RG, GL_RG, GL_HALF_FLOAT_OES},
    {GL_RG, GL_RG, GL_FLOAT},
    {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
    {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
    {GL_DEPTH_STENCIL, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
    {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE},
};

}  // namespace

bool glUploadFitsInternalFormat(GLenum internalFormat, GLenum format, GLenum type) {
    bool known = false;
    for (const UploadForm& form : kUploadForms) {
        if (form.internalFormat != internalFormat) continue;
        if (form.format == format && form.type == type) return true;
        known = true;
    }
    return !known;
}

const GlCompressedFormat* findGlCompressedFormat(GLenum format) {
    for (const GlCompressedFormat& f : kFormats)
        if (f.format == format) return &f;
    return nullptr;
}

const GlCompressedFormat* glCompressedFormats(int& count) {
    count = int(sizeof kFormats / sizeof kFormats[0]);
    return kFormats;
}

std::int64_t glCompressedImageBytes(const GlCompressedFormat& format, int width, int height, int depth) {
    if (width <= 0 || height <= 0 || depth <= 0) return 0;
    const std::int64_t w = std::max(width, format.minimumWidth);
    const std::int64_t h = std::max(height, format.minimumHeight);
    const std::int64_t columns = (w + format.blockWidth - 1) / format.blockWidth;
    const std::int64_t rows = (h + format.blockHeight - 1) / format.blockHeight;
    return columns * rows * format.blockBytes * depth;
}

}  // namespace keld
