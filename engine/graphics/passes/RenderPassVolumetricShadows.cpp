#include "engine/graphics/passes/RenderPassVolumetricShadows.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/object/Functor.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/ShadowCasterRecord.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/objects/ShaderLibrary.h"

namespace keld {

namespace {

std::atomic<RenderPassVolumetricShadows::CasterMeshReader> meshReader{nullptr};

constexpr uint8_t kFormatMask = 1;
constexpr uint32_t kBufferUsage = 1;  // dynamic
// The volumes' pipeline: four float components, colour writes off.
constexpr uint32_t kVolumeVariant = kVariantFourComponentPositions | kVariantColorWritesOff | kVariantFloatPositions;
constexpr float kNearDepth = 0.001f;
constexpr float kScaleStep = 0.01f;

uint16_t volumeSide(float value) { return uint16_t(std::clamp(int32_t(value), 1, 0xFFFF)); }

ShadowVolumeLight volumeLight(const RenderLight& light) {
    ShadowVolumeLight out;
    out.kind = light.kind;
    const float* v = light.kind == 0 ? light.direction : light.position;
    std::copy_n(v, 3, out.vector);
    return out;
}

bool sameLight(const ShadowVolumeLight& a, const ShadowVolumeLight& b) {
    return a.kind == b.kind && a.vector[0] == b.vector[0] && a.vector[1] == b.vector[1] && a.vector[2] == b.vector[2];
}

}  // namespace

void RenderPassVolumetricShadows::setCasterMeshReader(CasterMeshReader reader) { meshReader.store(reader); }

RenderPassVolumetricShadows::CasterMeshReader RenderPassVolumetricShadows::casterMeshReader() {
    return meshReader.load();
}

RenderPass* RenderPassVolumetricShadows::create(IGraphics& graphics) {
    auto* pass = new RenderPassVolumetricShadows(graphics);
    pass->setScale(kInitialScale);
    return pass;
}

void RenderPassVolumetricShadows::install() { IGraphics::setVolumetricShadowsPassCreator(&create); }

RenderPassVolumetricShadows::RenderPassVolumetricShadows(IGraphics& graphics)
    : RenderPass("RenderPassVolumetricShadows"), graphics_(graphics) {
    static_.slots = kStaticSlots;
    dynamic_.slots = kDynamicSlots;
    staticLight_.kind = -1;
    if (RenderQueueUnorderedBatch* receivers = graphics.receiverQueue()) addQueue(0, receivers);
    resetListener_.pass = this;
    graphics.addEventListener(IGraphics::EVENT_VOLUMETRIC_RESET,
                              SpecificFunctor<ResetListener, void>(&resetListener_, &ResetListener::onReset));
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return;
    GraphicsLockGuard hold;
    const ScreenSize screen = screenSize();
    mask_ = factory->createTexture();
    mask_->setup(KdTexture::kUsageSampled | KdTexture::kUsageRenderTarget, KdTexture::kKind2D, kFormatMask,
                 volumeSide(float(screen.width)), volumeSide(float(screen.height)), 1, 0);
    depthStencil_ = factory->createTexture();
    depthStencil_->setup(KdTexture::kUsageRenderTarget, KdTexture::kKind2D, KdTexture::kFormatDepthStencil,
                         volumeSide(float(screen.width)), volumeSide(float(screen.height)), 1, 0);
    framebuffer_ = factory->createFramebuffer(kFramebufferKind);
    framebuffer_->name = "volumetricshadows";
    framebuffer_->setColorAttachment(0, mask_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    framebuffer_->setDepthAttachment(depthStencil_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreNothing);
    framebuffer_->setClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    renderable_ = factory->createRenderable();
    graphics.setVolumetricShadowTexture(mask_);
}

RenderPassVolumetricShadows::~RenderPassVolumetricShadows() {
    graphics_.removeEventListener(IGraphics::EVENT_VOLUMETRIC_RESET,
                                  SpecificFunctor<ResetListener, void>(&resetListener_, &ResetListener::onReset));
    if (graphics_.volumetricShadowTexture() == mask_) graphics_.setVolumetricShadowTexture(nullptr);
    releaseSet(static_);
    releaseSet(dynamic_);
    if (framebuffer_) graphics_.releaseFramebuffer(framebuffer_);
    if (mask_) graphics_.releaseTexture(mask_);
    if (depthStencil_) graphics_.releaseTexture(depthStencil_);
    if (renderable_) graphics_.releaseRenderable(renderable_);
}

void RenderPassVolumetricShadows::releaseSet(VolumeSet& set) {
    for (int i = 0; i < kDynamicSlots; ++i) {
        if (set.vertexBuffers[i]) graphics_.releaseVertexBuffer(set.vertexBuffers[i]);
        if (set.indexBuffers[i]) graphics_.releaseIndexBuffer(set.indexBuffers[i]);
        set.vertexBuffers[i] = nullptr;
        set.indexBuffers[i] = nullptr;
    }
    set.current = -1;
    set.triangles = set.vertices = 0;
}

void RenderPassVolumetricShadows::setScale(float scale) {
    scale = std::min(scale, 1.0f);
    if (std::fabs(scale - scale_) >= kScaleStep) scale_ = scale;
}

bool RenderPassVolumetricShadows::isActive() const {
    return hasVisibleQueues() && graphics_.shadowsMode == 1 && scale_ >= kMinScale && findMainLight() != nullptr;
}

void RenderPassVolumetricShadows::onVolumetricReset() {
    // The static casters are handed over again: their volumes follow.
    staticStale_ = true;
    static_.triangles = static_.vertices = 0;
}

void RenderPassVolumetricShadows::prepare() {
    RenderPass::prepare();
    RenderLayer* layer = renderLayer(LayerRole::Scene3D);
    camera_ = layer ? layer->renderCamera() : nullptr;
    if (RenderQueueUnorderedBatch* receivers = graphics_.receiverQueue()) receivers->camera = camera_;
}

void RenderPassVolumetricShadows::releaseTargets() {
    if (framebuffer_) framebuffer_->detachTextures();
    if (mask_) mask_->release();
    if (depthStencil_) depthStencil_->release();
}

void RenderPassVolumetricShadows::render() {
    if (graphics_.shadowsMode != 1) {
        releaseTargets();
        return;
    }
    const RenderLight* light = findMainLight();
    if (scale_ < kMinScale || !light || !framebuffer_) return;
    const ViewportRect viewport = screenViewport();
    mask_->resize(volumeSide(float(viewport.width) * scale_), volumeSide(float(viewport.height) * scale_));
    depthStencil_->resize(volumeSide(float(viewport.width) * scale_), volumeSide(float(viewport.height) * scale_));
    framebuffer_->attachTextures();
    framebuffer_->bindForDrawing();

    RenderQueueUnorderedBatch* receivers = graphics_.receiverQueue();
    const bool receiving = receivers && !receivers->isEmpty();
    if (!receiving && graphics_.staticCasters.empty() && graphics_.frameCasters.empty() && static_.triangles == 0) {
        return;
    }
    drawReceivers();
    buildVolumes(*light);
    drawSet(dynamic_, false, light->kind);
    drawSet(static_, true, light->kind);
    if (dynamic_.triangles > 0 || static_.triangles > 0) drawFade();
    if (receivers) receivers->clear();
}

void RenderPassVolumetricShadows::drawReceivers() {
    RenderQueueUnorderedBatch* receivers = graphics_.receiverQueue();
    if (receivers && !receivers->isEmpty()) receivers->render(true, false);
}

void RenderPassVolumetricShadows::buildVolumes(const RenderLight& light) {
    const ShadowVolumeLight now = volumeLight(light);
    const bool moved = !sameLight(now, staticLight_);
    if (!graphics_.staticCasters.empty()) {
        if (moved || staticStale_ || static_.current < 0) {
            buildSet(static_, graphics_.staticCasters, now);
            staticLight_ = now;
            staticStale_ = false;
        }
    } else if (moved && static_.triangles > 0) {
        // The static casters are handed over only on a reset: ask for one
        // and draw none of the volumes built for the old light meanwhile.
        static_.triangles = static_.vertices = 0;
        staticLight_.kind = -1;
        graphics_.requestVolumetricReset();
    }
    if (graphics_.frameCasters.empty()) {
        // Nothing moving casts: the frame maps and builds nothing.
        dynamic_.triangles = dynamic_.vertices = 0;
    } else {
        buildSet(dynamic_, graphics_.frameCasters, now);
    }
}

void RenderPassVolumetricShadows::buildSet(VolumeSet& set, const ShadowCasterList& casters,
                                           const ShadowVolumeLight& light) {
    set.current = (set.current + 1) % set.slots;
    set.triangles = set.vertices = 0;
    ++set.builds;
    GraphicsFactory* factory = graphicsFactory();
    KdBuffer*& vertices = set.vertexBuffers[set.current];
    KdIndexBuffer*& indices = set.indexBuffers[set.current];
    if (!vertices && factory) vertices = factory->createBuffer(kBufferUsage);
    if (!indices && factory) indices = factory->createIndexBuffer(kBufferUsage);
    if (!vertices || !indices) return;
    void* vertexMap = vertices->map(ShadowVolumeLimits::kVertexMapBytes);
    void* indexMap = indices->map(ShadowVolumeLimits::kIndexMapBytes);
    builder_.begin(vertexMap, vertexMap ? ShadowVolumeLimits::kVertexMapBytes : 0, indexMap,
                   indexMap ? ShadowVolumeLimits::kIndexMapBytes : 0);
    const CasterMeshReader reader = meshReader.load();
    for (const ShadowCasterRecord* record = casters.first(); record && reader; record = record->next) {
        ShadowVolumeMesh mesh;
        if (reader(*record, mesh, meshScratch_)) builder_.addCaster(mesh, light);
    }
    if (vertexMap) vertices->unmap();
    if (indexMap) indices->unmap();
    set.triangles = builder_.triangleCount();
    set.vertices = builder_.vertexCount();
    if (builder_.droppedCasters() > 0) {
        logMessage("Shadow volumes: %d casters left out, over %d triangles or %d vertices", builder_.droppedCasters(),
                   ShadowVolumeLimits::kMaxTriangles, ShadowVolumeLimits::kMaxVertices);
    }
}

void RenderPassVolumetricShadows::drawSet(const VolumeSet& set, bool isStatic, int32_t lightKind) {
    KdGraphicsDriver* driver = graphicsDriver();
    if (set.triangles <= 0 || set.current < 0 || !driver || !renderable_) return;
    KdBuffer* vertices = set.vertexBuffers[set.current];
    KdIndexBuffer* indices = set.indexBuffers[set.current];
    if (!vertices || !indices) return;
    const PixelRect full = framebuffer_->fullRect();
    driver->setViewport(0, 0, full.width, full.height, kNearDepth, 1.0f);
    ShaderStateKey key;
    if (lightKind == 0 || lightKind == 3) key.word0 |= kKeyCustomState1;
    if (isStatic) {
        key.word0 |= kKeyCustomState1 << 1;
        if (camera_) graphics_.setCurrentCamera(camera_);
    }
    const uint32_t variant = kVolumeVariant | uint32_t(framebuffer_->formatClass()) << kVariantFormatClassShift;
    KdShaderPipeline* pipeline = getShaderPipelineByName("ShadowVolume", key, variant);
    if (!pipeline) return;
    renderable_->applyState(RenderStateRecord(kVolumeRenderState), pipeline);
    const int position = pipeline->attributeIndexForSlot(kAttribPosition);
    if (position >= 0) {
        renderable_->bindVertexBuffer(position, pipeline->attributes[size_t(position)], vertices, 0);
    }
    renderable_->drawIndexed(kPrimitiveTriangles, kIndexFormat16, uint32_t(set.triangles) * 3, indices, 0, 1);
}

void RenderPassVolumetricShadows::drawFade() {
    ShaderStateKey key;
    key.word0 |= kKeySkipTransform | kKeyCustomState1;
    const uint32_t variant = kVariantFloatPositions | uint32_t(framebuffer_->formatClass()) << kVariantFormatClassShift;
    KdShaderPipeline* pipeline = getShaderPipelineByName("ShadowVolumeFade", key, variant);
    if (pipeline) graphics_.drawQuad(pipeline, RenderStateRecord(kFadeRenderState));
}

}  // namespace keld
