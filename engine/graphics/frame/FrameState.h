#pragma once
// The renderer's frame state as the sub-folders beneath the renderer see it:
// the values IGraphics fills each frame and the draws read and write (the
// current camera and queue, option state, per-draw values, shadow cascades,
// light draws), and the few calls they make up into the renderer (deferred
// release, shared block bindings, full-screen quads, the queue in draw),
// which IGraphics implements. IGraphics derives from it, so renderer code
// reads the same names on the renderer itself.

#include <cstdint>

#include "engine/graphics/frame/CameraBlock.h"
#include "engine/graphics/frame/DrawValues.h"
#include "engine/graphics/frame/UniformSources.h"

namespace keld {

class IGraphics;
class KdBuffer;
class KdFramebuffer;
class KdIndexBuffer;
class KdRenderableObject;
class KdShaderPipeline;
class KdShaderUniformLinker;
class KdTexture;
class KdUniformBuffer;
class RenderLayer;
class RenderQueue;
class TextureSet;
struct RenderCamera;
struct RenderStateRecord;

// The lighting values the shader keys of the layers read: a flag byte, the
// shadow count, the ambient-occlusion value and the fog byte. Zeros until the
// lighting options write them.
struct LightingSettings {
    uint8_t flags = 0;
    int32_t shadowCount = 0;
    float ambientOcclusion = 0.0f;
    uint8_t fog = 0;
};

class FrameState {
public:
    // --- Calls up into the renderer -----------------------------------------
    // Deferred release (any thread; null does nothing): freed three frames on.
    virtual void releaseVertexBuffer(KdBuffer* buffer) = 0;
    virtual void releaseIndexBuffer(KdIndexBuffer* buffer) = 0;
    virtual void releaseUniformBuffer(KdUniformBuffer* buffer) = 0;
    virtual void releaseRenderable(KdRenderableObject* renderable) = 0;
    virtual void releaseFramebuffer(KdFramebuffer* framebuffer) = 0;
    virtual void releaseTexture(KdTexture* texture) = 0;
    virtual void releaseTextureSet(TextureSet* set) = 0;
    virtual void releasePipeline(KdShaderPipeline* pipeline) = 0;
    // A dying uniform buffer leaves every shared block binding.
    virtual void forgetUniformBuffer(KdUniformBuffer* buffer) = 0;
    // The factory's linker for a uniform with its value source.
    virtual KdShaderUniformLinker* createUniformLinker(int uniformId, int typeCode) = 0;
    // The shared block binding draws bind unless they bind their own.
    virtual void setBlockBinding(int blockId, KdUniformBuffer* buffer, uint32_t offset) = 0;
    virtual KdUniformBuffer* identityTransformBlock() const = 0;
    virtual KdUniformBuffer* acquireUniformBuffer() = 0;
    virtual const CameraBlock& cameraBlock() const = 0;
    // The near (depth 0) and far (depth 1) full-screen quads.
    virtual void drawQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) = 0;
    virtual void drawFarQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) = 0;
    // A queue's draws begin: it becomes the current queue and its camera (when
    // it has one) the current camera.
    virtual void beginQueue(RenderQueue* queue, RenderCamera* camera) = 0;
    void endQueue() { currentQueue = nullptr; }
    // The draw's per-object constants are complete.
    void commitObjectConstants() { ++drawValues.objectCommits; }

    // --- State ----------------------------------------------------------------
    double time = 0.0;
    RenderCamera* currentCamera = nullptr;
    RenderLayer* fillingLayer = nullptr;
    int32_t shadowViewIndex = -1;
    float globalSpecularIntensity = 1.0f;
    float globalGlossMultiplier = 1.0f;
    float globalGlossAdd = 0.0f;
    // The environment maps models reflect: the cube texture, and how many
    // maps are set (none, 0 until environment maps are set).
    KdTexture* environmentCubeTexture = nullptr;
    int32_t environmentMapCount = 0;
    float ambientColor[3] = {0.2f, 0.2f, 0.2f};
    float shadowSoftness = 0.2f;
    float globalColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The other renderer values uniforms read (see UniformSources.h).
    UniformValues uniformValues;
    // 1/width, 1/height, 0.5/width, 0.5/height of the bound framebuffer.
    float texelSize[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // While not 0, the GL renderables' draws use it as the shadow-cascade
    // index (key bits 36-38) instead of the program key's; the shaders'
    // warm-up draws set it.
    int32_t cascadeIndexOverride = 0;
    // The transform block of the next draw (world matrix, inverse rows).
    KdUniformBuffer* currentTransformBlock = nullptr;
    // Option state the options set and passes, shaders and lights read.
    LightingSettings lightingSettings;
    int32_t shadowsMode = 0;  // 0 off, 1 volumetric, 2 shadow map
    int32_t shadowMapResolution = 1024;
    bool trapezoidalProjection = true;
    bool cascadedShadows = false;
    // Where linear fog ends (world units), written by the fog setters; event
    // 2 (EVENT_FOG_CHANGED) tells of a change. Cameras hand it to their
    // layer's objects as the distance they are seen to.
    float fogEnd = 0.0f;
    bool shadowBlur1 = false;
    bool shadowBlur2 = false;
    bool lowLighting1 = false;
    // The main shadow light's cascades, copied each frame.
    float shadowCascadeMatrices[4][16] = {};
    float shadowCascadeValues[4][2][3] = {};
    // The queue whose sub-batches are being drawn, or null.
    RenderQueue* currentQueue = nullptr;
    // What the material state of the next draw publishes.
    DrawValues drawValues;
    // Minus axis Z of the first queue's camera (set by the pass prepare).
    float cameraDirection[3] = {0.0f, 0.0f, -1.0f};
    // Brightness = min(1, percent * 0.01 * scale + offset).
    float brightnessScale = 1.0f;
    float brightnessOffset = 0.0f;

    // Light draws.
    // Scales every light's diffuse and ambient terms.
    float lightIntensityScale = 1.0f;
    int32_t shadowCascadeIndex = -1;
    float shadowCascadeMatrix[16] = {};
    float shadowCascadeScale[3] = {};
    float shadowCascadeOffset[3] = {};
    // The uniform data and byte offset the next draw binds for its own
    // block, and the camera whose block it binds (null: none).
    const void* currentUniformData = nullptr;
    uint32_t currentUniformOffset = 0;
    const RenderCamera* currentUniformCamera = nullptr;
    // While the lights write their records: the mapped start of the light
    // block, from which they take their records' offsets.
    const uint8_t* lightRecordBase = nullptr;
    // The pass of a multi-pass light draw (0 outside one).
    int32_t currentPassIndex = 0;

protected:
    FrameState() = default;
    ~FrameState() = default;
    FrameState(const FrameState&) = delete;
    FrameState& operator=(const FrameState&) = delete;
};

// The running renderer's frame state: graphicsInstance() as its frame state,
// null outside a graphics run.
FrameState* frameState();
// The renderer installs how its front end is seen as its frame state.
using FrameStateAccess = FrameState* (*)(IGraphics* graphics);
void setFrameStateAccess(FrameStateAccess access);

}  // namespace keld
