// The renderer's frame cycle: begin, the final render with its camera and
// light blocks and transient geometry, the size-transition cover, the
// after-frame clean-up and the end of frame with its release rings.
#include "engine/graphics/renderer/IGraphics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/Log.h"
#include "engine/files/TextureVariants.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/GraphicsStartup.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/objects/TextureSet.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/objects/ShaderLibrary.h"

namespace keld {

namespace {

constexpr double kTransitionCoverSeconds = 2.0;

void forEachLight(void (*visit)(RenderLight&, void*), void* context) {
    for (LayerRole role : {LayerRole::Scene3D, LayerRole::Scene2D, LayerRole::Top}) {
        RenderLayer* layer = renderLayer(role);
        if (!layer) continue;
        const int count = layer->lightCount();
        for (int i = 0; i < count; ++i) {
            if (RenderLight* light = layer->light(i)) visit(*light, context);
        }
    }
}

}  // namespace

// --- Frame -----------------------------------------------------------------

void IGraphics::beginFrame(float frameStep) {
    time += frameStep;
    advanceRenderFrameNumber();
    DisplayObjectWalker* walker = displayObjectWalker();
    if (globalSpecularIntensity != handedSpecular_) {
        handedSpecular_ = globalSpecularIntensity;
        if (walker) walker->applyGlobalSpecular(globalSpecularIntensity);
    }
    if (globalGlossMultiplier != handedGlossMultiplier_ || globalGlossAdd != handedGlossAdd_) {
        handedGlossMultiplier_ = globalGlossMultiplier;
        handedGlossAdd_ = globalGlossAdd;
        if (walker) walker->applyGlobalGloss(globalGlossMultiplier, globalGlossAdd);
    }
    if (volumetricResetPending_) {
        staticCasters.clear();
        dispatchEvent(EVENT_VOLUMETRIC_RESET);
        volumetricResetPending_ = false;
    }
}

// The frame order:
//  1 the driver's frame begin; 2 the final-render start hook (particle
//  systems make sure their quad index buffer exists); 3 the camera block's
//  next copy; 4 prepare the render-to-texture passes, then the chain;
//  5 camera block; 6 light block; 7 deferred light geometry; 8 count;
//  9-13 map exactly what was counted plus the view corners, fill, write the
//  corners, unmap (nothing is mapped when nothing was counted); 14 finish
//  the fill, the driver's commands begin; 15 render the render-to-texture
//  passes and the main pass, then the queued command buckets; 16 finish
//  (each render-to-texture pass followed by its request's end);
//  18 the size-transition cover; 19 the driver's frame end; 20 the next
//  transient slot when anything was counted; 21 the next uniform pool list;
//  22 the frame's cameras give back their slots.
void IGraphics::finalRender() {
    KdGraphicsDriver* driver = graphicsDriver();
    if (driver) driver->beginFrame();
    runFinalRenderStartHook();
    if (cameraBlock_.buffer) cameraBlock_.buffer->advanceRing();
    for (RenderPass* pass : renderToTexturePasses_) pass->prepare();
    for (RenderPass* pass = chain_.first(); pass; pass = pass->nextPass()) pass->prepare();
    uploadCameraBlock();
    uploadLightBlock();
    if (lightingMode() == 1 && renderLayer(LayerRole::Scene3D)) {
        RenderLayer* layer = renderLayer(LayerRole::Scene3D);
        for (int i = 0; i < layer->lightCount(); ++i) {
            if (RenderLight* light = layer->light(i)) light->updateLightGeometry();
        }
    }
    fillTransientGeometry();
    const bool counted = fillSizes_.indexBytes >= 1 || fillSizes_.vertexBytes >= 1;
    for (RenderPass* pass : renderToTexturePasses_) {
        if (pass->isActive()) pass->finishFill();
    }
    for (RenderPass* pass = chain_.first(); pass; pass = pass->nextPass()) {
        if (pass->isActive()) pass->finishFill();
    }
    if (driver) driver->beginCommands();
    renderFramePasses();
    fillSizes_ = GeometryCount();
    coverSizeTransition();
    if (driver) driver->endFrame();
    if (counted) transientSlot_ = (transientSlot_ + 1) % kTransientSlots;
    uniformPool_.advance();
    clearCameraFrameList();
}

void IGraphics::uploadCameraBlock() {
    if (!cameraBlock_.buffer) return;
    CameraBlockInputs inputs;
    inputs.metalDepth = graphicsApi() == kGraphicsApiMetal;
    std::copy(ambientColor, ambientColor + 3, inputs.ambient);
    inputs.time = float(time);
    inputs.glossAdd = globalGlossAdd;
    inputs.glossMultiplier = globalGlossMultiplier;
    if (RenderLayer* layer = renderLayer(LayerRole::Scene3D)) {
        if (const RenderCamera* camera = layer->renderCamera()) {
            inputs.widthFactor = camera->viewScale[0];
            inputs.heightFactor = camera->viewScale[1];
        }
    }
    const RenderLight* light = findMainLight();
    inputs.shadowLight = light;
    if (light) {
        const int cascades = cascadedShadows ? RenderLight::kCascades : 1;
        for (int n = 0; n < cascades; ++n) {
            std::memcpy(shadowCascadeMatrices[n], light->cascadeViewProjection[n], sizeof shadowCascadeMatrices[n]);
            std::memcpy(shadowCascadeValues[n], light->cascadeValues[n], sizeof shadowCascadeValues[n]);
        }
    }
    const uint32_t bytes = fillCameraBlock(cameraBlock_, frameCameraCount(), inputs);
    if (!bytes) return;
    cameraBlock_.buffer->setData(cameraBlock_.staging.data(), bytes);
    // Back ends without uniform blocks set the block's uniforms one by one
    // from the written data when a program binds it: point it at the
    // staging copy (which may have moved as it grew).
    cameraBlock_.buffer->setDataReference(cameraBlock_.staging.data(), bytes);
}

void IGraphics::uploadLightBlock() {
    GraphicsFactory* factory = graphicsFactory();
    if (!lightBlock_ && factory) {
        lightBlock_ = factory->createUniformBuffer(1);
        lightBlock_->setRingSize(3);
        lightBlock_->setMinimumSize(kLightBlockBytes);
    }
    if (!lightBlock_) return;
    LightRecordCount count;
    forEachLight([](RenderLight& light, void* c) { light.countRecords(*static_cast<LightRecordCount*>(c)); }, &count);
    const uint64_t total = uint64_t(count.firstBytes) + count.secondBytes;
    if (total == 0) return;
    if (total > 0x7FFFFFFF) {
        KELD_LOG_ERROR("the lights asked for %llu bytes of light records", static_cast<unsigned long long>(total));
        return;
    }
    lightBlock_->advanceRing();
    auto* base = static_cast<uint8_t*>(lightBlock_->map(uint32_t(total)));
    if (!base) {
        KELD_LOG_ERROR("the light block returned no memory for %u bytes", uint32_t(total));
        return;
    }
    struct Cursors {
        uint8_t* first;
        uint8_t* second;
        uint8_t* firstEnd;
        uint8_t* secondEnd;
    } cursors{base, base + count.firstBytes, base + count.firstBytes, base + total};
    lightRecordBase = base;
    forEachLight(
        [](RenderLight& light, void* c) {
            auto& cur = *static_cast<Cursors*>(c);
            light.writeRecords(cur.first, cur.second);
            // A light that writes past what it counted would corrupt memory.
            if (cur.first > cur.firstEnd || cur.second > cur.secondEnd) {
                KELD_LOG_ERROR("light %d wrote more light records than it counted", int(light.lightId));
                fatalAssert(false);
            }
        },
        &cursors);
    lightRecordBase = nullptr;
    lightBlock_->unmap();
}

void IGraphics::fillTransientGeometry() {
    GeometryCount count;
    for (RenderPass* pass : renderToTexturePasses_) {
        if (pass->isActive()) pass->countGeometry(count);
    }
    for (RenderPass* pass = chain_.first(); pass; pass = pass->nextPass()) {
        if (pass->isActive()) pass->countGeometry(count);
    }
    fillSizes_ = count;
    viewCornersOffset_ = count.vertexBytes;
    if (count.indexBytes < 1 && count.vertexBytes < 1) return;

    KdIndexBuffer* indexBuffer = transientIndex_[transientSlot_];
    KdBuffer* vertexBuffer = transientVertex_[transientSlot_];
    if (!indexBuffer || !vertexBuffer) return;
    uint8_t* indices = nullptr;
    if (count.indexBytes >= 1) {
        indices = static_cast<uint8_t*>(indexBuffer->map(count.indexBytes));
        if (!indices) {
            KELD_LOG_ERROR("finalRender index buffer returned zero, force crash");
            fatalAssert(false);
        }
    }
    const uint32_t vertexBytes = count.vertexBytes + 2 * kViewCornerBytes;
    auto* vertices = static_cast<uint8_t*>(vertexBuffer->map(vertexBytes));
    if (!vertices) {
        KELD_LOG_ERROR("finalRender vertex buffer returned zero, force crash");
        fatalAssert(false);
    }

    GeometryFill fill;
    fill.indexBuffer = indexBuffer;
    fill.vertexBuffer = vertexBuffer;
    fill.indexCursor = indices;
    fill.vertexCursor = vertices;
    auto fillPass = [&](RenderPass* pass) {
        if (!pass->isActive()) return;
        fill.indexOffset = indices ? uint32_t(fill.indexCursor - indices) : 0;
        fill.vertexOffset = uint32_t(fill.vertexCursor - vertices);
        pass->fillGeometry(fill);
        const bool overrun = (indices && fill.indexCursor > indices + count.indexBytes) ||
                             fill.vertexCursor > vertices + count.vertexBytes;
        if (overrun) {
            KELD_LOG_ERROR("render pass %s filled more geometry than it counted", pass->name);
            fatalAssert(false);
        }
    };
    for (RenderPass* pass : renderToTexturePasses_) fillPass(pass);
    for (RenderPass* pass = chain_.first(); pass; pass = pass->nextPass()) fillPass(pass);

    float* corners = reinterpret_cast<float*>(vertices + count.vertexBytes);
    float scratch[27];
    for (LayerRole role : {LayerRole::Scene3D, LayerRole::Scene2D}) {
        RenderLayer* layer = renderLayer(role);
        const RenderCamera* camera = layer ? layer->renderCamera() : nullptr;
        if (camera) {
            writeViewCorners(*camera, -camera->viewScale[0], camera->viewScale[0], -camera->viewScale[1],
                             camera->viewScale[1], scratch);
            std::memcpy(role == LayerRole::Scene3D ? static_cast<void*>(corners)
                                                   : static_cast<void*>(vertices + count.vertexBytes + kViewCornerBytes),
                        scratch, sizeof scratch);
        }
    }
    if (indices) indexBuffer->unmap();
    vertexBuffer->unmap();
}

void IGraphics::setMainPass(RenderPass* pass) {
    if (pass == mainPass_) return;
    mainPass_ = pass;
    detachLayerQueues();
    attachLayerQueues(pass);
    dispatchEvent(EVENT_MAIN_PASS_REPLACED);
}

void IGraphics::renderFramePasses() {
    for (RenderPass* pass : renderToTexturePasses_) pass->render();
    if (mainPass_) mainPass_->render();
    for (int bucket : pendingBuckets_) drawQueuedCommands(bucket);
    pendingBuckets_.clear();
    for (RenderPass* pass : renderToTexturePasses_) {
        pass->finish();
        runRenderToTextureEndHook(pass);
    }
    // One frame each: their owners ended them above.
    renderToTexturePasses_.clear();
    for (RenderPass* pass = chain_.first(); pass; pass = pass->nextPass()) pass->finish();
}

void IGraphics::coverSizeTransition() {
    if (!viewTransitionInProgress()) {
        transitionTiming_ = false;
        return;
    }
    const double now = processClock().steadySeconds();
    if (!transitionTiming_) {
        transitionTiming_ = true;
        transitionStart_ = now;
    }
    if (now - transitionStart_ > kTransitionCoverSeconds) {
        setViewTransitionInProgress(false);
        transitionTiming_ = false;
        return;
    }
    // The stretched image of a view changing size is never shown.
    KdFramebuffer* framebuffer = KdFramebuffer::current();
    KdGraphicsDriver* driver = graphicsDriver();
    if (!framebuffer && driver) {
        framebuffer = driver->currentScreenFramebuffer();
        if (framebuffer) framebuffer->bindForDrawing();
    }
    if (!framebuffer) return;
    framebuffer->setClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    ShaderStateKey key;
    key.word0 |= kKeySkipTransform;
    const uint32_t variant = kVariantFloatPositions | uint32_t(framebuffer->formatClass()) << kVariantFormatClassShift;
    drawQuad(getBuiltinShaderPipeline(0, key, variant), RenderStateRecord(kRenderStateTransitionCover));
}

void IGraphics::afterFrame() {
    for (int i = 0; i < 2; ++i) {
        if (RenderQueueUnorderedBatch* queue = shadowCasterQueue(i)) queue->clear();
    }
    if (receiverQueue_) receiverQueue_->clear();
    staticCasters.clear();
    frameCasters.clear();
}

void IGraphics::endFrame() {
    vertexBufferRing_.advance();
    indexBufferRing_.advance();
    uniformBufferRing_.advance();
    renderableRing_.advance();
    framebufferRing_.advance();
    textureRing_.advance();
    textureSetRing_.advance();
    pipelineRing_.advance();
}

size_t IGraphics::pendingReleases() const {
    return vertexBufferRing_.pending() + indexBufferRing_.pending() + uniformBufferRing_.pending() +
           renderableRing_.pending() + framebufferRing_.pending() + textureRing_.pending() +
           textureSetRing_.pending() + pipelineRing_.pending();
}

void IGraphics::writeViewCorners(const RenderCamera& camera, float x0, float x1, float y0, float y1, float* out) {
    const float ys[3] = {y1, 0.0f, y0};
    const float xs[3] = {x0, 0.0f, x1};
    const float* ax = camera.axes[0];
    const float* ay = camera.axes[1];
    const float* az = camera.axes[2];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            for (int k = 0; k < 3; ++k) {
                *out++ = camera.position[k] - az[k] + xs[col] * ax[k] + ys[row] * ay[k];
            }
        }
    }
}

}  // namespace keld
