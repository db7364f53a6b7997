#pragma once
// The abstract graphics driver: the one object through which the renderer
// reaches the graphics API for everything no GPU object owns (state,
// viewports, texture binding, per-draw uniforms, frame begin and end). Back
// ends derive from it and install it in answer to GRAPHICS_CREATE_DRIVER. The
// base owns the default objects (id 0 of every registry), the screen
// framebuffers, the shared renderable, the uniform block sizes and the
// texture binding loops.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/context/ViewportRect.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/graphics/shader/keys/ShaderStateKey.h"
#include "engine/graphics/objects/KdFramebuffer.h"

namespace keld {

class KdBuffer;
class KdIndexBuffer;
class KdRenderableObject;
class KdShader;
class KdShaderPipeline;
class KdTexture;
class KdUniformBuffer;
class TextureSet;
struct QueuedDrawCommand;

// One shader to build ahead of use.
struct ShaderRequest {
    std::string name;
    ShaderStateKey key;
};

class KdGraphicsDriver {
public:
    // Makes, through the factory, one vertex buffer, index buffer and uniform
    // buffer, the default texture and texture set and the default renderable,
    // so that each takes id 0 of its registry.
    KdGraphicsDriver();
    // Releases what the driver still owns (see releaseOwnedObjects).
    virtual ~KdGraphicsDriver();
    KdGraphicsDriver(const KdGraphicsDriver&) = delete;
    KdGraphicsDriver& operator=(const KdGraphicsDriver&) = delete;

    // --- Back end: what the device can do ----------------------------------
    virtual bool supportsBptc() const = 0;
    virtual bool supportsAstc() const = 0;
    virtual bool supportsPvrtc() const = 0;
    virtual bool supportsAtc() const = 0;
    virtual bool supportsS3tc() const = 0;
    virtual bool supportsEtc1() const = 0;
    virtual bool supportsEtc2() const = 0;
    virtual bool isGlDriver() const = 0;
    // Whether the device samples a compressed format code (14-60), from the
    // answers above.
    bool supportsCompressedCode(int code) const;
    virtual bool supportsVersion3Features() const = 0;

    // --- Base -----------------------------------------------------------
    // `count` framebuffers named "screenfbo", each with a colour and a depth
    // texture of the screen size; a mismatch between them is fatal.
    virtual void createScreenFramebuffers(int count, uint8_t colorFormat, uint8_t depthFormat);
    // Hands the shared renderable to the deferred release and releases the
    // GPU objects of every screen framebuffer and its attachments.
    virtual void releaseScreenFramebuffers();
    virtual void createSharedRenderable();
    // Passes a queued draw command on; nothing in the base.
    virtual void drawCommand(const QueuedDrawCommand& command) {}
    // Clears the current framebuffer, sizes every screen attachment to the
    // screen, then onBeginFrame.
    virtual void beginFrame();
    virtual void beginCommands();
    // onEndFrame, then clears the current framebuffer.
    virtual void endFrame();
    // Makes the permutation of a built-in or named shader ready, with a
    // default camera as the current one meanwhile.
    virtual void precompileShader(const std::string& name, const ShaderStateKey& key);
    // Sets the program's linkers for the next draw.
    virtual void applyShaderUniforms(KdShader* program, KdShaderPipeline* pipeline, bool flag);
    // For each sampler {slot, unit}: the texture of that slot.
    virtual void bindSlotTextures(KdTexture* const* slotTextures, KdShader* program);
    // For each sampler: the set's texture of the slot, or none without a set.
    virtual void bindTextureSetTextures(const TextureSet* set, KdShader* program);
    // The 16 unit texture ids (Algorithms of the driver).
    virtual void bindUnitTextures(const uint16_t* unitIds, int count, bool perUnit, KdShader* passProgram,
                                  KdShader* program);

    // --- Back end: state ----------------------------------------------------
    // Probes the device into graphicsCapabilities and the fields below.
    virtual void initDevice() = 0;
    virtual void setDepthRange(float nearValue, float farValue) = 0;
    virtual void setViewports(const ViewportRect* rects, int count) = 0;
    // Viewport, scissor and line width are cached here: each setter compares
    // with its cache and reaches the device step below only on a change.
    // Nothing while viewportLocked is set; else the depth range, then the
    // viewport.
    virtual void setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearValue,
                             float farValue);
    virtual ViewportRect getViewport() const { return viewport_; }
    // Packed x (int16), y (int16), width, height; nothing while scissorLocked.
    virtual void setScissor(uint64_t packedRect);
    virtual uint64_t getScissor() const { return scissor_; }
    // Binds a texture (or none) at a unit for the program.
    virtual void bindTexture(KdShader* program, int unit, KdTexture* texture) = 0;
    // The width in layout units; the cache holds what the device was given
    // (lineWidthOnDevice).
    virtual void setLineWidth(int32_t width);
    int32_t lineWidth() const { return lineWidth_; }
    // While held, draws keep the alpha already in the colour target (it
    // carries data of its own there); clears are not meant to run meanwhile.
    virtual void holdDestinationAlpha(bool hold) { alphaHeld_ = hold; }
    bool destinationAlphaHeld() const { return alphaHeld_; }

