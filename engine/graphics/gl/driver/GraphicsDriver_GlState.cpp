// The GL driver's cached state: the render-state word, blending, colour and
// depth writes, programs, framebuffers, and the texture and uniform-buffer
// binding caches. Each setter compares first and calls GL only on a change.

#include <algorithm>

#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"
#include "engine/graphics/gl/objects/GlTexture.h"
#include "engine/graphics/objects/KdFramebuffer.h"

namespace keld {

namespace {

// Stencil operation codes 0-7.
constexpr GLenum kStencilOps[8] = {GL_KEEP, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP, GL_ZERO};

constexpr GLenum kTargets[GraphicsDriver_Gl::kTextureKinds] = {GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP};

// Render-state word fields.
constexpr uint64_t kDepthWrites = 1ull << 0;
constexpr uint64_t kDepthTest = 1ull << 1;
constexpr uint64_t kCulling = 1ull << 5;
constexpr uint64_t kCullBack = 1ull << 6;
constexpr uint64_t kScissor = 1ull << 7;
constexpr uint64_t kStencil = 1ull << 8;
constexpr uint64_t kNearDepthRange = 1ull << 27;
constexpr float kNearFar = 0.99999f;

uint8_t bits(uint64_t word, int shift, int count) { return uint8_t((word >> shift) & ((1u << count) - 1)); }

int kindRow(int kind) { return kind >= 0 && kind < GraphicsDriver_Gl::kTextureKinds ? kind : 0; }

GLboolean glBool(bool value) { return value ? GL_TRUE : GL_FALSE; }

}  // namespace

GLenum glTextureTarget(int kind) { return kTargets[kindRow(kind)]; }

// --- Render-state word -----------------------------------------------------

void GraphicsDriver_Gl::applyRenderState(uint64_t packedScissor, uint64_t word) {
    setCulling((word & kCulling) != 0, (word & kCullBack) != 0);
    setDepthTest((word & kDepthTest) != 0, bits(word, 2, 3));
    setDepthRange(0.0f, (word & kNearDepthRange) ? kNearFar : 1.0f);
    setDepthWrites((word & kDepthWrites) != 0);
    if (word & kStencil) {
        setStencilTest(true);
        applyStencil(word);
    } else {
        setStencilTest(false);
    }
    // The scissor test stays on; without the word's own rectangle the whole
    // current framebuffer is the rectangle.
    setScissorTest(true);
    uint64_t rect = packedScissor;
    if (!(word & kScissor)) {
        const ViewportRect viewport = getViewport();
        int32_t width = viewport.width;
        int32_t height = viewport.height;
        if (const KdFramebuffer* framebuffer = KdFramebuffer::current()) {
            const PixelRect full = framebuffer->fullRect();
            width = full.width;
            height = full.height;
        }
        rect = uint64_t(uint16_t(std::clamp(width, 0, 0xFFFF))) << 32 |
               uint64_t(uint16_t(std::clamp(height, 0, 0xFFFF))) << 48;
    }
    setScissor(rect);
}

void GraphicsDriver_Gl::setCulling(bool enabled, bool back) {
    if (!enabled) {
        if (cullEnabled_) {
            cullEnabled_ = false;
            gl().glDisable(GL_CULL_FACE);
        }
        return;
    }
    if (cullBack_ != back) {
        cullBack_ = back;
        gl().glCullFace(back ? GL_BACK : GL_FRONT);
    }
    if (!cullEnabled_) {
        cullEnabled_ = true;
        gl().glEnable(GL_CULL_FACE);
    }
}

void GraphicsDriver_Gl::setDepthTest(bool enabled, uint8_t function) {
    if (!enabled) {
        if (depthTest_) {
            depthTest_ = false;
            gl().glDisable(GL_DEPTH_TEST);
        }
        return;
    }
    enableDepthTest();
    if (depthFunction_ != function) {
        depthFunction_ = function;
        gl().glDepthFunc(GL_NEVER + function);
    }
}

void GraphicsDriver_Gl::setDepthWrites(bool enabled) {
    if (depthWrites_ == enabled) return;
    depthWrites_ = enabled;
    gl().glDepthMask(glBool(enabled));
}

void GraphicsDriver_Gl::setStencilTest(bool enabled) {
    if (stencilTest_ == enabled) return;
    stencilTest_ = enabled;
    if (enabled) gl().glEnable(GL_STENCIL_TEST);
    else gl().glDisable(GL_STENCIL_TEST);
}

void GraphicsDriver_Gl::setScissorTest(bool enabled) {
    if (scissorTest_ == enabled) return;
    scissorTest_ = enabled;
    if (enabled) gl().glEnable(GL_SCISSOR_TEST);
    else gl().glDisable(GL_SCISSOR_TEST);
}

void GraphicsDriver_Gl::applyStencil(uint64_t word) {
    // Each face's three operations go as one call: back from bits 18-26,
    // front from bits 9-17.
    const struct {
        GLenum face;
        int shift;
        uint8_t* cached;
    } faces[2] = {{GL_BACK, 18, stencilOps_}, {GL_FRONT, 9, stencilOps_ + 3}};
    for (const auto& face : faces) {
        const uint8_t ops[3] = {bits(word, face.shift, 3), bits(word, face.shift + 3, 3), bits(word, face.shift + 6, 3)};
        if (std::equal(ops, ops + 3, face.cached)) continue;
        std::copy(ops, ops + 3, face.cached);
        gl().glStencilOpSeparate(face.face, kStencilOps[ops[0]], kStencilOps[ops[1]], kStencilOps[ops[2]]);
    }
    const auto function = int8_t(bits(word, 56, 8));
    const int32_t reference = bits(word, 32, 8);
    const int32_t readMask = bits(word, 48, 8);
    if (function != stencilFunction_ || reference != stencilReference_ || readMask != stencilReadMask_) {
        stencilFunction_ = function;
        stencilReference_ = reference;
        stencilReadMask_ = readMask;
        gl().glStencilFunc(GLenum(GL_NEVER + function), reference, GLuint(readMask));
    }
    setStencilWriteMask(bits(word, 40, 8));
}

// --- Blending and writes ---------------------------------------------------

void GraphicsDriver_Gl::enableBlending() {
    if (blending_) return;
    blending_ = true;
    gl().glEnable(GL_BLEND);
}

void GraphicsDriver_Gl::disableBlending() {
    if (!blending_) return;
    blending_ = false;
    gl().glDisable(GL_BLEND);
}

void GraphicsDriver_Gl::setBlendMode(uint8_t mode) {
    mode &= 3;
    if (mode == blendMode_) return;
    blendMode_ = mode;
    // Mode 3 keeps what GL has; the calls are derived from the last mode
    // 0-2 that reached GL, so a way through 3 ends in the right state.
    if (mode == 3) return;
    const uint8_t from = blendFunctionMode_;
    blendFunctionMode_ = mode;
    if (from == mode) return;
    GlFunctions& g = gl();
    switch (mode) {
        case 0:
            g.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            if (from == 2) g.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
            break;
        case 1:
            if (from == 0) g.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE);
            else g.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
            break;
        default:
            if (from == 0) g.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE);
            g.glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT);
            break;
    }
}

