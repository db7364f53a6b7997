#include "engine/graphics/passes/RenderPassShadowMap.h"

#include <cstring>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/frame/CameraBlock.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace keld {

namespace {

constexpr uint32_t kShadowMapUsageSampledTarget = KdTexture::kUsageSampled | KdTexture::kUsageRenderTarget;

uint16_t edge(int32_t resolution) { return uint16_t(resolution); }

// A snapshot holds at most this many queues per list without growing.
constexpr size_t kSnapshotCapacity = 8;

}  // namespace

RenderPassShadowMap::RenderPassShadowMap() : RenderPass("RenderPassShadowMap") {
    for (std::vector<RenderQueue*>& list : snapshot_) list.reserve(kSnapshotCapacity);
    IGraphics* graphics = graphicsInstance();
    if (graphics && graphics->shadowMapResolution > 0) resolution_ = graphics->shadowMapResolution;
    if (KdGraphicsDriver* driver = graphicsDriver()) {
        if (resolution_ > driver->maxTextureSize && driver->maxTextureSize > 0) resolution_ = driver->maxTextureSize;
    }
    if (resolution_ > 0xFFFF) resolution_ = 0xFFFF;
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return;
    GraphicsLockGuard hold;
    depth_ = factory->createTexture();
    // Depth is not filterable without comparison: a linear depth texture
    // would be incomplete, and read as 0.
    depth_->setFilterMode(KdTexture::kFilterNearest);
    depth_->setWrapMode(KdTexture::kWrapClamp);
    depth_->setup(kShadowMapUsageSampledTarget, KdTexture::kKind2D, kDepthFormat, edge(resolution_), edge(resolution_), 1, 0);
    // Receivers compare against it; set once, it holds for the texture's life.
    depth_->applyCompareModeOnce();
    framebuffer_ = factory->createFramebuffer(kFramebufferKind);
    framebuffer_->name = "shadowmapfbo";
    framebuffer_->setDepthAttachment(depth_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    if (graphics) graphics->setShadowMapTexture(depth_);
}

RenderPassShadowMap::~RenderPassShadowMap() {
    IGraphics* graphics = graphicsInstance();
    if (graphics && graphics->shadowMapTexture() == depth_) graphics->setShadowMapTexture(nullptr);
    if (graphics && graphics->shadowViewIndex >= 0) graphics->shadowViewIndex = -1;
    if (framebuffer_) {
        if (graphics) graphics->releaseFramebuffer(framebuffer_);
        else delete framebuffer_;
    }
    if (depth_) {
        if (graphics) graphics->releaseTexture(depth_);
        else delete depth_;
    }
}

RenderPass* RenderPassShadowMap::create(IGraphics&) { return new RenderPassShadowMap(); }

void installShadowMapPass() { IGraphics::setShadowMapPassCreator(&RenderPassShadowMap::create); }

bool RenderPassShadowMap::hasVisibleQueues() const {
    return findMainLight() != nullptr && RenderPass::hasVisibleQueues();
}

ViewportRect RenderPassShadowMap::cascadeViewport(int cascade) const {
    const int32_t half = int32_t(float(resolution_) * 0.5f);
    switch (cascade) {
        case 1: return {0, half, half, half};
        case 2: return {half, half, half, half};
        case 3: return {half, 0, half, half};
        default: return {0, 0, half, half};
    }
}

// --- Frame ---------------------------------------------------------------------------

void RenderPassShadowMap::prepare() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics || graphics->shadowsMode != kShadowMapMode) {
        contentLists0to2 = 0;
        contentList3 = 0;
        std::memset(listContent, 0, sizeof listContent);
        releaseTargets();
        return;
    }
    RenderPass::prepare();
    if (contentLists0to2) {
        RenderLayer* layer = renderLayer(LayerRole::Scene3D);
        RenderCamera* camera = layer ? layer->renderCamera() : nullptr;
        for (int index = 0; index < 2; ++index) {
            if (RenderQueue* queue = IGraphics::shadowCasterQueue(index)) queue->camera = camera;
        }
        if (const RenderLight* light = findMainLight()) {
            const int cascades = graphics->cascadedShadows ? kCascades : 1;
            for (int n = 0; n < cascades; ++n) {
                std::memcpy(graphics->shadowCascadeMatrices[n], light->cascadeViewProjection[n],
                            sizeof graphics->shadowCascadeMatrices[n]);
                std::memcpy(graphics->shadowCascadeValues[n], light->cascadeValues[n],
                            sizeof graphics->shadowCascadeValues[n]);
            }
        }
    }
    if (framebuffer_) framebuffer_->attachTextures();
    if (depth_) {
        // Comparison sampling only while the receivers read through a
        // comparison sampler: a plain read of a comparing depth texture is
        // undefined (Mesa answers 0, all in shadow).
        const uint8_t compare = graphics->shadowBlur1 ? 1 : 0;
        if (depth_->compareModeApplied != compare) {
            depth_->compareModeApplied = compare;
            depth_->applyCompareMode();
        }
    }
}

