#pragma once
// The renderer front end: one object, made by initGraphics, that owns the
// pass chain, the frame's GPU data (transient geometry buffers, the camera
// and light blocks, a pool of per-draw uniform buffers), the shared GPU
// objects (full-screen quads, the identity transform block, the shared block
// bindings) and the deferred release of GPU objects. It runs the frame:
// beginFrame, finalRender, endFrame and afterFrame, all on the
// game-and-render thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"
#include "engine/graphics/options/GraphicsOptionSet.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/graphics/renderer/ReleaseRing.h"
#include "engine/graphics/renderer/RenderPass.h"
#include "engine/graphics/renderer/RenderSettings.h"
#include "engine/graphics/renderer/ScreenshotController.h"
#include "engine/graphics/renderer/ShadowCasterRecord.h"
#include "engine/graphics/renderer/UniformBufferPool.h"
#include "engine/graphics/queues/VertexAppend.h"

namespace keld {

class KdBuffer;
class KdFramebuffer;
class KdIndexBuffer;
class KdRenderableObject;
class KdShaderPipeline;
class KdShaderUniformLinker;
class KdTexture;
class KdUniformBuffer;
class ReferenceObject;
class RenderLayer;
class RenderQueue;
class RenderQueueUnorderedBatch;
class TextureSet;
class VertexSource;
struct RenderCamera;
struct RenderStateRecord;

// A draw command queued for after the main pass.
struct QueuedDrawCommand {
    std::string name;
    uint64_t values[2] = {0, 0};
};

// A shared uniform block binding: the buffer and byte offset draws bind for
// the block unless they bind their own.
struct BlockBinding {
    KdUniformBuffer* buffer = nullptr;
    uint32_t offset = 0;
    // Which shared buffer the binding names across a release of the device
    // resources: 0 none, -1 the camera block, -2 the identity transform block.
    int8_t marker = 0;
};

// A light as the forward pass takes it: nine parameter floats and a 4x4
// matrix, and where its record lies in this frame's light block.
struct ForwardLight {
    float parameters[9] = {};
    float matrix[16] = {};
    uint32_t recordOffset = 0;
};

// The forward pass's lights: at most eight plain lights, and the staging of
// the one drawn with its shadow.
struct ForwardLights {
    static constexpr int kMaxLights = 8;
    float parameters[kMaxLights][9] = {};
    float matrices[kMaxLights][16] = {};
    int32_t count = 0;
    float shadowedParameters[9] = {};
    float shadowedMatrix[16] = {};
};

// The "BlurParams" block as the blur shaders read it (132 bytes): the
// kernel's weights and offsets, four floats by four, the depth-of-field
// focus, the source's texel size and the bloom strength.
struct BlurParamsBlock {
    float weights[12] = {};
    float offsets[12] = {};
    float reserved[4] = {};
    float dofFocus[2] = {};
    float pixelDims[2] = {};
    float bloomStrength = 0.0f;
};
static_assert(sizeof(BlurParamsBlock) == 132, "the BlurParams block layout");

// The deferred pass's depth-linearisation values of the first 3D camera:
// three projection terms (w, m, l) and the linear terms (scale, offset,
// far - near, near).
struct DeferredDepthValues {
    float projection[3] = {0.0f, 1.0f, 0.0f};
    float linear[4] = {0.0f, 0.0f, 1.0f, 0.0f};
};

// The ambient-occlusion result the deferred light draws may sample (slot 6):
// the texture, and a flag that keeps the occlusion key bits off.
struct AmbientOcclusionTarget {
    KdTexture* texture = nullptr;
    uint8_t keepKeyBitsOff = 0;
};

class IGraphics : public EventDispatcher, public FrameState {
public:
    // Types of the events dispatched on the renderer.
    static constexpr int EVENT_SHADOWS_CHANGED = 0;
    static constexpr int EVENT_VOLUMETRIC_RESET = 1;
    static constexpr int EVENT_FOG_CHANGED = 2;
    static constexpr int EVENT_LIGHTING_QUALITY = 3;
    static constexpr int EVENT_AMBIENT_OCCLUSION = 4;
    static constexpr int EVENT_MAIN_PASS_REPLACED = 5;
    static constexpr int EVENT_AMBIENT_OCCLUSION_PARAMETERS = 6;
    static constexpr int EVENT_APPROXIMATE_SHADOWS = 7;
    static constexpr int EVENT_ANTI_ALIASING = 8;