    virtual KdRenderableObject* getSharedRenderable() const { return sharedRenderable_; }
    // Back end: drops the driver's own API objects.
    virtual void releaseDeviceResources() = 0;
    // The extension list ("" in the base).
    virtual std::string getExtensions() const { return std::string(); }
    // Back end.
    virtual void precompileShaders(const std::vector<ShaderRequest>& requests) = 0;
    virtual std::vector<uint8_t> readTexturePixels(KdTexture* texture) = 0;
    virtual void finishCurrentPass() = 0;
    virtual void onBeginFrame() = 0;
    virtual void onBeginCommands() = 0;
    virtual void onEndFrame() = 0;

    // bindTexture with the program's unit of a sampler (skipped without one).
    void bindShaderTexture(KdShader* program, int samplerIndex, KdTexture* texture);

    // --- Uniform blocks ---------------------------------------------------
    // Rounds the nine block sizes up to the uniform offset alignment.
    void alignUniformBlockSizes();
    // The unrounded size of block 0-8; 0 for another index.
    int32_t uniformBlockSize(int index) const;
    // The size rounded to the alignment (after alignUniformBlockSizes).
    int32_t alignedUniformBlockSize(int index) const;

    // --- Screen framebuffers ----------------------------------------------
    int screenFramebufferCount() const { return int(screenFramebuffers_.size()); }
    KdFramebuffer* screenFramebuffer(int index) const;
    // The entry the frame draws to.
    KdFramebuffer* currentScreenFramebuffer() const { return screenFramebuffer(currentScreenFramebuffer_); }
    void resizeScreenFramebuffers(uint16_t width, uint16_t height);
    void setScreenViewportOverride(int32_t x, int32_t y, int32_t width, int32_t height);

    // --- Default objects --------------------------------------------------
    KdTexture* defaultTexture() const { return defaultTexture_; }
    TextureSet* defaultTextureSet() const { return defaultTextureSet_; }
    KdRenderableObject* defaultRenderable() const { return defaultRenderable_; }
    // 32 x 32, format 9, one level, nearest and clamped, zero-filled whenever
    // it has no uploaded level; made on first request.
    KdTexture* blankTexture();
    // Hands the default objects, the blank texture, the shared renderable and
    // the screen framebuffers to the deferred release (deleted at once when
    // no renderer exists). Graphics shutdown calls it while the renderer can
    // still free them, so that back-end objects die before their driver.
    void releaseOwnedObjects();

    // --- Fields the back ends set -----------------------------------------
    // flags[0] gates integer vertex formats and multiple viewports together
    // with their capability bytes; flags[1] is read by no renderer code.
    uint8_t flags[2] = {1, 1};
    int32_t maxTextureSize = 4096;
    int32_t uniformOffsetAlignment = 1;
    int32_t uniformBlockSizes[kUniformBlockCount];
    int32_t textureImageUnits = 0;
    bool hasShadowSamplers = false;
    // Set true beside hasShadowSamplers by the Metal driver.
    bool hasShadowSamplerCompanion = false;
    bool hasHalfFloatColorBuffers = false;
    bool hasMultiview = false;
    bool hasMultisampledMultiview = false;
    // Several viewports in one pass (Metal GPU family 5 and later).
    bool hasMultipleViewports = false;
    // Draws reach several viewports or layers of one target in one pass
    // (Metal): the shadow-map pass then draws its casters once for all
    // cascades.
    bool hasLayeredDrawing = false;
    bool hasIntegerAttributes = false;
    // While set, setViewport / setScissor do nothing (the shadow-map pass).
    bool viewportLocked = false;
    bool scissorLocked = false;
    // Read by the renderables while the shadow-map pass draws cascades.
    bool cascadeInstancing = false;
    bool cascadeRepetition = false;
    // How the frame's drawable is handed over (the Metal driver keeps 2).
    int32_t frameHandoverMode = 0;

protected:
    // --- Back end: the device steps under the cached setters ---------------
    virtual void applyViewport(const ViewportRect& rect) = 0;
    virtual void applyScissor(uint64_t packedRect) = 0;
    // What the device takes for a width in layout units (the width itself
    // in the base).
    virtual int32_t lineWidthOnDevice(int32_t width) const { return width; }
    virtual void applyLineWidth(int32_t deviceWidth) = 0;
    // The device state was set behind the setters (initial state, several
    // viewports at once): the caches take what it now holds.
    void resetStateCache(const ViewportRect& viewport, uint64_t scissor, int32_t lineWidth);

private:
    void checkScreenFramebuffers() const;

    ViewportRect viewport_{0, 0, 100, 100};
    uint64_t scissor_ = 0;
    int32_t lineWidth_ = 1;
    bool alphaHeld_ = false;

    int32_t alignedBlockSizes_[kUniformBlockCount];
    std::vector<KdFramebuffer*> screenFramebuffers_;
    int currentScreenFramebuffer_ = 0;
    KdRenderableObject* sharedRenderable_ = nullptr;
    KdBuffer* defaultBuffer_ = nullptr;
    KdIndexBuffer* defaultIndexBuffer_ = nullptr;
    KdUniformBuffer* defaultUniformBuffer_ = nullptr;
    KdTexture* defaultTexture_ = nullptr;
    TextureSet* defaultTextureSet_ = nullptr;
    KdRenderableObject* defaultRenderable_ = nullptr;
    KdTexture* blankTexture_ = nullptr;
    bool screenFramebuffersReleased_ = false;
    bool ownedReleased_ = false;
};

}  // namespace keld
