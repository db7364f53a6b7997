#include "engine/graphics/gl/textures/KdTexture_Gl.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/app/OSPlugin.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/GlDeviceSteps.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"
#include "engine/graphics/objects/GraphicsFactory.h"

namespace keld {

namespace {

// Stencil companions by the registry index of the texture they serve.
std::vector<KdTexture_Gl*>& companions() {
    static auto* list = new std::vector<KdTexture_Gl*>();
    return *list;
}

float maxAnisotropy = -1.0f;
uint32_t anisotropyEpoch = 0;

// Read once per device, while it is negative.
float maxTextureAnisotropy() {
    if (anisotropyEpoch != glDeviceEpoch()) {
        anisotropyEpoch = glDeviceEpoch();
        maxAnisotropy = -1.0f;
    }
    if (maxAnisotropy < 0.0f) gl().glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    return maxAnisotropy;
}

bool hasAnisotropy(const GraphicsDriver_Gl& driver) {
    return driver.hasExtension("GL_EXT_texture_filter_anisotropic");
}

// The fallback for a PVRTC image the format cannot hold: 16 x 16 opaque
// white RGBA8.
constexpr int kFallbackSide = 16;
const uint8_t* whiteImage() {
    static const auto image = [] {
        std::array<uint8_t, kFallbackSide * kFallbackSide * 4> white;
        white.fill(255);
        return white;
    }();
    return image.data();
}

// One-channel images on a device without RG textures are sent as RGB: the
// caller's bytes widened to (r, 0, 0), so that GL never reads past them.
std::vector<uint8_t>& widenScratch() {
    static auto* scratch = new std::vector<uint8_t>();
    return *scratch;
}

const void* widenToRgb(const void* data, int width, int height) {
    std::vector<uint8_t>& out = widenScratch();
    const size_t pixels = size_t(width) * size_t(height);
    if (out.size() < pixels * 3) out.resize(pixels * 3);
    const auto* in = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < pixels; ++i) {
        out[i * 3] = in[i];
        out[i * 3 + 1] = 0;
        out[i * 3 + 2] = 0;
    }
    return out.data();
}

bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

KdFramebuffer_Gl* glFramebuffer(KdFramebuffer* framebuffer) { return dynamic_cast<KdFramebuffer_Gl*>(framebuffer); }

}  // namespace

KdTexture_Gl::~KdTexture_Gl() {
    destroyStencilCompanion();
    deleteObject();
}

GLenum KdTexture_Gl::target() const { return glTextureTarget(kind); }

KdTexture_Gl* KdTexture_Gl::stencilCompanionAt(uint32_t registryIndex) {
    const std::vector<KdTexture_Gl*>& list = companions();
    return registryIndex < list.size() ? list[registryIndex] : nullptr;
}

KdTexture_Gl* KdTexture_Gl::stencilCompanion() const {
    return hasStencilCompanion_ ? stencilCompanionAt(registryId) : nullptr;
}

void KdTexture_Gl::bindOnUnit0() {
    if (GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance()) driver->bindTextureTarget(kind, 0, name_);
}

// --- Format -----------------------------------------------------------------

void KdTexture_Gl::setupFormat() {
    ensureGlFormatTables();
    fallback_ = false;
    if (format >= 14 && format <= 17 && !(isPowerOfTwo(width) && height == width)) {
        // PVRTC holds square power-of-two images only.
        fallback_ = true;
        width = height = kFallbackSide;
        widthNotPowerOfTwo = heightNotPowerOfTwo = 0;
        levels = 1;
        format = kFormatRgba8888;
    }
    // GL refuses storage of more levels than halving the size gives.
    int mostLevels = 1;
    while (mostLevels < 17 && (std::max(width, height) >> mostLevels) > 0) ++mostLevels;
    if (levels > mostLevels) levels = uint8_t(mostLevels);
    const int version = graphicsApiVersion();
    entry_ = glFormatOf(format, version);
    const char* refusal = nullptr;
    if (entry_.internalFormat == 0 && entry_.renderbufferFormat == 0) {
        refusal = "the format has no GL form on this version";
    } else if (kind == kKind2DArray && isLuminanceCode(format)) {
        // Storage of an array takes a sized format, and luminance has none.
        refusal = "luminance has no 2D array form";
    }
    if (refusal) {
        entry_ = GlFormat();
        destroyStencilCompanion();
        renderBuffer_ = false;
        return refuseSetup(refusal);
    }
    if (format == kFormatDepthStencil && !graphicsCapabilities.hasPackedDepthStencil) {
        if (!external_) makeStencilCompanion();
        entry_ = glFormatOf(kFormatDepth, version);
    } else {
        destroyStencilCompanion();
    }
    renderBuffer_ = (usageFlags & 3) == kUsageRenderTarget;
}