    static constexpr int kTransientSlots = 3;
    // Two records of nine view corners (27 floats) after the counted bytes.
    static constexpr uint32_t kViewCornerBytes = 108;
    static constexpr uint32_t kLightBlockBytes = 0x100000;
    static constexpr int kCommandBuckets = 10;

    // Makes the two shadow caster queues, has the driver make its shared
    // renderable, then makes the device resources. Listens for
    // INITIALIZE_STATICS (the caster queues' shader and flags) and
    // RELEASE_RESOURCES (the caster queues deleted), and installs the
    // clearing of every render queue as the frame's end of draw.
    IGraphics();
    // Releases the device resources, then ends three frames so that every
    // released object is freed.
    ~IGraphics() override;

    // --- Set-up -----------------------------------------------------------
    // Clears the frame statistics, the custom uniforms and tilings.
    virtual void resetFrameState();
    // Builds the pass chain, registers the graphics options, restores the
    // saved ones and applies them.
    virtual void init();
    // The volumetric-shadows, shadow-map and main passes, in chain order.
    // The shadow passes exist only once their creators are installed; the
    // main pass is the forward pass unless lighting is deferred and a
    // deferred pass can be made. The renderer owns them.
    void buildPassChain();
    // Makes a pass for the chain; null makes none. The creators are given
    // the renderer, whose shadowSoftness the volumetric pass takes.
    using PassCreator = RenderPass* (*)(IGraphics& graphics);
    static void setVolumetricShadowsPassCreator(PassCreator creator);
    static void setShadowMapPassCreator(PassCreator creator);
    static void setDeferredLightingPassCreator(PassCreator creator);
    // The forward pass registers its creator itself, from static
    // initialisation: it is there in every run.
    static void setForwardLightingPassCreator(PassCreator creator);

    // --- Graphics options (IGraphicsOptions.cpp) ----------------------------
    // The built-in options in their order, then the boot-up's configurations.
    void registerOptions();
    // The saved preferences by value text, in three rounds: values without a
    // bar, then configurations except "config_graphics", then that one. Keys
    // without an option are ignored.
    void restoreOptions();
    // Configurations first ("config_graphics", then the others in key order),
    // then every changed plain option's effect in key order; the effective
    // value texts are saved, then the lighting path and the render scale
    // follow.
    virtual void applyOptions();
    void showAllOptions() { graphicsOptions.showAll(); }
    void hideAllOptions() { graphicsOptions.hideAll(); }
    void showShadowOptions() { graphicsOptions.showShadows(); }
    void hideShadowOptions() { graphicsOptions.hideShadows(); }
    void showOption(std::string_view key) { graphicsOptions.show(key); }
    void hideOption(std::string_view key) { graphicsOptions.hide(key); }
    GraphicsOption* findOption(std::string_view key) const { return graphicsOptions.find(key); }
    // The value text of the option's effective choice; empty when there is
    // no such option or it has no choice.
    std::string optionValueText(std::string_view key) const;
    GraphicsOption* addOptionNamed(std::string_view key, std::string_view name) {
        return graphicsOptions.addNamed(key, name);
    }
    GraphicsOption* addOptionWithLabel(std::string_view key, int label) {
        return graphicsOptions.addWithLabel(key, label);
    }
    void resetOptionToDefault(std::string_view key) { graphicsOptions.resetToDefault(key); }
    void setOptionValue(std::string_view key, std::string_view valueText) {
        graphicsOptions.setValue(key, valueText);
    }
    void setOptionIndex(std::string_view key, int index) { graphicsOptions.setIndex(key, index); }
    // "config_soft_shadows": four configurations of the soft-shadow options.
    GraphicsOption* addSoftShadowsConfig();
    std::map<std::string, GraphicsOption*> visibleOptionsByName() const { return graphicsOptions.visibleByName(); }
    // The render scale of a resolution level (held to 0-2) on this device.
    static float renderScaleForLevel(int level);
    // The lighting settings block from the option state: F the
    // "ambient_occlusion" bit, S the reflection level, the ambient-occlusion
    // value 1 while SSAO is on, and the fog byte.
    void refreshLightingSettings();
    GraphicsOptionSet graphicsOptions;

private:
    // One plain option's effect on the renderer.
    void applyOptionEffect(const std::string& key, const std::string& text);
    void dispatchOptionEvent(int type);

public:
    virtual void createDeviceResources();
    virtual void releaseDeviceResources();
    bool deviceResourcesLost() const { return deviceResourcesLost_; }

