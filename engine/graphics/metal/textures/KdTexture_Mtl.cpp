#include "engine/graphics/metal/textures/KdTexture_Mtl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/metal/driver/GraphicsDriver_Mtl.h"
#include "engine/graphics/objects/KdFramebuffer.h"

namespace keld {

namespace {

constexpr int kFallbackSide = 16;
constexpr uint8_t kCodeRgba8 = 9;

bool isPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// ASTC block widths in code order (LDR 23-36 and sRGB 37-50 alike).
constexpr uint8_t kAstcBlockWidths[14] = {4, 5, 5, 6, 6, 8, 8, 8, 10, 10, 10, 10, 12, 12};

}  // namespace

uint32_t metalPixelFormat(int code) {
    static constexpr uint32_t kSimple[14] = {0, 10, 1, 0, 25, 0, 40, 42, 0, 70, 73, 90, 65, 103};
    if (code >= 0 && code < 14) return kSimple[code];
    switch (code) {
        case 14: return mtl::kPixelFormatPvrtcRgb2;
        case 15: return mtl::kPixelFormatPvrtcRgba2;
        case 16: return mtl::kPixelFormatPvrtcRgb4;
        case 17: return mtl::kPixelFormatPvrtcRgba4;
        case 22: return mtl::kPixelFormatBC7RGBAUnorm;
        case 54: return mtl::kPixelFormatEtc2Rgb8;
        case 55: return mtl::kPixelFormatEtc2Rgb8;
        case 56: return mtl::kPixelFormatEtc2Rgb8Srgb;
        case 57: return mtl::kPixelFormatEtc2Rgb8A1;
        case 58: return mtl::kPixelFormatEtc2Rgb8A1Srgb;
        case 59: return mtl::kPixelFormatEacRgba8;
        case 60: return mtl::kPixelFormatEacRgba8Srgb;
        case 61: return mtl::kPixelFormatDepth32FloatStencil8;
        case 62: return mtl::kPixelFormatDepth32Float;
        case 63: return mtl::kPixelFormatStencil8;
        default: break;
    }
    if (code >= 23 && code <= 50) {
        const int index = (code - 23) % 14;
        const uint32_t first = code <= 36 ? mtl::kPixelFormatAstc4x4Ldr : mtl::kPixelFormatAstc4x4Srgb;
        // Metal's numbers skip one after the fifth block size.
        return first + uint32_t(index < 5 ? index : index + 1);
    }
    return mtl::kPixelFormatInvalid;
}

uint32_t metalBytesPerRow(int code, uint32_t w) {
    if (code >= 0 && code <= 3) return w;
    if (code >= 4 && code <= 7) return 2 * w;
    if (code >= 8 && code <= 12) return 4 * w;
    if (code == 13) return 8 * w;
    if (code == 21 || code == 22) return (w + 3) / 4 * 16;
    if (code >= 23 && code <= 50) {
        const uint32_t block = kAstcBlockWidths[(code - 23) % 14];
        return (w + block - 1) / block * 16;
    }
    if (code >= 54 && code <= 58) return (w + 3) / 4 * 8;
    if (code == 59 || code == 60) return (w + 3) / 4 * 16;
    return 0;
}

uint32_t metalCubeSlice(int face) {
    static constexpr uint32_t kSlices[6] = {3, 2, 1, 0, 4, 5};
    return face >= 0 && face < 6 ? kSlices[face] : 0;
}

KdTexture_Mtl::~KdTexture_Mtl() { leaveFramebuffers(); }

void KdTexture_Mtl::leaveFramebuffers() {
    // The users stay listed: a framebuffer keeps this texture as its
    // attachment, and the list is how a dying texture leaves its slots.
    for (KdFramebuffer* framebuffer : framebufferUsers()) framebuffer->needsCreate = 1;
    texture_.reset();
}

void KdTexture_Mtl::deleteObject() { leaveFramebuffers(); }

void KdTexture_Mtl::addFramebufferUser(KdFramebuffer* framebuffer) {
    KdTexture::addFramebufferUser(framebuffer);
    if (!texture_ && !screenStorage) allocateRenderTarget();
}

void KdTexture_Mtl::removeFramebufferUser(KdFramebuffer* framebuffer) {
    KdTexture::removeFramebufferUser(framebuffer);
    if ((usageFlags & 3) == kUsageRenderTarget && framebufferUsers().empty()) release();
}

void KdTexture_Mtl::useScreenStorage() {
    if (format < 61 || format > 63) screenStorage = 1;
}

void KdTexture_Mtl::updateSamplerKey() {
    const bool mipmapped = levels > 1;
    const bool linear = filterMode != kFilterNearest || mipmapped;
    uint32_t key = linear ? 3u : 0u;
    if (mipmapped) key |= 2u << 2;
    if (mipmapped && filterMode == kFilterAnisotropic) key |= 16u << 18;
    if (wrapMode == kWrapRepeat) {
        if (isPowerOfTwo(width)) key |= 2u << 7;
        if (isPowerOfTwo(height)) key |= 2u << 10;
    }
    if (compareModeApplied && (format == kFormatDepthStencil || format == kFormatDepth)) key |= 3u << 13;
    samplerKey_ = key;
}

void KdTexture_Mtl::setupFormat() {
    whiteFallback_ = expandRgb_ = expandLuminanceAlpha_ = expandLuminance_ = false;
    const bool pvrtc = format >= 14 && format <= 17;
    const bool noFormat = !pvrtc && format != 3 && format != 5 && format != 8 && metalPixelFormat(format) == 0;
    if ((pvrtc && !(isPowerOfTwo(width) && height == width)) || noFormat) {
        if (noFormat && !fallbackLogged_) {
            fallbackLogged_ = true;
            KELD_LOG_ERROR("texture %u: format %d has no Metal form: white in its place", unsigned(registryId),
                           int(format));
        }
        whiteFallback_ = true;
        width = height = kFallbackSide;
        widthNotPowerOfTwo = heightNotPowerOfTwo = 0;
        levels = 1;
        format = kCodeRgba8;
    }
    storedCode_ = format;
    if (format == 5) expandLuminanceAlpha_ = true;
    if (format == 3) expandLuminance_ = true;
    if (format == 8) expandRgb_ = true;
    if (expandLuminanceAlpha_ || expandLuminance_ || expandRgb_) storedCode_ = kCodeRgba8;
    updateSamplerKey();
}

void KdTexture_Mtl::createTexture() {
    GraphicsDriver_Mtl* driver = GraphicsDriver_Mtl::instance();
    // Metal refuses an empty texture: a target not yet sized waits.
    if (!driver || kind == kKindUnset || levels == 0 || width == 0 || height == 0) return;
    const uint32_t pixelFormat = metalPixelFormat(storedCode_);
    MtlTextureDescriptor d = kind == kKindCube ? MtlTextureDescriptor::textureCube(pixelFormat, width, levels > 1)
                                               : MtlTextureDescriptor::texture2D(pixelFormat, width, height, levels > 1);
    d.usage = 0;
    if (usageFlags & kUsageRenderTarget) d.usage |= mtl::kTextureUsageRenderTarget;
    if (usageFlags & kUsageSampled) d.usage |= mtl::kTextureUsageShaderRead;
    d.mipmapLevelCount = levels;
    if ((usageFlags & 3) == kUsageRenderTarget && !stored_) d.storageMode = mtl::kStorageModeMemoryless;
    if (kind == kKind2DArray) {
        d.textureType = mtl::kTextureType2DArray;
        d.arrayLength = layers;
    }
    texture_ = driver->device()->newTexture(d);
}

bool KdTexture_Mtl::makeStored() {
    if (!isMemoryless()) return false;
    const bool first = !stored_;
    stored_ = true;
    texture_.reset();
    createTexture();
    return first;
}

void KdTexture_Mtl::allocateStorage() {
    if (!screenStorage && !texture_) createTexture();
}

void KdTexture_Mtl::uploadImage(const void* data, int level, int face, int layer, uint32_t) {
    if (whiteFallback_ && level > 0) return;
    if (!texture_) createTexture();
    if (!texture_) return;
    const uint32_t w = std::max(1u, uint32_t(width) >> level);
    const uint32_t h = std::max(1u, uint32_t(height) >> level);
    const uint32_t bytesPerRow = metalBytesPerRow(storedCode_, w);
    uint32_t slice = uint32_t(face);
    if (kind == kKindCube) slice = metalCubeSlice(face);
    else if (kind == kKind2DArray) slice = uint32_t(layer);
    std::vector<uint8_t> rgba;
    const void* bytes = data;
    if (whiteFallback_ || expandRgb_ || expandLuminanceAlpha_ || expandLuminance_) {
        const size_t pixels = size_t(w) * h;
        rgba.assign(pixels * 4, 255);
        const auto* in = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < pixels && !whiteFallback_; ++i) {
            uint8_t* out = &rgba[i * 4];
            if (expandRgb_) {
                std::memcpy(out, in + i * 3, 3);
            } else if (expandLuminanceAlpha_) {
                out[0] = out[1] = out[2] = in[i * 2];
                out[3] = in[i * 2 + 1];
            } else {
                out[0] = out[1] = out[2] = in[i];
            }
        }
        bytes = rgba.data();
    }
    MtlRegion region;
    region.width = w;
    region.height = h;
    texture_->replaceRegion(region, uint32_t(level), slice, bytes, bytesPerRow, 0);
}

}  // namespace keld