void KdTexture_Gl::makeStencilCompanion() {
    hasStencilCompanion_ = true;
    KdTexture_Gl* companion = stencilCompanionAt(registryId);
    if (!companion) {
        GraphicsFactory* factory = graphicsFactory();
        companion = factory ? dynamic_cast<KdTexture_Gl*>(factory->createTexture()) : nullptr;
        if (!companion) {
            hasStencilCompanion_ = false;
            return;
        }
        std::vector<KdTexture_Gl*>& list = companions();
        if (list.size() <= registryId) list.resize(size_t(registryId) + 1, nullptr);
        list[registryId] = companion;
    }
    companion->setup(kUsageRenderTarget, kKind2D, kFormatStencil, width, height, 1, 0);
}

void KdTexture_Gl::destroyStencilCompanion() {
    KdTexture_Gl* companion = stencilCompanionAt(registryId);
    hasStencilCompanion_ = false;
    if (!companion) return;
    companions()[registryId] = nullptr;
    delete companion;
}

// --- Uploads ----------------------------------------------------------------

const char* KdTexture_Gl::backEndUploadRefusal(int, int, int) const {
    if (kind == kKind2DArray && !glEs3()) return "2D arrays need OpenGL ES 3";
    return nullptr;
}

void KdTexture_Gl::createObject() {
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    gl().glGenTextures(1, &name_);
    const GLenum bound = driver->bindTextureTarget(kind, 0, name_);
    applyWrap();
    applyFilter();
    applyCompareMode();
    if (graphicsApiVersion() < 30 || isLuminanceCode(format)) return;
    // A target not sized yet gets its storage when it is.
    if (width < 1 || height < 1) return;
    if (kind == kKind2DArray) {
        gl().glTexStorage3D(bound, levels, entry_.internalFormat, width, height, std::max<GLsizei>(layers, 1));
    } else {
        gl().glTexStorage2D(bound, levels, entry_.internalFormat, width, height);
    }
}

void KdTexture_Gl::uploadImage(const void* data, int level, int face, int layer, uint32_t byteCount) {
    if (fallback_ && level > 0) return;
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (!driver) return;
    if (name_ == 0) createObject();
    GLenum imageTarget = driver->bindTextureTarget(kind, 0, name_);
    if (kind == kKindCube) imageTarget = glCubeFaceTarget(face);
    const GLsizei w = std::max(width >> level, 1);
    const GLsizei h = std::max(height >> level, 1);
    if (fallback_) data = whiteImage();
    GlFunctions& g = gl();
    const GlFormat& f = entry_;
    const bool compressed = isCompressedUploadCode(format);
    const bool es3 = graphicsApiVersion() >= 30;
    if (!es3 || isLuminanceCode(format)) {
        if (compressed) {
            g.glCompressedTexImage2D(imageTarget, level, f.internalFormat, w, h, 0, GLsizei(byteCount), data);
            return;
        }
        if (format == 1 && f.format == GL_RGB) data = widenToRgb(data, w, h);
        g.glTexImage2D(imageTarget, level, GLint(f.internalFormat), w, h, 0, f.format, f.type, data);
        return;
    }
    if (compressed) {
        if (kind == kKind2DArray) {
            g.glCompressedTexSubImage3D(imageTarget, level, 0, 0, layer, w, h, 1, f.internalFormat,
                                        GLsizei(byteCount), data);
        } else {
            g.glCompressedTexSubImage2D(imageTarget, level, 0, 0, w, h, f.internalFormat, GLsizei(byteCount), data);
        }
    } else if (kind == kKind2DArray) {
        g.glTexSubImage3D(imageTarget, level, 0, 0, layer, w, h, 1, f.format, f.type, data);
    } else {
        g.glTexSubImage2D(imageTarget, level, 0, 0, w, h, f.format, f.type, data);
    }
}