    // --- Frame ------------------------------------------------------------
    virtual void requestVolumetricReset() { volumetricResetPending_ = true; }
    // Adds the frame's step to the time, counts the frame number, hands a
    // changed global specular and gloss to the display objects, and runs a
    // pending volumetric reset: staticCasters emptied, then event 1.
    virtual void beginFrame(float frameStep);
    virtual void setFillingLayer(RenderLayer* layer) { fillingLayer = layer; }
    virtual void setCurrentCamera(RenderCamera* camera) { currentCamera = camera; }
    const LightingSettings& getLightingSettings() const { return lightingSettings; }
    LightingSettings& getLightingSettings() { return lightingSettings; }
    // Prepares, counts, fills and renders every pass (see the frame order in
    // IGraphicsFrame.cpp).
    virtual void finalRender();
    // Per-frame clean-up after the queues were cleared: the shadow caster
    // queues, the receiver queue and both caster lists are emptied.
    virtual void afterFrame();
    // Frees the objects released three frames ago, ring by ring.
    virtual void endFrame();

    // --- Deferred release (any thread; null does nothing) -----------------
    void releaseVertexBuffer(KdBuffer* buffer) override { vertexBufferRing_.release(buffer); }
    void releaseIndexBuffer(KdIndexBuffer* buffer) override { indexBufferRing_.release(buffer); }
    void releaseUniformBuffer(KdUniformBuffer* buffer) override { uniformBufferRing_.release(buffer); }
    void releaseRenderable(KdRenderableObject* renderable) override { renderableRing_.release(renderable); }
    void releaseFramebuffer(KdFramebuffer* framebuffer) override { framebufferRing_.release(framebuffer); }
    // The environment map lets go of a texture released here first.
    void releaseTexture(KdTexture* texture) override;
    void releaseTextureSet(TextureSet* set) override { textureSetRing_.release(set); }
    void releasePipeline(KdShaderPipeline* pipeline) override { pipelineRing_.release(pipeline); }
    // Objects waiting in all rings.
    size_t pendingReleases() const;

    // --- Frame data -------------------------------------------------------
    KdIndexBuffer* transientIndexBuffer() const { return transientIndex_[transientSlot_]; }
    KdBuffer* transientVertexBuffer() const { return transientVertex_[transientSlot_]; }
    int transientSlot() const { return transientSlot_; }
    KdUniformBuffer* acquireUniformBuffer() override { return uniformPool_.acquire(); }
    void advanceUniformBufferPool() { uniformPool_.advance(); }
    UniformBufferPool& uniformBufferPool() { return uniformPool_; }
    const CameraBlock& cameraBlock() const override { return cameraBlock_; }
    KdUniformBuffer* lightBlock() const { return lightBlock_; }
    // Where the passes' vertices end and the view corners begin in this
    // frame's vertex buffer.
    uint32_t viewCornersOffset() const { return viewCornersOffset_; }

    // Copies the drawable's vertices and indices into a batch's streams.
    uint32_t appendVertices(VertexSource& geometry, VertexStream* streams, int streamCount,
                            const VertexAppendContext& context) {
        return keld::appendVertices(geometry, streams, streamCount, context);
    }
    void appendIndices(VertexBatch& batch, const uint16_t* indices, uint32_t triangleCount, bool flip) {
        keld::appendIndices(batch, indices, triangleCount, flip);
    }
    // Nine points (27 floats), rows y1, 0, y0 and within a row x0, 0, x1:
    // position - axis Z + x * axis X + y * axis Y.
    static void writeViewCorners(const RenderCamera& camera, float x0, float x1, float y0, float y1, float* out);

    // --- Queued draw commands -----------------------------------------------
    void queueDrawCommand(const std::string& name, uint64_t a, uint64_t b);
    // Hands every queued command to the driver, in order, and empties the
    // list.
    void flushQueuedCommands();
    // The shader warm-up header on standard output; the list itself goes to
    // the debug log.
    void printShaderWarmupList();
    // Marks a bucket (0-9) to be drawn after the main pass this frame.
    void requestCommandBucket(int bucket);
    // Draws every queued command whose list index modulo 10 is the bucket.
    void drawQueuedCommands(int bucket);
    void drawCommand(const QueuedDrawCommand& command);
    const std::vector<QueuedDrawCommand>& queuedDrawCommands() const { return queuedCommands_; }