void RenderPassShadowMap::render() {
    IGraphics* graphics = graphicsInstance();
    if (!framebuffer_ || !graphics) return;
    if (hasVisibleQueues()) {
        framebuffer_->bindForDrawing();
        renderQueueLists(0, kQueueLists);
    } else if (graphics->shadowsMode == kShadowMapMode) {
        // Receivers still sample it: bound, its depth is cleared.
        framebuffer_->bindForDrawing();
    }
}

void RenderPassShadowMap::takeSnapshot() {
    for (int list = 0; list < 2; ++list) {
        const std::vector<RenderQueue*>& queues = queueList(list);
        snapshot_[list].assign(queues.begin(), queues.end());
    }
}

void RenderPassShadowMap::drawCasters(RenderQueue* first, RenderQueue* second) {
    if (first) first->render(false, false);
    if (second) second->render(false, false);
}

void RenderPassShadowMap::setCascade(int cascade) {
    const ViewportRect v = cascadeViewport(cascade);
    if (KdGraphicsDriver* driver = graphicsDriver()) driver->setViewport(v.x, v.y, v.width, v.height, 0.0f, 1.0f);
    useShadowEntry(cascade);
}

void RenderPassShadowMap::useShadowEntry(int cascade) {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    graphics->shadowViewIndex = cascade;
    // The casters' draws see the light's view through the Global block.
    const CameraBlock& block = graphics->cameraBlock();
    if (block.buffer) {
        graphics->setBlockBinding(kBlockGlobal, block.buffer, cameraBlockOffset(block, cascade, nullptr, false));
    }
}

void RenderPassShadowMap::renderQueueLists(int, int) {
    IGraphics* graphics = graphicsInstance();
    KdGraphicsDriver* driver = graphicsDriver();
    if (!graphics || !findMainLight()) return;
    const bool cascaded = graphics->cascadedShadows;
    const BlockBinding cameraEntry = graphics->blockBinding(kBlockGlobal);
    if (!cascaded) {
        // The one view covers the whole map, whatever viewport came before.
        if (driver) driver->setViewport(0, 0, resolution_, resolution_, 0.0f, 1.0f);
        useShadowEntry(0);
    }
    takeSnapshot();
    RenderQueue* first = snapshot_[0].empty() ? nullptr : snapshot_[0].front();
    RenderQueue* second = snapshot_[1].empty() ? nullptr : snapshot_[1].front();

    if (driver && driver->hasLayeredDrawing && cascaded) {
        // One draw per caster reaches all four cascades: the driver repeats
        // or instances it.
        auto clearModes = [driver] {
            driver->viewportLocked = false;
            driver->scissorLocked = false;
            driver->cascadeInstancing = false;
            driver->cascadeRepetition = false;
        };
        clearModes();
        if (driver->hasMultipleViewports) {
            ViewportRect rects[kCascades];
            for (int n = 0; n < kCascades; ++n) rects[n] = cascadeViewport(n);
            driver->setViewports(rects, kCascades);
            // The array holds until the modes are cleared.
            driver->viewportLocked = true;
            driver->scissorLocked = true;
            driver->cascadeInstancing = true;
        } else {
            driver->cascadeRepetition = true;
            setCascade(0);
        }
        drawCasters(first, second);
        clearModes();
    } else {
        const int cascades = cascaded ? kCascades : 1;
        for (int n = 0; n < cascades; ++n) {
            if (cascaded) setCascade(n);
            drawCasters(first, second);
        }
    }

    for (const std::vector<RenderQueue*>& list : snapshot_) {
        for (RenderQueue* queue : list) queue->releaseSubBatches();
    }
    graphics->shadowViewIndex = -1;
    graphics->setBlockBinding(kBlockGlobal, cameraEntry.buffer, cameraEntry.offset);
}

void RenderPassShadowMap::finish() {
    for (int list = 0; list < 2; ++list) {
        for (RenderQueue* queue : queueList(list)) queue->releaseSubBatches();
    }
}

void RenderPassShadowMap::releaseTargets() {
    if (framebuffer_) framebuffer_->detachTextures();
    if (depth_) depth_->release();
}

void RenderPassShadowMap::setResolution(int32_t resolution) {
    if (resolution == resolution_) return;
    KdGraphicsDriver* driver = graphicsDriver();
    const int32_t largest = driver && driver->maxTextureSize > 0 ? driver->maxTextureSize : 0xFFFF;
    if (resolution < 1 || resolution > largest || resolution > 0xFFFF) {
        KELD_LOG_ERROR("shadow map of %d texels refused (1 to %d)", resolution, largest);
        return;
    }
    resolution_ = resolution;
    if (framebuffer_) framebuffer_->detachTextures();
    if (depth_) depth_->resize(edge(resolution_), edge(resolution_));
}

}  // namespace keld
