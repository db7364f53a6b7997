// The renderer's set-up: construction and destruction, the pass chain and
// its creators, the lighting mode, and the queues it makes and begins.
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
#include "engine/graphics/options/GraphicsProfileExtension.h"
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

// The shadow-map caster queues, made by the renderer's constructor.
RenderQueueUnorderedBatch* casterQueues[2] = {};

std::atomic<IGraphics::PassCreator> volumetricCreator{nullptr};
std::atomic<IGraphics::PassCreator> shadowMapCreator{nullptr};
std::atomic<IGraphics::PassCreator> deferredCreator{nullptr};
std::atomic<IGraphics::TextureLookup> noiseLookup{nullptr};

std::atomic<IGraphics::PassCreator> forwardCreator{nullptr};

constexpr int kDeferredMode = 1;
constexpr int kForwardMode = 0;
constexpr uint32_t kMinDeferredMemoryMB = 600;
constexpr int kMinDeferredGpuPower = 3;

// The screen metrics' view of the running renderer's main pass.
bool mainPassViewportOfRenderer(bool& supersampling, ViewportRect& renderViewport) {
    IGraphics* graphics = graphicsInstance();
    RenderPass* mainPass = graphics ? graphics->mainPass() : nullptr;
    if (!mainPass) return false;
    supersampling = mainPass->supersampling;
    renderViewport = mainPass->renderViewport();
    return true;
}

GraphicsOptionSet* optionsOfRenderer() {
    IGraphics* graphics = graphicsInstance();
    return graphics ? &graphics->graphicsOptions : nullptr;
}

void applyOptionsOfRenderer() {
    if (IGraphics* graphics = graphicsInstance()) graphics->applyOptions();
}

void resizeMainPassOfRenderer() {
    IGraphics* graphics = graphicsInstance();
    if (RenderPass* mainPass = graphics ? graphics->mainPass() : nullptr) mainPass->resize();
}

}  // namespace

IGraphics::IGraphics() {
    releaseShadowCasterQueues();
    casterQueues[0] = new RenderQueueUnorderedBatch("shadow_map0", 0);
    casterQueues[1] = new RenderQueueUnorderedBatch("shadow_map0_da", kQueueDiscreteAlpha);
    receiverQueue_ = new RenderQueueUnorderedBatch("vshadow_depth", 0);
    GlobalEvents::addEventListener(GlobalEventIds::INITIALIZE_STATICS,
                                   SpecificFunctor(this, &IGraphics::setUpShadowCasterQueues));
    GlobalEvents::addEventListener(GlobalEventIds::RELEASE_RESOURCES,
                                   SpecificFunctor(this, &IGraphics::releaseShadowCasterQueues));
    setEndOfDrawHook(&clearAllRenderQueues);
    const Device* device = Device::instance();
    shadowSoftness = device && device->gpuPower > 2 ? 0.5f : 0.2f;
    setFrameStateAccess([](IGraphics* graphics) -> FrameState* { return graphics; });
    setMainPassHooks(&mainPassViewportOfRenderer, &resizeMainPassOfRenderer);
    GraphicsProfileExtension::setRendererHooks(&optionsOfRenderer, &applyOptionsOfRenderer);
    blockBindings_[kBlockGlobal].marker = -1;
    blockBindings_[kBlockTransform].marker = -2;
    if (KdGraphicsDriver* driver = graphicsDriver()) driver->createSharedRenderable();
    createDeviceResources();
}

IGraphics::~IGraphics() {
    GlobalEvents::removeEventListener(GlobalEventIds::INITIALIZE_STATICS,
                                      SpecificFunctor(this, &IGraphics::setUpShadowCasterQueues));
    GlobalEvents::removeEventListener(GlobalEventIds::RELEASE_RESOURCES,
                                      SpecificFunctor(this, &IGraphics::releaseShadowCasterQueues));
    setEndOfDrawHook(nullptr);
    releaseShadowCasterQueues();
    staticCasters.clear();
    frameCasters.clear();
    delete receiverQueue_;
    receiverQueue_ = nullptr;
    if (!deviceResourcesLost_) releaseDeviceResources();
    // The passes hand their targets to the release rings, emptied below.
    mainPass_ = nullptr;
    builtMainPass_.reset();
    shadowMapPass_.reset();
    volumetricPass_.reset();
    uniformPool_.releaseAll();
    for (int i = 0; i < 3; ++i) endFrame();
}

// --- Set-up ----------------------------------------------------------------

void IGraphics::resetFrameState() {
    currentCamera = nullptr;
    fillingLayer = nullptr;
    shadowViewIndex = -1;
}

void IGraphics::init() {
    buildPassChain();
    registerOptions();
    restoreOptions();
    applyOptions();
}

void IGraphics::buildPassChain() {
    if (PassCreator create = volumetricCreator.load()) {
        volumetricPass_.reset(create(*this));
        if (volumetricPass_) chain_.append(volumetricPass_.get());
    }
    if (PassCreator create = shadowMapCreator.load()) {
        shadowMapPass_.reset(create(*this));
        if (shadowMapPass_) {
            chain_.append(shadowMapPass_.get());
            for (int list = 0; list < 2; ++list) {
                if (casterQueues[list]) shadowMapPass_->addQueue(list, casterQueues[list]);
            }
        }
    }
    RenderPass* main = nullptr;
    if (lightingMode() == kDeferredMode) {
        if (PassCreator create = deferredCreator.load()) main = create(*this);
    }
    // Without a deferred pass the lighting is forward, whatever was asked.
    if (!main) {
        setLightingMode(kForwardMode);
        if (PassCreator create = forwardCreator.load()) main = create(*this);
    }
    builtMainPass_.reset(main);
    chain_.append(main);
    setMainPass(main);
}