// --- Sampler state ---------------------------------------------------------------

void KdTexture_Gl::applyWrap() {
    uint8_t s = 1;
    uint8_t t = 1;
    if (wrapMode == kWrapRepeat) {
        s = widthNotPowerOfTwo ? 1 : 2;
        t = heightNotPowerOfTwo ? 1 : 2;
    }
    if ((s == wrapS_ && t == wrapT_) || name_ == 0 || renderBuffer_ || !GraphicsDriver_Gl::instance()) return;
    GraphicsLockGuard hold;
    bindOnUnit0();
    const GLenum bound = target();
    if (s != wrapS_) gl().glTexParameteri(bound, GL_TEXTURE_WRAP_S, s == 2 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    if (t != wrapT_) gl().glTexParameteri(bound, GL_TEXTURE_WRAP_T, t == 2 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    wrapS_ = s;
    wrapT_ = t;
}

void KdTexture_Gl::applyFilter() {
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (name_ == 0 || renderBuffer_ || !driver) return;
    uint8_t mode = filterMode;
    // Without the extension the limit would stay unknown: anisotropic is
    // trilinear there.
    if (mode == kFilterAnisotropic && !hasAnisotropy(*driver)) mode = kFilterTrilinear;
    GLenum minification = GL_LINEAR;
    GLenum magnification = GL_LINEAR;
    uint8_t cache = 2;
    bool anisotropic = false;
    if (levels < 2) {
        if (mode == kFilterNearest) {
            minification = magnification = GL_NEAREST;
            cache = 1;
        }
    } else if (mode == kFilterNearest || mode == kFilterLinear) {
        minification = GL_LINEAR_MIPMAP_NEAREST;
    } else if (mode == kFilterTrilinear || mode == kFilterAnisotropic) {
        minification = GL_LINEAR_MIPMAP_LINEAR;
        cache = 3;
        anisotropic = mode == kFilterAnisotropic;
    } else {
        cache = 0;
    }
    if (cache == filter_ && anisotropic == anisotropy_) return;
    GraphicsLockGuard hold;
    filter_ = cache;
    bindOnUnit0();
    const GLenum bound = target();
    gl().glTexParameteri(bound, GL_TEXTURE_MIN_FILTER, GLint(minification));
    gl().glTexParameteri(bound, GL_TEXTURE_MAG_FILTER, GLint(magnification));
    if (anisotropic != anisotropy_) {
        anisotropy_ = anisotropic;
        gl().glTexParameterf(bound, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropic ? maxTextureAnisotropy() : 1.0f);
    }
}

void KdTexture_Gl::applyCompareMode() {
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (kind != kKind2D || name_ == 0 || renderBuffer_ || !driver || !driver->hasShadowSamplers) return;
    const bool depth = format == kFormatDepthStencil || format == kFormatDepth;
    const uint8_t wanted = compareModeApplied && depth ? 2 : 1;
    if (wanted == compare_) return;
    GraphicsLockGuard hold;
    compare_ = wanted;
    bindOnUnit0();
    gl().glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE,
                         GLfloat(wanted == 2 ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE));
}

// --- Render targets and the screen ----------------------------------------------

void KdTexture_Gl::useScreenStorage() {
    const bool color = !isDepthOrStencilCode(format);
    if (color) screenStorage = 1;
    OSPlugin* platform = OSPlugin::current();
    const bool wasExternal = external_;
    const bool wasScreenColor = screenColor_;
    if (platform && platform->ownsTextureStorage(this)) external_ = true;
    else if (color) screenColor_ = true;
    if (name_ == 0 || (external_ == wasExternal && screenColor_ == wasScreenColor)) return;
    // Storage made before this was known is made again the screen's way.
    const bool external = external_;
    external_ = false;
    release();
    external_ = external;
}

void KdTexture_Gl::allocateStorage() {
    if ((format == kFormatDepthStencil || format == kFormatStencil) && !graphicsCapabilities.hasStencilBuffer) {
        KELD_LOG_ERROR("texture %u: a stencil render target on a device without stencil", unsigned(registryId));
        fatalAssert(false);
    }
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (external_ || !driver) return;
    OSPlugin* platform = OSPlugin::current();
    GlFunctions& g = gl();
    nameExisted_ = name_ != 0;
    if (screenColor_ && platform) platform->willAllocateScreenStorage(this);
    bool attached = false;
    if ((usageFlags & kUsageSampled) || kind == kKind2DArray) {
        if (name_ == 0) g.glGenTextures(1, &name_);
        applyWrap();
        applyFilter();
        applyCompareMode();
        bindOnUnit0();
        attached = screenColor_ && platform && platform->attachDrawableStorage(this);
        if (!attached) {
            if (width < 1 || height < 1) {
                // Immutable storage needs a size: a target not sized yet
                // (the screen's size unknown) gets it when it is resized.
            } else if (graphicsApiVersion() >= 30 && !isLuminanceCode(format)) {
                if (kind == kKind2DArray) {
                    g.glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, entry_.internalFormat, width, height,
                                     std::max<GLsizei>(layers, 1));
                } else {
                    g.glTexStorage2D(GL_TEXTURE_2D, 1, entry_.internalFormat, width, height);
                }
            } else {
                g.glTexImage2D(GL_TEXTURE_2D, 0, GLint(entry_.internalFormat), width, height, 0, entry_.format,
                               entry_.type, nullptr);
            }
        }
    } else {
        if (name_ == 0) g.glGenRenderbuffers(1, &name_);
        driver->bindRenderbuffer(name_);
        attached = screenColor_ && platform && platform->attachDrawableStorage(this);
        if (!attached) {
            // Colour codes without a render-buffer entry take their sized
            // texture format on ES 3, which render buffers accept.
            GLenum storage = entry_.renderbufferFormat;
            if (storage == 0 && graphicsApiVersion() >= 30) storage = entry_.internalFormat;
            if (multisample && glEs3Step(GlSkip::MultisampleStorage)) {
                g.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, storage, width, height);
            } else {
                g.glRenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
            }
        }
    }
    if (KdTexture_Gl* companion = stencilCompanion()) companion->allocateRenderTarget();
}

