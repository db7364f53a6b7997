#include "engine/display/Layer3D.h"

#include <memory>

#include "engine/core/object/Functor.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/MaterialState.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/queues/RenderQueueMaskedTopObjects.h"
#include "engine/graphics/queues/RenderQueueObscuredObjects.h"
#include "engine/graphics/queues/RenderQueueOrderedBatch.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueSortedBatch.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderPass.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"

namespace keld {

namespace {

enum class Kind { Ordered, Unordered, Sorted, Obscured, MaskedTop };

constexpr int32_t kShadowMapMode = 2;

struct QueueSpec {
    const char* name;
    Kind kind;
    uint32_t requiredMask;
    bool depthTest, depthWrite;
    uint8_t depthFunction;
};

// In the order of Layer3D::Queue.
constexpr QueueSpec kQueueSpecs[Layer3D::kQueueCount] = {
    {"l3dBottom", Kind::Ordered, 0x1, false, false, kCompareLess},
    {"l3dOpaqueFirst", Kind::Unordered, 0x200, true, true, kCompareLess},
    {"l3dOpaqueObscured", Kind::Obscured, 0x400, true, false, kCompareGreater},
    {"l3dOpaque", Kind::Unordered, 0, true, true, kCompareLess},
    {"l3dOpaqueNoDepthWrite", Kind::Unordered, 0x4000, true, false, kCompareLess},
    {"l3dOrderedOpaque", Kind::Sorted, 0x4, true, true, kCompareLess},
    {"l3dDlAfter", Kind::Unordered, 0x800, true, true, kCompareLess},
    {"l3dManualShader", Kind::Unordered, 0x1000, true, true, kCompareLess},
    {"l3dSkybox", Kind::Ordered, 0x8, true, false, kCompareLessEqual},
    {"l3dDiscreteAlpha", Kind::Unordered, 0x10, true, true, kCompareLess},
    {"l3dDiscreteAlphaIgnoreLighting", Kind::Unordered, 0x8810, true, true, kCompareLess},
    {"l3dSkyboxAlpha", Kind::Ordered, 0x28, true, false, kCompareLessEqual},
    {"l3dAlpha", Kind::Sorted, 0x20, true, false, kCompareLess},
    {"l3dTopWithDepthSortedMasks", Kind::MaskedTop, 0x2040, false, false, kCompareLess},
    {"l3dTop", Kind::Ordered, 0x40, false, false, kCompareLess},
    {"l3dTopUi", Kind::Ordered, 0x80, false, false, kCompareLess},
};

using Q = Layer3D::Queue;

constexpr Q kLayer3DDrawingOrder[Layer3D::kQueueCount] = {
    Q::kBottom,        Q::kOpaqueFirst, Q::kOpaqueObscured,
    Q::kOpaque,        Q::kOpaqueNoDepthWrite, Q::kOrderedOpaque,
    Q::kSkybox,        Q::kDiscreteAlpha, Q::kDiscreteAlphaIgnoreLighting,
    Q::kSkyboxAlpha,   Q::kAlpha,       Q::kTopWithDepthSortedMasks,
    Q::kTop,           Q::kTopUi,       Q::kDlAfter,
    Q::kManualShader,
};

// Earlier entries win overlaps: 0x2040 before 0x40, 0x28 before 0x8 and
// 0x20, 0x8810 before 0x800 and 0x10. The last entry takes every word no
// other entry took.
constexpr Q kLayer3DSelectionOrder[Layer3D::kSelectionEntries] = {
    Q::kOpaque,        Q::kTopWithDepthSortedMasks, Q::kTop,
    Q::kTopUi,         Q::kBottom,                  Q::kOpaqueObscured,
    Q::kSkyboxAlpha,   Q::kSkybox,                  Q::kAlpha,
    Q::kOpaqueNoDepthWrite, Q::kOrderedOpaque,      Q::kOpaqueFirst,
    Q::kDiscreteAlphaIgnoreLighting, Q::kDlAfter,   Q::kDiscreteAlpha,
    Q::kManualShader,  Q::kOpaque,
};

// The lit queues: the deferred first pass draws them.
constexpr Q kLitQueues[] = {Q::kBottom,    Q::kOpaqueFirst,   Q::kOpaqueObscured, Q::kOpaque,
                            Q::kOpaqueNoDepthWrite, Q::kOrderedOpaque, Q::kDiscreteAlpha};
constexpr Q kAfterLightingQueues[] = {Q::kDlAfter, Q::kDiscreteAlphaIgnoreLighting, Q::kManualShader,
                                      Q::kSkybox,  Q::kSkyboxAlpha,                 Q::kAlpha};
constexpr Q kTopQueues[] = {Q::kTopWithDepthSortedMasks, Q::kTop};

struct Phase {
    Q queue;
    int phase;
};
constexpr Phase kForwardPhases[Layer3D::kQueueCount] = {
    {Q::kBottom, 0},         {Q::kOpaqueFirst, 0},     {Q::kOpaqueObscured, 0},
    {Q::kOpaque, 0},         {Q::kOpaqueNoDepthWrite, 0}, {Q::kOrderedOpaque, 0},
    {Q::kDlAfter, 0},        {Q::kManualShader, 0},    {Q::kSkybox, 0},
    {Q::kDiscreteAlpha, 0},  {Q::kDiscreteAlphaIgnoreLighting, 0}, {Q::kSkyboxAlpha, 0},
    {Q::kAlpha, 0},          {Q::kTopWithDepthSortedMasks, 0}, {Q::kTop, 0},
    {Q::kTopUi, Layer3D::kTopUiPhase},
};
constexpr Phase kDeferredPhases[Layer3D::kQueueCount] = {
    {Q::kBottom, 0},         {Q::kOpaqueFirst, 0},     {Q::kOpaqueObscured, 0},
    {Q::kOpaque, 0},         {Q::kOpaqueNoDepthWrite, 0}, {Q::kOrderedOpaque, 0},
    {Q::kDiscreteAlpha, 0},  {Q::kDlAfter, 1},         {Q::kDiscreteAlphaIgnoreLighting, 1},
    {Q::kManualShader, 1},   {Q::kSkybox, 1},          {Q::kSkyboxAlpha, 1},
    {Q::kAlpha, 1},          {Q::kTopWithDepthSortedMasks, 2}, {Q::kTop, 2},
    {Q::kTopUi, Layer3D::kTopUiPhase},
};

std::unique_ptr<RenderQueue> makeQueue(const QueueSpec& spec) {
    std::unique_ptr<RenderQueue> queue;
    switch (spec.kind) {
    case Kind::Ordered: queue = std::make_unique<RenderQueueOrderedBatch>(spec.name, spec.requiredMask); break;
    case Kind::Unordered: queue = std::make_unique<RenderQueueUnorderedBatch>(spec.name, spec.requiredMask); break;
    case Kind::Sorted: queue = std::make_unique<RenderQueueSortedBatch>(spec.name, spec.requiredMask); break;
    case Kind::Obscured: queue = std::make_unique<RenderQueueObscuredObjects>(spec.name, spec.requiredMask); break;
    case Kind::MaskedTop: queue = std::make_unique<RenderQueueMaskedTopObjects>(spec.name, spec.requiredMask); break;
    }
    uint64_t state = kRenderStateDefault & ~(kStateDepthWrite | kStateDepthTest | kStateDepthFunction);
    if (spec.depthTest) state |= kStateDepthTest;
    if (spec.depthWrite) state |= kStateDepthWrite;
    state |= uint64_t(spec.depthFunction) << kStateDepthFunctionShift;
    queue->renderStateTemplate = state;
    if (spec.depthTest && !spec.depthWrite) queue->noDepthWrite = 1;
    return queue;
}

}  // namespace

namespace {

TypedReference<Layer3D>& worldLayerSlot() {
    static auto* slot = new TypedReference<Layer3D>;  // never destroyed
    return *slot;
}

}  // namespace

Layer3D* currentWorldLayer() { return worldLayerSlot().get(); }
void setCurrentWorldLayer(Layer3D* layer) { worldLayerSlot().reset(layer); }

Layer3D::Layer3D() {
    className_ = "Layer3D";
    camera = new Camera(this);
    camera->setPortraitFieldOfView(true);
    inputEnabled = 1;
    flags |= kFlagIn3DLayer;

    std::unique_ptr<RenderQueue> made[kQueueCount];
    for (int i = 0; i < kQueueCount; ++i) {
        made[i] = makeQueue(kQueueSpecs[i]);
        queues_[i] = made[i].get();
    }
    RenderQueue& obscured = *queues_[kOpaqueObscured];
    obscured.renderStateTemplate = (obscured.renderStateTemplate & ~(kStateStencilOps | kStateStencilBytes)) |
                                   kStateStencilTest | stencilOperations(kStencilKeep, kStencilKeep, kStencilReplace) |
                                   stencilBytes(kCompareAlways, 0xFF, 0xFF, 0xFF);
    queues_[kDlAfter]->alternateMask = 0x8000;

    // Owned through the drawing list; registered below in selection order.
    for (Q which : kLayer3DDrawingOrder) {
        ownRenderQueue(std::move(made[which]));
    }
    resetQueueShaders();
    if (layerIndex() != 0) {
        for (Q which : kLayer3DSelectionOrder) registerRenderQueue(layerIndex(), queues_[which]);
    }
    for (RenderQueue* q : queues_) q->camera = camera;
    queues_[kTopWithDepthSortedMasks]->clearDepthFirst = 1;
    queues_[kTopUi]->clearDepthFirst = 1;
    static_cast<RenderQueueMaskedTopObjects*>(queues_[kTopWithDepthSortedMasks])->depthTestedMasks = 1;
    listenToGraphics(true);
}

Layer3D::~Layer3D() {
    listenToGraphics(false);
    delete camera;
    camera = nullptr;
    detachQueuesFromPasses();
}

void Layer3D::listenToGraphics(bool on) {
    IGraphics* graphics = on ? graphicsInstance() : graphics_.get();
    if (!graphics) return;
    struct Listener {
        int event;
        void (Layer3D::*method)(Event*);
    };
    static constexpr Listener kListeners[] = {
        {IGraphics::EVENT_MAIN_PASS_REPLACED, &Layer3D::onLightingModeChanged},
        {IGraphics::EVENT_AMBIENT_OCCLUSION, &Layer3D::onGraphicsEvent4},
        {IGraphics::EVENT_ANTI_ALIASING, &Layer3D::onGraphicsEvent8},
        {IGraphics::EVENT_SHADOWS_CHANGED, &Layer3D::onGraphicsEvent0},
        {IGraphics::EVENT_LIGHTING_QUALITY, &Layer3D::onGraphicsEvent3},
    };
    for (const Listener& l : kListeners) {
        if (on) {
            graphics->addEventListener(l.event, SpecificFunctor(this, l.method));
        } else {
            graphics->removeEventListener(l.event, SpecificFunctor(this, l.method));
        }
    }
    graphics_.reset(on ? graphics : nullptr);
}

void Layer3D::setCamera(Camera* newCamera) {
    if (newCamera == camera) return;
    delete camera;
    camera = newCamera;
    if (camera) camera->setPortraitFieldOfView(true);
    for (RenderQueue* q : queues_) q->camera = camera;
}

void Layer3D::onLightingModeChanged(Event*) {
    resetQueueShaders();
}

void Layer3D::resetQueueShaders() {
    for (RenderQueue* q : queues_) q->setShader(0, 0);
    if (lightingMode() == 1) {
        for (Q which : kLitQueues) queues_[which]->setShader(1, 1);
    }
    updateQueueShaderKeys();
}

void Layer3D::updateQueueShaderKeys() {
    const IGraphics* graphics = graphicsInstance();
    LightingSettings settings;
    if (graphics) settings = graphics->getLightingSettings();
    uint64_t second = uint64_t(settings.flags) * 8;
    if (settings.shadowCount >= 1) {
        if (settings.shadowCount != 1) second += 4;
        second += 2;
    }
    // The deferred pass with framebuffer fetch reads the G-buffer in place:
    // the lit queues write it (packed when occlusion or shadow maps need it)
    // and the later queues that still draw into it take the fetch bits.
    uint64_t first = 0;
    uint64_t unlitSecond = 0;
    const RenderPassDeferredLighting* pass = lightingMode() == 1 ? RenderPassDeferredLighting::instance() : nullptr;
    const bool shadowMaps = graphics && graphics->shadowsMode == 2;
    if (pass && pass->framebufferFetch()) {
        const uint64_t packed = settings.flags != 0 || shadowMaps ? 0x10 : 0;
        second = (second & ~uint64_t(0x10)) + packed;
        first = uint64_t(1) << 59;
        unlitSecond = packed;
        if (shadowMaps) second |= 0x1;
    }
    const ShaderStateKey lit{first, second};
    const ShaderStateKey plain{0, 0};
    const ShaderStateKey afterLighting{first, unlitSecond};
    const bool occlusion = pass && pass->ambientOcclusion;
    for (Q which : kLitQueues) queues_[which]->setKey(lit);
    for (Q which : kAfterLightingQueues) queues_[which]->setKey(occlusion ? plain : afterLighting);
    const bool offTheGBuffer = pass && (pass->depthOfFieldActive() || pass->ambientOcclusion);
    for (Q which : kTopQueues) queues_[which]->setKey(offTheGBuffer ? plain : afterLighting);

    // Every drawable picks up its queue's new key and shader.
    for (DisplayObject* o = this; o; o = o->preorderNext) {
        for (RenderRecord* record : o->renderRecords) record->material.syncWithQueue();
        if (o == subtreeLast) break;
    }
}

void Layer3D::attachQueuesToPass(RenderPass* pass) {
    if (!pass) return;
    const Phase* phases = lightingMode() == 1 ? kDeferredPhases : kForwardPhases;
    for (int i = 0; i < kQueueCount; ++i) pass->addQueue(phases[i].phase, queues_[phases[i].queue]);
}

void Layer3D::render() {
    lastRenderFrame = renderFrameNumber();
    // The float nearest 0.001 lies just above the double, so 0.001 draws.
    if (visibilityCounter < 1 || double(alpha) <= 0.001 || !hasChildren()) return;
    IGraphics* graphics = graphicsInstance();
    if (camera) {
        if (graphics) graphics->setCurrentCamera(camera);
        camera->updateMatrices();
    }
    // After the camera's update, or a moving camera's shadows lag a frame;
    // another layer's lights fit to their own layer's camera.
    if (graphics && graphics->shadowsMode == kShadowMapMode) {
        for (Light* light = Light::firstShadowCaster(); light; light = light->nextShadowCaster()) {
            if (light->type() == Light::Directional && light->layer() == this) {
                light->updateShadowMatrices(camera, graphics->cascadedShadows);
            }
        }
    }
    if (graphics) graphics->setFillingLayer(this);
    rebuildActiveLights();
    renderVisibleThread();
}

}  // namespace keld
