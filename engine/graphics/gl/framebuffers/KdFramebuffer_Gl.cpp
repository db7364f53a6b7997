#include "engine/graphics/gl/framebuffers/KdFramebuffer_Gl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/app/OSPlugin.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/GlDeviceSteps.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/objects/GlTexture.h"
#include "engine/graphics/gl/textures/KdTexture_Gl.h"

namespace keld {

namespace {

constexpr GLenum kPointEnums[KdFramebuffer_Gl::kPoints] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                                           GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3,
                                                           GL_DEPTH_ATTACHMENT,  GL_STENCIL_ATTACHMENT};

KdFramebuffer_Gl::AttachmentState stateOf(const KdTexture* texture) {
    const auto* gl = dynamic_cast<const GlTexture*>(texture);
    if (!gl) return {};
    const bool array = texture->kind == KdTexture::kKind2DArray;
    return {gl->glName(), uint16_t(array || (texture->usageFlags & KdTexture::kUsageSampled) ? 1 : 0),
            uint16_t(array ? 1 : 0)};
}

bool storesNothing(uint8_t storeAction) { return storeAction == 0 || storeAction == 2; }

// RGB read-backs go through RGBA unless GL_RGB is the implementation's read
// format; the buffer is kept between frames.
std::vector<uint8_t>& rgbaScratch() {
    static auto* scratch = new std::vector<uint8_t>();
    return *scratch;
}

double frameSeconds() {
    const int32_t micros = frameTimeMicroseconds();
    return micros > 0 ? micros / 1e6 : double(kUnpacedFrameStep);
}

}  // namespace

KdFramebuffer_Gl::~KdFramebuffer_Gl() {
    detachTextures();
    for (int i = 0; i < kColorAttachments; ++i) {
        if (KdTexture* texture = colorAttachment(i)) texture->removeFramebufferUser(this);
    }
    if (KdTexture* depth = depthAttachment()) depth->removeFramebufferUser(this);
}

// --- Attachments -------------------------------------------------------------------

bool KdFramebuffer_Gl::attach(AttachmentState& recorded, const AttachmentState& wanted, GLenum point) {
    if (platformDrawable) return false;
    if (recorded.name == wanted.name && recorded.isTexture == wanted.isTexture) return false;
    GlFunctions& g = gl();
    if (recorded.isTexture != wanted.isTexture) {
        if (!recorded.isTexture) g.glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
        else if (!recorded.isArray) g.glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, 0, 0);
    }
    if (!wanted.isTexture) g.glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, wanted.name);
    else if (!wanted.isArray) g.glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, wanted.name, 0);
    recorded = wanted;
    return true;
}

void KdFramebuffer_Gl::attachTextures() {
    KdTexture* depth = depthAttachment();
    if (platformDrawable || !needsCreate || (colorAttachmentCount == 0 && !depth)) return;
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (!driver) return;
    if (KdFramebuffer* previous = current()) {
        previous->finish();
        setCurrent(nullptr);
    }
    // Users first: that makes the storage; the resolve framebuffers bind
    // their own objects while they catch up.
    AttachmentState wanted[kPoints] = {};
    for (int slot = 0; slot < kColorAttachments; ++slot) {
        KdTexture* texture = slot < colorAttachmentCount ? colorAttachment(slot) : nullptr;
        if (!texture) continue;
        texture->addFramebufferUser(this);
        wanted[slot] = stateOf(texture);
        KdFramebuffer* resolve = resolveFramebuffer(slot);
        if (resolve && resolve != this) resolve->attachTextures();
    }
    if (depth) {
        depth->addFramebufferUser(this);
        const AttachmentState state = stateOf(depth);
        const auto* companion = dynamic_cast<const KdTexture_Gl*>(depth);
        if (depth->format == 61) {
            wanted[kDepthPoint] = state;
            const KdTexture_Gl* stencil = companion ? companion->stencilCompanion() : nullptr;
            wanted[kStencilPoint] = stencil ? stateOf(stencil) : state;
        } else if (depth->format == 62) {
            wanted[kDepthPoint] = state;
        } else if (depth->format == 63) {
            wanted[kStencilPoint] = state;
        }
        KdFramebuffer* resolve = resolveFramebuffer(kDepthAttachment);
        if (resolve && resolve != this) resolve->attachTextures();
    }
    if (name_ == 0) gl().glGenFramebuffers(1, &name_);
    driver->bindFramebuffer(name_);
    bool changed = false;
    for (int point = 0; point < kPoints; ++point) changed |= attach(states_[point], wanted[point], kPointEnums[point]);
    if (changed) {
        const GLenum status = gl().glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            KELD_LOG_ERROR("framebuffer \"%s\" is incomplete (status 0x%04X): what is drawn into it is lost",
                           name.c_str(), unsigned(status));
        }
    }
    needsCreate = 0;
    driver->bindFramebuffer(0);
    setCurrent(nullptr);
}