void KdTexture_Gl::addFramebufferUser(KdFramebuffer* framebuffer) {
    KdTexture::addFramebufferUser(framebuffer);
    if (!external_ && name_ == 0) allocateRenderTarget();
}

void KdTexture_Gl::removeFramebufferUser(KdFramebuffer* framebuffer) {
    const auto& users = framebufferUsers();
    if (std::find(users.begin(), users.end(), framebuffer) == users.end()) return;
    KdTexture::removeFramebufferUser(framebuffer);
    if (KdFramebuffer_Gl* user = glFramebuffer(framebuffer)) {
        user->forgetAttachedObject(name_, !renderBuffer_);
        if (KdTexture_Gl* companion = stencilCompanion()) user->forgetAttachedObject(companion->name_, false);
    }
    if (renderBuffer_ && framebufferUsers().empty()) release();
}

void KdTexture_Gl::deleteObject() {
    if (external_ || name_ == 0) return;
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (driver) {
        if (renderBuffer_) driver->bindRenderbuffer(0);
        else driver->forgetTexture(name_);
    }
    // The framebuffers keep the texture as their attachment (the base's user
    // list) but lose the GL object, which they attach again when next used.
    for (KdFramebuffer* user : framebufferUsers()) {
        if (KdFramebuffer_Gl* framebuffer = glFramebuffer(user)) framebuffer->detachTexture(this);
    }
    wrapS_ = wrapT_ = 0;
    filter_ = 0;
    compare_ = 0;
    anisotropy_ = false;
    OSPlugin* platform = OSPlugin::current();
    if (screenColor_ && platform) platform->detachDrawableStorage(this);
    if (!nameExisted_) {
        if (renderBuffer_) gl().glDeleteRenderbuffers(1, &name_);
        else gl().glDeleteTextures(1, &name_);
    }
    name_ = 0;
    nameExisted_ = false;
    if (KdTexture_Gl* companion = stencilCompanion()) companion->release();
}

}  // namespace keld
