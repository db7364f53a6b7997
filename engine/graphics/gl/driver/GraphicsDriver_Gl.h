#pragma once
// The OpenGL ES 2 / 3 driver: probes the context into the capability flags,
// puts GL into a known state and from then on owns the GL pipeline state.
// Every setter compares with its cached value first and calls GL only on a
// change; GL errors are never queried, so a call GL refuses leaves the cache
// holding the requested value. The GL objects of the back end reach GL state
// through the one driver, GraphicsDriver_Gl::instance().

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/graphics/gl/GlFunctions.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"

namespace keld {

class KdBuffer_Gl;

class GraphicsDriver_Gl : public KdGraphicsDriver {
public:
    static constexpr int kTextureKinds = 3;  // 2D, 2D array, cube map
    static constexpr int kTextureUnits = 16;
    static constexpr int kMaxUniformBindingCache = 512;

    // Reads the version, vendor and renderer strings (null is fatal) and
    // records them as the GPU's identity. Needs the factory and a current
    // context.
    GraphicsDriver_Gl();
    ~GraphicsDriver_Gl() override;

    // The one GL driver; null while none exists.
    static GraphicsDriver_Gl* instance();
    // The GRAPHICS_CREATE_DRIVER listener: makes and installs the driver when
    // OpenGL ES is the chosen interface.
    static void create(Event* event);

    // The vertex buffer last bound to GL_ARRAY_BUFFER (compared by object).
    static KdBuffer_Gl* boundArrayBuffer;

    // --- What the device can do ---------------------------------------------
    bool supportsBptc() const override { return bptc_; }
    bool supportsAstc() const override { return astc_; }
    bool supportsPvrtc() const override { return pvrtc_; }
    bool supportsAtc() const override { return atc_; }
    bool supportsS3tc() const override { return s3tc_; }
    bool supportsEtc1() const override { return etc1_; }
    bool supportsEtc2() const override { return etc2_; }
    bool isGlDriver() const override { return true; }
    bool supportsVersion3Features() const override { return version_ >= 30; }
    // The recorded OpenGL ES version (20, 30, 31 ...) the driver was made for.
    int version() const { return version_; }

    // --- Base slots ---------------------------------------------------------
    // Probe, capability table, floors and initial GL state, under the
    // graphics lock.
    void initDevice() override;
    void setDepthRange(float nearValue, float farValue) override;
    void setViewports(const ViewportRect* rects, int count) override {}
    // A ready texture binds its GL name on the unit (no call when cached);
    // null or a texture that is not ready unbinds every kind on the unit.
    void bindTexture(KdShader* program, int unit, KdTexture* texture) override;
    void releaseDeviceResources() override {}
    std::string getExtensions() const override { return extensions_; }
    // Under the graphics lock: the current screen framebuffer attaches its
    // textures and binds, then each request is built in order.
    void precompileShaders(const std::vector<ShaderRequest>& requests) override;
    // Level 0 as RGBA8, the picture's top row first; empty for a texture a
    // framebuffer cannot hold (compressed, depth, integer or float formats);
    // width x height x 4 zero bytes for one without storage (textures/).
    std::vector<uint8_t> readTexturePixels(KdTexture* texture) override;
    // The base's, then the platform's answers: whether it owns the storage,
    // and the textures' screen storage (framebuffers/).
    void createScreenFramebuffers(int count, uint8_t colorFormat, uint8_t depthFormat) override;
    void finishCurrentPass() override {}
    void onBeginFrame() override {}
    void onBeginCommands() override {}
    // Finishes the current screen framebuffer unless the program is quitting.
    void onEndFrame() override;

    // Cached glClearColor.
    virtual void setClearColor(float r, float g, float b, float a);