void KdFramebuffer_Gl::detachTexture(KdTexture* texture) {
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (name_ == 0 || !texture || !driver) return;
    auto detachPoint = [this](int point) {
        gl().glFramebufferTexture2D(GL_FRAMEBUFFER, kPointEnums[point], GL_TEXTURE_2D, 0, 0);
        gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, kPointEnums[point], GL_RENDERBUFFER, 0);
        states_[point] = {};
    };
    int slot = 0;
    while (slot < kColorAttachments && colorAttachment(slot) != texture) ++slot;
    if (slot == kColorAttachments && depthAttachment() != texture) return;
    driver->bindFramebuffer(name_);
    if (slot < kColorAttachments) {
        detachPoint(slot);
    } else {
        detachPoint(kDepthPoint);
        detachPoint(kStencilPoint);
    }
    needsCreate = platformDrawable ? 0 : 1;
    rebindCurrent();
}

void KdFramebuffer_Gl::forgetAttachedObject(GLuint objectName, bool isTexture) {
    if (objectName == 0) return;
    for (AttachmentState& state : states_) {
        if (state.name != objectName || state.isTexture != uint16_t(isTexture ? 1 : 0)) continue;
        state.name = kUnknownName;
        needsCreate = platformDrawable ? 0 : 1;
    }
}

void KdFramebuffer_Gl::detachTextures() {
    if (platformDrawable) return;
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (name_ != 0 && driver) {
        driver->bindFramebuffer(name_);
        for (int point = 0; point < kPoints; ++point) {
            if (states_[point].name == 0) continue;
            gl().glFramebufferTexture2D(GL_FRAMEBUFFER, kPointEnums[point], GL_TEXTURE_2D, 0, 0);
            gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, kPointEnums[point], GL_RENDERBUFFER, 0);
        }
        driver->bindFramebuffer(0);
        gl().glDeleteFramebuffers(1, &name_);
    }
    for (AttachmentState& state : states_) state = {};
    name_ = 0;
    passOpen_ = false;
    needsCreate = 1;
}

KdFramebuffer_Gl* KdFramebuffer_Gl::glResolveFramebuffer(int attachment) const {
    return dynamic_cast<KdFramebuffer_Gl*>(resolveFramebuffer(attachment));
}

void KdFramebuffer_Gl::rebindCurrent() {
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    const auto* bound = dynamic_cast<const KdFramebuffer_Gl*>(current());
    if (driver) driver->bindFramebuffer(bound ? bound->name_ : 0);
}

// --- Passes ------------------------------------------------------------------------