void GraphicsDriver_Gl::enableColorWrites() {
    if (colorWrites_) return;
    colorWrites_ = true;
    gl().glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, destinationAlphaHeld() ? GL_FALSE : GL_TRUE);
}

void GraphicsDriver_Gl::holdDestinationAlpha(bool hold) {
    if (hold == destinationAlphaHeld()) return;
    KdGraphicsDriver::holdDestinationAlpha(hold);
    if (colorWrites_) gl().glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, hold ? GL_FALSE : GL_TRUE);
}

void GraphicsDriver_Gl::disableColorWrites() {
    if (!colorWrites_) return;
    colorWrites_ = false;
    gl().glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
}

void GraphicsDriver_Gl::useProgram(GLuint program) {
    if (program_ == program) return;
    program_ = program;
    gl().glUseProgram(program);
}

void GraphicsDriver_Gl::enableDepthTest() {
    if (depthTest_) return;
    depthTest_ = true;
    gl().glEnable(GL_DEPTH_TEST);
}

void GraphicsDriver_Gl::enableDepthWrites() { setDepthWrites(true); }

void GraphicsDriver_Gl::enableStencilTest() { setStencilTest(true); }

void GraphicsDriver_Gl::setStencilWriteMask(uint32_t mask) {
    if (stencilWriteMask_ == int32_t(mask)) return;
    stencilWriteMask_ = int32_t(mask);
    gl().glStencilMask(mask);
}

void GraphicsDriver_Gl::disableScissorTest() { setScissorTest(false); }

// --- Framebuffers ------------------------------------------------------------

void GraphicsDriver_Gl::bindRenderbuffer(GLuint name) {
    if (renderbuffer_ == name) return;
    renderbuffer_ = name;
    gl().glBindRenderbuffer(GL_RENDERBUFFER, name);
}

void GraphicsDriver_Gl::bindDrawFramebuffer(GLuint name) {
    if (drawFramebuffer_ == name) return;
    drawFramebuffer_ = name;
    gl().glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
}

void GraphicsDriver_Gl::bindReadFramebuffer(GLuint name) {
    if (readFramebuffer_ == name) return;
    readFramebuffer_ = name;
    gl().glBindFramebuffer(GL_READ_FRAMEBUFFER, name);
}