    // --- State for the GL objects -------------------------------------------
    // Culling, depth test and function, depth range, depth writes, stencil
    // and scissor from a render-state word; the scissor rectangle is used
    // when the word's scissor bit is set, else the whole current framebuffer.
    void applyRenderState(uint64_t packedScissor, uint64_t word);
    void enableBlending();
    void disableBlending();
    // 0 alpha, 1 additive, 2 reverse-subtractive; 3 leaves the blend function
    // of the last of 0-2 in place.
    void setBlendMode(uint8_t mode);
    void enableColorWrites();
    void disableColorWrites();
    void holdDestinationAlpha(bool hold) override;
    void useProgram(GLuint program);
    void enableDepthTest();
    void enableDepthWrites();
    void enableStencilTest();
    void setStencilWriteMask(uint32_t mask);
    void disableScissorTest();
    // For uploads and parameter changes: makes the unit active, binds the
    // name on a change and returns the kind's target.
    GLenum bindTextureTarget(int kind, int unit, GLuint name);
    // Before a texture is deleted: every unit and kind holding the name binds
    // 0 (name 0 does nothing).
    void forgetTexture(GLuint name);
    // glBindBufferRange(GL_UNIFORM_BUFFER) unless the binding holds the same
    // range; a binding past the cache grows it to binding + 32 entries.
    void bindUniformBufferRange(GLuint binding, GLuint buffer, GLintptr offset, GLsizeiptr size);
    // When a buffer is deleted: every binding of the name becomes unknown.
    void forgetUniformBuffer(GLuint name);
    void bindRenderbuffer(GLuint name);
    void bindDrawFramebuffer(GLuint name);
    void bindReadFramebuffer(GLuint name);
    // Both framebuffer bindings at once.
    void bindFramebuffer(GLuint name);
    // The name followed by a blank occurs in the extension list ("EXT_x"
    // therefore also finds "GL_EXT_x").
    bool hasExtension(std::string_view name) const;

    // --- Cache, read by tests -------------------------------------------------
    GLuint textureBinding(int kind, int unit) const;
    int activeTextureUnit() const { return activeUnit_; }
    size_t uniformBindingCacheSize() const { return uniformBindings_.size(); }
    int32_t maxUniformBufferBindings() const { return maxUniformBindings_; }
    uint8_t blendMode() const { return blendMode_; }
    GLuint currentProgram() const { return program_; }

protected:
    // The base's cached setters reach GL here: glViewport, glScissor (x and
    // y sign-extended) and glLineWidth.
    void applyViewport(const ViewportRect& rect) override;
    void applyScissor(uint64_t packedRect) override;
    // Layout units to pixels by the viewport's share of the stage width; at
    // least 1 pixel (GL refuses 0).
    int32_t lineWidthOnDevice(int32_t width) const override;
    void applyLineWidth(int32_t pixels) override;

private:
    struct UniformBinding {
        int32_t buffer = -1;
        int32_t offset = -1;
        int32_t size = -1;
    };

    void probeExtensions();
    void probeCapabilities();
    void setInitialState();
    void activateUnit(int unit);
    void applyStencil(uint64_t word);
    void setCulling(bool enabled, bool back);
    void setDepthTest(bool enabled, uint8_t function);
    void setDepthWrites(bool enabled);
    void setStencilTest(bool enabled);
    void setScissorTest(bool enabled);

    int version_ = 0;
    std::string extensions_;
    bool bptc_ = false, astc_ = false, pvrtc_ = false, atc_ = false, s3tc_ = false, etc1_ = false, etc2_ = false;
    bool cullEnabled_ = false;
    bool cullBack_ = true;
    bool depthTest_ = false;
    uint8_t depthFunction_ = 1;
    bool stencilTest_ = false;
    bool depthWrites_ = true;
    bool colorWrites_ = true;
    bool scissorTest_ = false;
    bool blending_ = false;
    uint8_t blendMode_ = 0;
    // The last of modes 0-2 applied to GL: what mode 3 leaves in place.
    uint8_t blendFunctionMode_ = 0;
    int8_t stencilFunction_ = 7;
    int32_t stencilReference_ = 255;
    int32_t stencilReadMask_ = 255;
    int32_t stencilWriteMask_ = -1;
    uint8_t stencilOps_[6] = {};  // back: fail, depth fail, pass; then front
    GLuint program_ = 0;
    GLuint renderbuffer_ = 0;
    GLuint drawFramebuffer_ = 0;
    GLuint readFramebuffer_ = 0;
    int32_t activeUnit_ = 0;
    GLuint textures_[kTextureKinds][kTextureUnits] = {};
    float depthRange_[2] = {0.0f, 1.0f};
    float clearColor_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t maxUniformBindings_ = 0;
    std::vector<UniformBinding> uniformBindings_;
};

// The engine's uniform type code of a type glGetActiveUniform reports:
// 1 GL_INT, 2-4 float vectors, 5 2D samplers, 6 2D array sampler, 7 mat3,
// 8 mat4, 9 cube sampler, 10 shadow sampler, 0 GL_FLOAT and anything else.
int uniformTypeFromGl(GLenum type);

// The texture target of a kind (0 2D, 1 2D array, 2 cube map; others 2D).
GLenum glTextureTarget(int kind);

}  // namespace keld