void KdFramebuffer_Gl::beginPass(bool copyDepth) {
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (!driver) return;
    auto* previous = dynamic_cast<KdFramebuffer_Gl*>(current());
    if (previous) {
        previous->finish();
        setCurrent(nullptr);
    }
    if (needsCreate) attachTextures();
    bool copying = false;
    if (copyDepth) {
        const bool sameSize = previous && previous->size() == size();
        if (!sameSize) {
            KELD_LOG_ERROR("framebuffer \"%s\": the depth copy needs a framebuffer of the same size before it",
                           name.c_str());
        }
        fatalAssert(sameSize);
        copying = glEs3Step(GlSkip::Blit);
    }
    if (copying) driver->bindDrawFramebuffer(name_);
    else driver->bindFramebuffer(name_);
    if (name_ != 0) {
        if (glEs3()) {
            static constexpr GLenum kDrawBuffers[kColorAttachments] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                                                       GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3};
            gl().glDrawBuffers(colorAttachmentCount, kDrawBuffers);
        } else if (colorAttachmentCount > 1) {
            glEs3Step(GlSkip::DrawBuffers);
        }
    }
    clear();
    if (copying) {
        const uint32_t from = previous->size();
        const uint32_t to = size();
        driver->bindReadFramebuffer(previous->name_);
        gl().glBlitFramebuffer(0, 0, GLint(from & 0xFFFF), GLint(from >> 16), 0, 0, GLint(to & 0xFFFF),
                               GLint(to >> 16), GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        driver->bindReadFramebuffer(name_);
    }
    const PixelRect full = fullRect();
    driver->setViewport(full.x, full.y, full.width, full.height, 0.0f, 1.0f);
    passOpen_ = true;
}

void KdFramebuffer_Gl::clear() {
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (!driver) return;
    GLbitfield mask = 0;
    if (colorAttachmentCount > 0 && attachments[0].loadAction != 2) mask |= GL_COLOR_BUFFER_BIT;
    const KdTexture* depth = depthAttachment();
    if (depth && attachments[kDepthAttachment].loadAction != 2) {
        if (depth->format == 61 || depth->format == 62) mask |= GL_DEPTH_BUFFER_BIT;
        if (depth->format == 61 || depth->format == 63) mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask == 0) return;
    if (mask & GL_COLOR_BUFFER_BIT) driver->enableColorWrites();
    if (mask & GL_DEPTH_BUFFER_BIT) {
        driver->enableDepthTest();
        driver->enableDepthWrites();
    }
    if (mask & GL_STENCIL_BUFFER_BIT) {
        driver->enableStencilTest();
        driver->setStencilWriteMask(~0u);
    }
    driver->disableScissorTest();
    const uint32_t packed = size();
    driver->setViewport(0, 0, int32_t(packed & 0xFFFF), int32_t(packed >> 16), 0.0f, 1.0f);
    driver->setClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    bool screen = false;
    for (int slot = 0; slot < colorAttachmentCount; ++slot) {
        const KdTexture* texture = colorAttachment(slot);
        screen = screen || (texture && texture->screenStorage);
    }
    if (!screen) {
        gl().glClear(mask);
        return;
    }
    // A clear of the screen waits for the display when the GPU is behind.
    const Clock& clock = processClock();
    const double start = clock.steadySeconds();
    gl().glClear(mask);
    if (clock.steadySeconds() - start > 0.25 * frameSeconds()) {
        if (OSPlugin* platform = OSPlugin::current()) platform->drawableLate.store(true);
    }
}

void KdFramebuffer_Gl::finish() {
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    if (!driver || (name_ == 0 && !platformDrawable)) return;
    driver->bindFramebuffer(name_);
    // Multisampled colour cannot be read: a read-back of it waits for the
    // resolve and reads the resolved copy.
    const KdFramebuffer_Gl* resolved = glResolveFramebuffer(0);
    const bool afterResolve = readbackPending() && passOpen_ && readbackRequest().attachment == 0 &&
                              attachments[0].storeAction == 2 && resolved;
    if (readbackPending() && !afterResolve) readBack(*this);
    if (passOpen_) resolveAndDiscard();
    if (afterResolve) {
        driver->bindReadFramebuffer(resolved->name_);
        readBack(*resolved);
    }
    passOpen_ = false;
}

namespace {

// RGBA to RGB: four bytes a pixel, each store's alpha overwritten by the
// next pixel; the last pixel copies three.
void packRgb(const uint8_t* from, uint8_t* to, size_t pixels) {
    for (size_t i = 0; i + 1 < pixels; ++i) std::memcpy(to + i * 3, from + i * 4, 4);
    std::memcpy(to + (pixels - 1) * 3, from + (pixels - 1) * 4, 3);
}

// GL_RGB with unsigned bytes is readable only where the implementation names
// it as its read format for the bound read buffer.
bool readsRgbDirectly(GlFunctions& g) {
    GLint format = 0;
    GLint type = 0;
    g.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
    g.glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
    return format == GL_RGB && type == GL_UNSIGNED_BYTE;
}

}  // namespace