void IGraphics::setVolumetricShadowsPassCreator(PassCreator creator) { volumetricCreator.store(creator); }
void IGraphics::setShadowMapPassCreator(PassCreator creator) { shadowMapCreator.store(creator); }
void IGraphics::setDeferredLightingPassCreator(PassCreator creator) { deferredCreator.store(creator); }
void IGraphics::setForwardLightingPassCreator(PassCreator creator) { forwardCreator.store(creator); }

void IGraphics::setNoiseNormalsLookup(TextureLookup lookup) { noiseLookup.store(lookup); }

KdTexture* IGraphics::noiseNormalsTexture() {
    TextureLookup lookup = noiseLookup.load();
    return lookup ? lookup() : nullptr;
}

// --- Lighting mode -------------------------------------------------------------

void IGraphics::setDeferredLightingAllowed(bool allowed) {
    const bool wasAllowed = settings_.deferredLightingAllowed;
    settings_.deferredLightingAllowed = allowed;
    // The boot-up's set-up runs again after every switch of the lighting
    // pass and allows deferred lighting again: only allowing it anew may
    // switch, and never against a "lighting" option that chose forward.
    if (!allowed || wasAllowed || optionValueText("lighting") == "0") return;
    if (isDeferredLightingSupported()) useDeferredLighting();
}

bool IGraphics::isDeferredLightingSupported() const {
    const Device* device = Device::instance();
    if (!device || device->ramMB < int(kMinDeferredMemoryMB)) return false;
    if (graphicsApi() == kGraphicsApiMetal) return true;
    if (graphicsApi() != kGraphicsApiOpenGlEs || graphicsApiVersion() < 30) return false;
    if (device->gpuPower < kMinDeferredGpuPower) return false;
    return !compressedTexturesUnusable();
}

RenderPass* IGraphics::deferredLightingPass() const {
    return lightingMode() == kDeferredMode ? builtMainPass_.get() : nullptr;
}

RenderPass* IGraphics::useDeferredLighting() {
    if (!isDeferredLightingSupported()) return nullptr;
    if (lightingMode() == kDeferredMode) return builtMainPass_.get();
    return switchLightingPass(kDeferredMode, deferredCreator.load());
}

RenderPass* IGraphics::useForwardLighting() {
    if (lightingMode() != kDeferredMode) return nullptr;
    return switchLightingPass(kForwardMode, forwardCreator.load());
}

RenderPass* IGraphics::switchLightingPass(int mode, PassCreator create) {
    if (!create) return nullptr;
    const int previousMode = lightingMode();
    // The new pass and the layers' queue phases follow the mode.
    setLightingMode(mode);
    RenderPass* made = create(*this);
    if (!made) {
        setLightingMode(previousMode);
        return nullptr;
    }
    std::unique_ptr<RenderPass> old = std::move(builtMainPass_);
    builtMainPass_.reset(made);
    if (old && old->isLinked()) chain_.replace(old.get(), made);
    else if (!old) chain_.append(made);
    // A pass standing in as main pass (the test pattern) keeps the queues.
    if (!mainPass_ || mainPass_ == old.get()) {
        mainPass_ = made;
        detachLayerQueues();
        attachLayerQueues(made);
    }
    old.reset();
    // The boot-up's global graphics states set up the new pass. Before the
    // application exists the start-up itself is running them.
    if (KeldApplication::current()) {
        if (ApplicationBootUpInterface* bootUp = KeldApplication::bootUpInterface()) {
            bootUp->configureGlobalGraphicsStates();
        }
    }
    dispatchEvent(EVENT_MAIN_PASS_REPLACED);
    return builtMainPass_.get();
}

// --- Queues --------------------------------------------------------------------

void IGraphics::beginQueue(RenderQueue* queue, RenderCamera* camera) {
    currentQueue = queue;
    if (!camera) return;
    currentCamera = camera;
    // The queue's draws read its camera's entry: a 2D layer's queues must not
    // draw through the 3D layer's matrices.
    setBlockBinding(kBlockGlobal, cameraBlock_.buffer, cameraBlockOffset(cameraBlock_, shadowViewIndex, camera, false));
}

RenderQueueUnorderedBatch* IGraphics::shadowCasterQueue(int index) {
    return index == 0 || index == 1 ? casterQueues[index] : nullptr;
}

void IGraphics::setUpShadowCasterQueues() {
    for (RenderQueueUnorderedBatch* queue : casterQueues) {
        if (!queue) continue;
        queue->setShader(3, 3);
        queue->renderStateTemplate =
            (kRenderStateDefault & ~kStateDepthFunction) | kStateDepthTest | kStateDepthWrite |
            uint64_t(kCompareLess) << kStateDepthFunctionShift;
    }
}

void IGraphics::releaseShadowCasterQueues() {
    for (RenderQueueUnorderedBatch*& queue : casterQueues) {
        delete queue;
        queue = nullptr;
    }
}

}  // namespace keld