void GraphicsDriver_Gl::bindFramebuffer(GLuint name) {
    if (drawFramebuffer_ == name && readFramebuffer_ == name) return;
    drawFramebuffer_ = readFramebuffer_ = name;
    gl().glBindFramebuffer(GL_FRAMEBUFFER, name);
}

// --- Textures ------------------------------------------------------------------

void GraphicsDriver_Gl::activateUnit(int unit) {
    if (activeUnit_ == unit) return;
    activeUnit_ = unit;
    gl().glActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

void GraphicsDriver_Gl::bindTexture(KdShader*, int unit, KdTexture* texture) {
    if (unit < 0 || unit >= kTextureUnits) return;
    if (texture && texture->isReady()) {
        const int kind = kindRow(texture->kind);
        const GLuint name = static_cast<const GlTexture*>(texture)->glName();
        if (textures_[kind][unit] == name) return;
        activateUnit(unit);
        textures_[kind][unit] = name;
        gl().glBindTexture(kTargets[kind], name);
        return;
    }
    for (int kind = 0; kind < kTextureKinds; ++kind) {
        if (textures_[kind][unit] == 0) continue;
        activateUnit(unit);
        textures_[kind][unit] = 0;
        gl().glBindTexture(kTargets[kind], 0);
    }
}

GLenum GraphicsDriver_Gl::bindTextureTarget(int kind, int unit, GLuint name) {
    const int row = kindRow(kind);
    if (unit < 0 || unit >= kTextureUnits) return kTargets[row];
    activateUnit(unit);
    if (textures_[row][unit] != name) {
        textures_[row][unit] = name;
        gl().glBindTexture(kTargets[row], name);
    }
    return kTargets[row];
}

void GraphicsDriver_Gl::forgetTexture(GLuint name) {
    if (name == 0) return;
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        for (int kind = 0; kind < kTextureKinds; ++kind) {
            if (textures_[kind][unit] != name) continue;
            activateUnit(unit);
            textures_[kind][unit] = 0;
            gl().glBindTexture(kTargets[kind], 0);
        }
    }
}

GLuint GraphicsDriver_Gl::textureBinding(int kind, int unit) const {
    if (kind < 0 || kind >= kTextureKinds || unit < 0 || unit >= kTextureUnits) return 0;
    return textures_[kind][unit];
}

// --- Uniform buffers -------------------------------------------------------------

void GraphicsDriver_Gl::bindUniformBufferRange(GLuint binding, GLuint buffer, GLintptr offset, GLsizeiptr size) {
    const UniformBinding wanted{int32_t(buffer), int32_t(offset), int32_t(size)};
    if (binding < uniformBindings_.size()) {
        const UniformBinding& held = uniformBindings_[binding];
        if (held.buffer == wanted.buffer && held.offset == wanted.offset && held.size == wanted.size) return;
    } else {
        uniformBindings_.resize(size_t(binding) + 32, UniformBinding());
    }
    uniformBindings_[binding] = wanted;
    gl().glBindBufferRange(GL_UNIFORM_BUFFER, binding, buffer, offset, size);
}

void GraphicsDriver_Gl::forgetUniformBuffer(GLuint name) {
    if (name == 0) return;
    for (UniformBinding& entry : uniformBindings_) {
        if (entry.buffer == int32_t(name)) entry = UniformBinding();
    }
}

// --- Viewport, scissor, line width, clear colour -----------------------------

void GraphicsDriver_Gl::setDepthRange(float nearValue, float farValue) {
    if (depthRange_[0] == nearValue && depthRange_[1] == farValue) return;
    depthRange_[0] = nearValue;
    depthRange_[1] = farValue;
    gl().glDepthRangef(nearValue, farValue);
}

void GraphicsDriver_Gl::applyViewport(const ViewportRect& rect) {
    gl().glViewport(rect.x, rect.y, rect.width, rect.height);
}

void GraphicsDriver_Gl::applyScissor(uint64_t packedRect) {
    gl().glScissor(int16_t(packedRect & 0xFFFF), int16_t((packedRect >> 16) & 0xFFFF),
                   GLsizei((packedRect >> 32) & 0xFFFF), GLsizei(packedRect >> 48));
}

void GraphicsDriver_Gl::setClearColor(float r, float g, float b, float a) {
    if (clearColor_[0] == r && clearColor_[1] == g && clearColor_[2] == b && clearColor_[3] == a) return;
    clearColor_[0] = r;
    clearColor_[1] = g;
    clearColor_[2] = b;
    clearColor_[3] = a;
    gl().glClearColor(r, g, b, a);
}

}  // namespace keld