    // --- Full-screen quads --------------------------------------------------
    // The near (depth 0) or far (depth 1) quad, without or with texture
    // coordinates, drawn with the pipeline and render state.
    void drawQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) override;
    void drawFarQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) override;
    void drawTexturedQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state);
    void drawTexturedFarQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state);
    // Applies the state and pipeline on the renderable, sources the position
    // attribute from the quad buffer at the byte offset (and with the flag
    // the texture coordinates 48 bytes further), and draws 4 vertices as a
    // triangle strip. Nothing without a pipeline.
    void drawRenderable(KdRenderableObject* renderable, KdShaderPipeline* pipeline, bool withTexture,
                        uint32_t byteOffset, const RenderStateRecord& state);
    KdBuffer* quadVertexBuffer() const { return quadBuffer_; }

    // --- Uniforms -----------------------------------------------------------
    // The factory's linker for a uniform with its value source: a renderer
    // value (uniformValues, globalColor) or a position inside a uniform
    // block (value-source code = the block id); code 9 without a source.
    KdShaderUniformLinker* createUniformLinker(int uniformId, int typeCode) override;
    const BlockBinding& blockBinding(int blockId) const { return blockBindings_[blockId % kUniformBlockCount]; }
    void setBlockBinding(int blockId, KdUniformBuffer* buffer, uint32_t offset) override;
    // A dying uniform buffer leaves every shared block binding.
    void forgetUniformBuffer(KdUniformBuffer* buffer) override;
    KdUniformBuffer* identityTransformBlock() const override { return identityBlock_; }

    // --- Passes -------------------------------------------------------------
    RenderPassChain& passChain() { return chain_; }
    RenderPass* mainPass() const { return mainPass_; }
    // Installs or replaces the main pass (which belongs to the chain): the
    // layers' queues leave every pass and join the new one (see
    // attachLayerQueues), then EVENT_MAIN_PASS_REPLACED. Nothing when the
    // pass is already the main pass.
    void setMainPass(RenderPass* pass);
    // The render-to-texture passes of this frame, in request order; emptied
    // after the final render ended them.
    std::vector<RenderPass*>& renderToTexturePasses() { return renderToTexturePasses_; }
    // The lighting pass the renderer made and owns (forward or deferred).
    // It is the main pass unless another pass stands in for it.
    RenderPass* builtMainPass() const { return builtMainPass_.get(); }
    RenderPass* volumetricShadowsPass() const { return volumetricPass_.get(); }
    RenderPass* shadowMapPass() const { return shadowMapPass_.get(); }

    // --- Lighting mode ----------------------------------------------------------
    // Stores the flag; when it turns on, deferred lighting is supported and
    // the "lighting" option does not choose forward ("0"), switches to it.
    void setDeferredLightingAllowed(bool allowed);
    // At least 600 MB of memory; Metal; OpenGL ES 3 with a GPU power above 2
    // and usable compressed textures. False without a device.
    bool isDeferredLightingSupported() const;
    // The lighting pass while lighting is deferred, else null.
    RenderPass* deferredLightingPass() const;
    // Replaces the forward pass by a deferred one in its place, lets the
    // running application set up its graphics again, then event 5. Null
    // (nothing changed) when deferred lighting is not supported or no
    // deferred pass can be made; the lighting pass otherwise.
    RenderPass* useDeferredLighting();
    // The same back to forward lighting; nothing while lighting is forward.
    RenderPass* useForwardLighting();

    RenderSettings* renderSettings() { return &settings_; }

    // --- Fog, colours and lights ---------------------------------------------
    // Colour 0xRRGGBB; parameters (start, end, 1 / (end - start)); the fog
    // ends at `end`.
    virtual void setLinearFog(uint32_t rgb, float start, float end);
    // Colour 0xRRGGBB; parameters (3 squared / 2 plain, density, 0); the fog
    // ends where less than 1/255 of an object shows through.
    virtual void setExponentialFog(uint32_t rgb, bool squared, float density);
    // Switching fog on or off refreshes every display object's materials and
    // dispatches EVENT_FOG_CHANGED; new values while it stays on do neither.
    virtual void disableFog();
    bool isFogEnabled() const { return settings_.fogEnabled; }
    // r, g, b 0-255, a 0-1.
    virtual void setGlobalColor(int r, int g, int b, float a);
    virtual void setGlobalColorPacked(uint32_t rgba);
    virtual void setAmbientColor(float r, float g, float b);
    // A plain light takes the next of eight forward-light slots (later ones
    // are ignored). The shadowed light points the Light block binding at its
    // record (its offset + index light units) and fills the shadowed staging.
    virtual void addLight(const ForwardLight& light, bool shadowed, int index);
    // Empties the forward-light slots.
    void clearForwardLights() { forwardLights.count = 0; }
    // x held to 0.001 or more: (1 / x - 1, x), the first 0 above 0.999.
    virtual void setLightMapModifier(float x);
    // Loads the named texture as the environment map (an empty name, or one
    // that cannot be loaded, clears it) and hands it to the models that
    // reflect it. The same name again does nothing.
    virtual void setReflectionMap(const std::string& name);
    const std::string& reflectionMapName() const { return reflectionMapName_; }
    // The texture registry's side of setReflectionMap: the named texture
    // loaded (null when it cannot be) and its GPU texture.
    using ReflectionMapLoader = ReferenceObject* (*)(const std::string& name, KdTexture** gpuTexture);
    static void setReflectionMapLoader(ReflectionMapLoader loader);
    ForwardLights forwardLights;

    // --- Blur -------------------------------------------------------------------
    // Key bits of the blur shaders (family 6).
    static constexpr int kBlurFamily = 6;
    static constexpr uint64_t kBlurRadiusMask = 0xFF;
    static constexpr uint64_t kBlurStageGenerateBloom = uint64_t(1) << 8;
    static constexpr uint64_t kBlurStageX = uint64_t(1) << 9;
    static constexpr uint64_t kBlurStageY = uint64_t(1) << 10;
    static constexpr uint64_t kBlurStageFinalBlend = uint64_t(1) << 11;
    static constexpr int kBlurShader = 6;
    // Copies up to twelve weights and offsets into the BlurParams staging
    // when the radius differs from the one copied last.
    void setBlurKernel(const std::vector<float>& weights, const std::vector<float>& offsets, int32_t radius);
    // One blur step into the bound framebuffer: the kernel's key (family 6,
    // the X or Y stage, its radius), the source on unit 0, the textured near
    // quad. Nothing for an empty kernel or without a source.
    void blur(KdTexture* source, const GaussianKernel& kernel, bool horizontal, uint64_t renderState);
    // Uploads the BlurParams staging and binds it as the shared block.
    void uploadBlurParams();
    BlurParamsBlock blurParams;

    // --- Screenshots --------------------------------------------------------
    // Arms a capture of the region (layout units) at the output size.
    virtual void requestScreenshot(int32_t outputWidth, int32_t outputHeight, float x, float y, float width,
                                   float height) {
        screenshots_.request(outputWidth, outputHeight, x, y, width, height);
    }
    ScreenshotController& screenshotController() { return screenshots_; }
    // A capture is armed: the pass drawing the final image captures it.
    bool screenshotCapturing() const { return screenshots_.pending(); }

    // --- Queues -------------------------------------------------------------
    // A queue's draws begin: it becomes the current queue and its camera (when
    // it has one) the current camera.
    void beginQueue(RenderQueue* queue, RenderCamera* camera) override;
    // The shadow-map casters: 0 "shadow_map0", 1 "shadow_map0_da" (alpha
    // tested); null before a renderer made them and after their release.
    static RenderQueueUnorderedBatch* shadowCasterQueue(int index);
    // Both caster queues draw built-in shader 3 with its table type; the
    // second takes the alpha-tested drawables.
    void setUpShadowCasterQueues();
    void releaseShadowCasterQueues();

    // --- Volumetric shadows: what casters and receivers hand the pass -------
    // Casters handed over on the volumetric reset (event 1) by objects that
    // stay in place. Emptied by beginFrame just before it dispatches a
    // requested reset, and after every drawn frame.
    ShadowCasterList staticCasters;
    // Casters handed over during the render walk; emptied after every drawn
    // frame.
    ShadowCasterList frameCasters;
    // The receivers' depth queue "vshadow_depth" (mask 0); emptied after
    // every drawn frame.
    RenderQueueUnorderedBatch* receiverQueue() const { return receiverQueue_; }
    // 1: the casters of draw entries outside the view are not handed over.
    uint8_t skipCulledShadowCasters = 1;
    // The model-drawing switch models are to test when they fill the render
    // queues; on at start, the game turns it off. Nothing reads it yet.
    bool drawModels = true;
    // With deferred lighting, the volumetric shadows are drawn per light.
    bool perLightShadowVolumes = false;
    // The deferred pass's values (see DeferredDepthValues) and its occlusion
    // result while occlusion runs.
    DeferredDepthValues deferredDepthValues;
    AmbientOcclusionTarget ambientOcclusionTarget;
    // The engine's noise-normals texture, found through a look-up the
    // resources install (null without one).
    using TextureLookup = KdTexture* (*)();
    static void setNoiseNormalsLookup(TextureLookup lookup);
    static KdTexture* noiseNormalsTexture();
    // The shadow-map caster record sets an object keeps (caster queue pairs).
    static int32_t getShadowCasterSetCount() { return 1; }
    // The shadow map receivers sample (texture slot 4) and the volumetric
    // pass's result (slot 13); null until the passes make them.
    KdTexture* shadowMapTexture() const { return shadowMapTexture_; }
    KdTexture* volumetricShadowTexture() const { return volumetricShadowTexture_; }
    void setShadowMapTexture(KdTexture* texture) { shadowMapTexture_ = texture; }
    void setVolumetricShadowTexture(KdTexture* texture) { volumetricShadowTexture_ = texture; }

    // --- Light draws ----------------------------------------------------------
    // The shadow cascade the next light draw samples (index -1: none).
    void setShadowCascade(int index, const float viewProjection[16], const float scale[3], const float offset[3]);
    // A stencil bit of the current framebuffer held for a light volume: the
    // framebuffer's next free mask bit (0 without one). Releasing gives it
    // back; both are idempotent.
    int reserveStencilBit();
    void releaseStencilBit() { reservedStencilBit_ = -1; }
    int reservedStencilBit() const { return reservedStencilBit_; }

