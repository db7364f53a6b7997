// The GL driver's device probe: the extension list, the compressed formats,
// the limits with their floors, the capability flags, and the GL state every
// later setter assumes.

#include <algorithm>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/gl/driver/GraphicsDriver_Gl.h"

namespace keld {

namespace {

constexpr int32_t kMinTextureSize = 4096;
constexpr int32_t kMinUniformAlignment = 32;

GLint integer(GLenum pname) {
    GLint value = 0;
    gl().glGetIntegerv(pname, &value);
    return value;
}

}  // namespace

void GraphicsDriver_Gl::initDevice() {
    GraphicsLockGuard hold;
    probeExtensions();
    probeCapabilities();
    setInitialState();
}

void GraphicsDriver_Gl::probeExtensions() {
    extensions_.clear();
    if (version_ < 30) {
        const GLubyte* list = gl().glGetString(GL_EXTENSIONS);
        if (!list) KELD_LOG_ERROR("the OpenGL ES context reports no extension string");
        fatalAssert(list != nullptr);
        extensions_ = reinterpret_cast<const char*>(list);
        // Every name is followed by a blank, the last one too, or the last
        // extension could never be found.
        if (!extensions_.empty() && extensions_.back() != ' ') extensions_ += ' ';
        return;
    }
    const GLint count = integer(GL_NUM_EXTENSIONS);
    if (count <= 0) KELD_LOG_ERROR("the OpenGL ES 3 context reports no extensions");
    fatalAssert(count > 0);
    for (GLint i = 0; i < count; ++i) {
        if (const GLubyte* name = gl().glGetStringi(GL_EXTENSIONS, GLuint(i))) {
            extensions_ += reinterpret_cast<const char*>(name);
            extensions_ += ' ';
        }
    }
}

bool GraphicsDriver_Gl::hasExtension(std::string_view name) const {
    if (name.empty()) return false;
    const std::string_view list(extensions_);
    for (size_t at = list.find(name); at != std::string_view::npos; at = list.find(name, at + 1)) {
        const size_t end = at + name.size();
        if (end < list.size() && list[end] == ' ') return true;
    }
    return false;
}

void GraphicsDriver_Gl::probeCapabilities() {
    const bool es3 = version_ >= 30;
    auto either = [this](std::string_view first, std::string_view second) {
        return hasExtension(first) || hasExtension(second);
    };
    // ES drivers name BC7 with EXT, the same enum as the ARB name.
    bptc_ = either("GL_ARB_texture_compression_bptc", "GL_EXT_texture_compression_bptc");
    astc_ = either("GL_KHR_texture_compression_astc_hdr", "GL_KHR_texture_compression_astc_ldr");
    pvrtc_ = hasExtension("GL_IMG_texture_compression_pvrtc");
    atc_ = either("GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc");
    s3tc_ = either("GL_EXT_texture_compression_s3tc", "GL_OES_texture_compression_S3TC");
    etc2_ = es3 || hasExtension("GL_OES_compressed_ETC2_RGBA8_texture");
    etc1_ = hasExtension("GL_OES_compressed_ETC1_RGB8_texture");

    hasHalfFloatColorBuffers = hasExtension("GL_EXT_color_buffer_half_float");
    hasMultiview = hasExtension("GL_OVR_multiview2");
    hasMultisampledMultiview = hasExtension("OVR_multiview_multisampled_render_to_texture");
    hasShadowSamplerCompanion = false;

    uniformBindings_.clear();
    if (es3) {
        uniformOffsetAlignment = integer(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT);
        maxUniformBindings_ = integer(GL_MAX_UNIFORM_BUFFER_BINDINGS);
        uniformBindings_.assign(size_t(std::clamp(maxUniformBindings_, 0, kMaxUniformBindingCache)), UniformBinding());
        uniformOffsetAlignment = std::max(uniformOffsetAlignment, kMinUniformAlignment);
    } else {
        maxUniformBindings_ = 0;
        uniformOffsetAlignment = kMinUniformAlignment;
    }
    alignUniformBlockSizes();

    maxTextureSize = std::max(integer(GL_MAX_TEXTURE_SIZE), kMinTextureSize);
    textureImageUnits = integer(GL_MAX_TEXTURE_IMAGE_UNITS);

    GraphicsCapabilities& caps = graphicsCapabilities;
    caps.hasManyTextureUnits = textureImageUnits > 8;
    if (es3) {
        caps.hasStencilBuffer = true;
        hasShadowSamplers = true;
        caps.hasRgTextures = true;
        caps.hasDepthTextures = true;
        caps.hasShaderTextureLod = true;
        caps.hasPackedDepthStencil = true;
    } else {
        caps.hasStencilBuffer = integer(GL_STENCIL_BITS) > 0;
        hasShadowSamplers = hasExtension("GL_EXT_shadow_samplers");
        caps.hasRgTextures = either("EXT_texture_rg", "ARB_texture_rg");
        caps.hasDepthTextures = hasExtension("GL_OES_depth_texture");
        caps.hasShaderTextureLod = hasExtension("GL_EXT_shader_texture_lod");
        caps.hasPackedDepthStencil = either("GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil");
    }
    caps.hasFramebufferFetch = hasExtension("GL_EXT_shader_framebuffer_fetch");
    caps.hasDiscardFramebuffer = es3 || hasExtension("EXT_discard_framebuffer");
    caps.hasNonlinearDepth = hasExtension("GL_NV_depth_nonlinear");
    caps.hasVersion31 = version_ > 30;
    caps.hasVertexTextures = es3;
}

void GraphicsDriver_Gl::setInitialState() {
    GlFunctions& g = gl();
    g.glDisable(GL_CULL_FACE);
    g.glCullFace(GL_BACK);
    g.glDisable(GL_DEPTH_TEST);
    g.glDepthFunc(GL_LESS);
    g.glDisable(GL_SCISSOR_TEST);
    g.glScissor(0, 0, 0, 0);
    g.glDisable(GL_STENCIL_TEST);
    g.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    g.glDepthMask(GL_TRUE);
    g.glDisable(GL_BLEND);
    g.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    g.glStencilFunc(GL_ALWAYS, 255, 255);
    g.glStencilMask(~GLuint(0));
    g.glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    g.glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP);
    g.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Units 8-15 may hold bindings of whoever used the context before; the
    // units GL has (at most the 16 the cache covers) are cleared.
    if (textureImageUnits > 8) {
        const int units = std::min(textureImageUnits, int32_t(kTextureUnits));
        for (int unit = 8; unit < units; ++unit) {
            g.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            g.glBindTexture(GL_TEXTURE_2D, 0);
            if (version_ >= 30) g.glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
            g.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        }
    }
    g.glActiveTexture(GL_TEXTURE0);
    g.glLineWidth(1.0f);
    g.glDepthRangef(0.0f, 1.0f);
    g.glViewport(0, 0, 100, 100);
    g.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    g.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    g.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    cullEnabled_ = false;
    cullBack_ = true;
    depthTest_ = false;
    depthFunction_ = 1;
    scissorTest_ = false;
    stencilTest_ = false;
    colorWrites_ = true;
    KdGraphicsDriver::holdDestinationAlpha(false);
    depthWrites_ = true;
    blending_ = false;
    blendMode_ = 0;
    blendFunctionMode_ = 0;
    stencilFunction_ = 7;
    stencilReference_ = 255;
    stencilReadMask_ = 255;
    stencilWriteMask_ = -1;
    std::fill(std::begin(stencilOps_), std::end(stencilOps_), uint8_t(0));
    program_ = 0;
    renderbuffer_ = 0;
    drawFramebuffer_ = 0;
    readFramebuffer_ = 0;
    for (auto& kind : textures_) std::fill(std::begin(kind), std::end(kind), GLuint(0));
    activeUnit_ = 0;
    resetStateCache({0, 0, 100, 100}, 0, 1);
    depthRange_[0] = 0.0f;
    depthRange_[1] = 1.0f;
    clearColor_[0] = clearColor_[1] = clearColor_[2] = 0.0f;
    clearColor_[3] = 1.0f;
}

}  // namespace keld