void KdFramebuffer_Gl::readBack(const KdFramebuffer_Gl& source) {
    const ReadbackRequest request = takeReadback();
    if (!request.target) return;
    if (request.attachment > 0 && !glEs3Step(GlSkip::ReadBuffer)) return;
    const bool es3 = glEs3() && source.name_ != 0;
    GlFunctions& g = gl();
    if (es3) g.glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + std::min(request.attachment, kColorAttachments - 1)));
    const int32_t width = std::max(request.rect.width, 0);
    const int32_t height = std::max(request.rect.height, 0);
    const int32_t channels = request.channels == 3 ? 3 : 4;
    const size_t pixels = size_t(width) * size_t(height);
    uint8_t* out = pixels ? request.target->readbackBuffer(pixels * size_t(channels)) : nullptr;
    if (out) {
        // Rows are tightly packed: the driver keeps GL_PACK_ALIGNMENT at 1.
        if (channels == 4) {
            g.glReadPixels(request.rect.x, request.rect.y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
        } else if (readsRgbDirectly(g)) {
            g.glReadPixels(request.rect.x, request.rect.y, width, height, GL_RGB, GL_UNSIGNED_BYTE, out);
        } else {
            std::vector<uint8_t>& rgba = rgbaScratch();
            if (rgba.size() < pixels * 4) rgba.resize(pixels * 4);
            g.glReadPixels(request.rect.x, request.rect.y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            packRgb(rgba.data(), out, pixels);
        }
        request.target->finishCapture();
    }
    if (es3) g.glReadBuffer(GL_COLOR_ATTACHMENT0);
}

void KdFramebuffer_Gl::resolveAndDiscard() {
    GraphicsDriver_Gl* driver = GraphicsDriver_Gl::instance();
    GlFunctions& g = gl();
    const bool es3 = glEs3();
    GLenum discard[kPoints];
    GLsizei count = 0;
    if (const KdTexture* depth = depthAttachment(); depth && storesNothing(attachments[kDepthAttachment].storeAction)) {
        if (depth->format == 61 || depth->format == 62) discard[count++] = platformDrawable ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        if (depth->format == 61 || depth->format == 63)
            discard[count++] = platformDrawable ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    }
    bool resolve = false;
    for (int slot = 0; slot < colorAttachmentCount; ++slot) {
        if (!colorAttachment(slot) || !storesNothing(attachments[slot].storeAction)) continue;
        discard[count++] = GLenum(GL_COLOR_ATTACHMENT0 + slot);
        resolve = resolve || attachments[slot].storeAction == 2;
    }
    GLenum target = GL_DRAW_FRAMEBUFFER;
    if (resolve) {
        const KdFramebuffer_Gl* into = glResolveFramebuffer(0);
        const uint32_t packed = size();
        const GLint w = GLint(packed & 0xFFFF);
        const GLint h = GLint(packed >> 16);
        if (!into) {
            logGlSkip(GlSkip::NoResolveFramebuffer);
        } else if (es3) {
            driver->bindDrawFramebuffer(into->name_);
            g.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            target = GL_READ_FRAMEBUFFER;
        } else if (g.glResolveMultisampleFramebufferAPPLE && driver->hasExtension("GL_APPLE_framebuffer_multisample")) {
            driver->bindDrawFramebuffer(into->name_);
            g.glResolveMultisampleFramebufferAPPLE();
            target = GL_READ_FRAMEBUFFER;
        } else {
            logGlSkip(GlSkip::NoResolveCall);
        }
    }
    if (count == 0) return;
    if (es3) {
        g.glInvalidateFramebuffer(target, count, discard);
    } else if (graphicsCapabilities.hasDiscardFramebuffer && g.glDiscardFramebufferEXT) {
        // The extension discards from GL_FRAMEBUFFER only: this one again.
        driver->bindFramebuffer(name_);
        g.glDiscardFramebufferEXT(GL_FRAMEBUFFER, count, discard);
    }
}

}  // namespace keld