private:
    void renderFramePasses();
    // Fog on: a change refreshes the materials and tells of it.
    void switchFogOn();
    void uploadCameraBlock();
    void uploadLightBlock();
    void fillTransientGeometry();
    void coverSizeTransition();

    ReleaseRing<KdBuffer> vertexBufferRing_;
    ReleaseRing<KdIndexBuffer> indexBufferRing_;
    ReleaseRing<KdUniformBuffer> uniformBufferRing_;
    ReleaseRing<KdRenderableObject> renderableRing_;
    ReleaseRing<KdFramebuffer> framebufferRing_;
    ReleaseRing<KdTexture> textureRing_;
    ReleaseRing<TextureSet> textureSetRing_;
    ReleaseRing<KdShaderPipeline> pipelineRing_;

    // Sets the lighting mode and puts the pass `create` makes in the
    // lighting pass's place (in the chain, and as main pass when it was).
    RenderPass* switchLightingPass(int mode, PassCreator create);

    RenderPassChain chain_;
    RenderPass* mainPass_ = nullptr;
    std::unique_ptr<RenderPass> volumetricPass_;
    std::unique_ptr<RenderPass> shadowMapPass_;
    std::unique_ptr<RenderPass> builtMainPass_;
    std::string reflectionMapName_;
    Reference reflectionTexture_;
    int32_t blurRadius_ = -1;
    KdUniformBuffer* blurBlock_ = nullptr;
    std::vector<RenderPass*> renderToTexturePasses_;
    RenderSettings settings_;
    ScreenshotController screenshots_;

    KdIndexBuffer* transientIndex_[kTransientSlots] = {};
    KdBuffer* transientVertex_[kTransientSlots] = {};
    int transientSlot_ = 0;
    GeometryCount fillSizes_;
    uint32_t viewCornersOffset_ = 0;
    CameraBlock cameraBlock_;
    bool cameraBlockMade_ = false;
    KdUniformBuffer* lightBlock_ = nullptr;
    UniformBufferPool uniformPool_;

    KdBuffer* quadBuffer_ = nullptr;
    KdRenderableObject* nearQuad_ = nullptr;
    KdRenderableObject* farQuad_ = nullptr;
    KdUniformBuffer* identityBlock_ = nullptr;
    BlockBinding blockBindings_[kUniformBlockCount];
    bool deviceResourcesLost_ = false;

    std::vector<QueuedDrawCommand> queuedCommands_;
    std::vector<int> pendingBuckets_;
    bool volumetricResetPending_ = false;
    RenderQueueUnorderedBatch* receiverQueue_ = nullptr;
    KdTexture* shadowMapTexture_ = nullptr;
    KdTexture* volumetricShadowTexture_ = nullptr;
    float handedSpecular_ = -1.0f;
    float handedGlossMultiplier_ = 1.0f;
    float handedGlossAdd_ = 0.0f;
    int reservedStencilBit_ = -1;
    // The size-transition cover's clock: started on its first frame.
    bool transitionTiming_ = false;
    double transitionStart_ = 0.0;
};

}  // namespace keld
