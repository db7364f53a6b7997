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
#include "engine/graphics/passes/RenderPassForwardLighting.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/shader/types/ShaderLibrary.h"

namespace keld {

namespace {

constexpr uint32_t kQuadBufferBytes = 208;
constexpr uint32_t kFarQuadOffset = 80;
constexpr uint32_t kTransientUsage = 5;  // dynamic, streamed
constexpr double kTransitionCoverSeconds = 2.0;

template <class T>
void releaseInto(IGraphics* g, void (IGraphics::*release)(T*), T*& object) {
    if (object) (g->*release)(object);
    object = nullptr;
}

// The shadow-map caster queues, made by the renderer's constructor.
RenderQueueUnorderedBatch* casterQueues[2] = {};

std::atomic<IGraphics::PassCreator> volumetricCreator{nullptr};
std::atomic<IGraphics::PassCreator> shadowMapCreator{nullptr};
std::atomic<IGraphics::PassCreator> deferredCreator{nullptr};
std::atomic<IGraphics::TextureLookup> noiseLookup{nullptr};
std::atomic<IGraphics::ReflectionMapLoader> reflectionLoader{nullptr};

RenderPass* makeForwardPass(IGraphics&) { return new RenderPassForwardLighting(); }

constexpr int kDeferredMode = 1;
constexpr int kForwardMode = 0;
constexpr uint32_t kMinDeferredMemoryMB = 600;
constexpr int kMinDeferredGpuPower = 3;
constexpr int kMaxBlurTaps = 12;
// Below this share of an object showing through, it is lost in the fog.
constexpr double kFogOpaque = 1.0 / 255.0;

void unpackRgb(uint32_t rgb, float out[4]) {
    out[0] = float((rgb >> 16) & 0xFF) / 255.0f;
    out[1] = float((rgb >> 8) & 0xFF) / 255.0f;
    out[2] = float(rgb & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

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
        main = makeForwardPass(*this);
    }
    builtMainPass_.reset(main);
    chain_.append(main);
    setMainPass(main);
}

void IGraphics::setVolumetricShadowsPassCreator(PassCreator creator) { volumetricCreator.store(creator); }
void IGraphics::setShadowMapPassCreator(PassCreator creator) { shadowMapCreator.store(creator); }
void IGraphics::setDeferredLightingPassCreator(PassCreator creator) { deferredCreator.store(creator); }
void IGraphics::setReflectionMapLoader(ReflectionMapLoader loader) { reflectionLoader.store(loader); }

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
    return switchLightingPass(kForwardMode, &makeForwardPass);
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

// --- Fog, colours and lights ------------------------------------------------------

namespace {

void refreshDisplayMaterials() {
    if (DisplayObjectWalker* walker = displayObjectWalker()) walker->refreshMaterials();
}

}  // namespace

void IGraphics::setLinearFog(uint32_t rgb, float start, float end) {
    unpackRgb(rgb, uniformValues.fogColor);
    uniformValues.fogParams[0] = start;
    uniformValues.fogParams[1] = end;
    // A zero-length fog is all fog from its start on.
    const float range = end - start;
    uniformValues.fogParams[2] = range != 0.0f ? 1.0f / range : 0.0f;
    fogEnd = end;
    switchFogOn();
}

void IGraphics::switchFogOn() {
    lightingSettings.fog = 1;
    if (settings_.fogEnabled) return;
    settings_.fogEnabled = true;
    refreshDisplayMaterials();
    dispatchEvent(EVENT_FOG_CHANGED);
}

void IGraphics::setExponentialFog(uint32_t rgb, bool squared, float density) {
    unpackRgb(rgb, uniformValues.fogColor);
    uniformValues.fogParams[0] = squared ? 3.0f : 2.0f;
    uniformValues.fogParams[1] = density;
    uniformValues.fogParams[2] = 0.0f;
    // exp(-d x) or exp(-(d x)^2) falls below 1/255 here.
    const double opaque = -std::log(kFogOpaque);
    if (density > 0.0f && std::isfinite(density)) {
        fogEnd = float((squared ? std::sqrt(opaque) : opaque) / double(density));
    } else {
        fogEnd = std::numeric_limits<float>::max();
    }
    switchFogOn();
}

void IGraphics::disableFog() {
    if (!settings_.fogEnabled) return;
    settings_.fogEnabled = false;
    lightingSettings.fog = 0;
    refreshDisplayMaterials();
    dispatchEvent(EVENT_FOG_CHANGED);
}

void IGraphics::setGlobalColor(int r, int g, int b, float a) {
    globalColor[0] = float(r) / 255.0f;
    globalColor[1] = float(g) / 255.0f;
    globalColor[2] = float(b) / 255.0f;
    globalColor[3] = a;
}

void IGraphics::setGlobalColorPacked(uint32_t rgba) {
    for (int i = 0; i < 4; ++i) globalColor[i] = float((rgba >> (24 - 8 * i)) & 0xFF) / 255.0f;
}

void IGraphics::setAmbientColor(float r, float g, float b) {
    ambientColor[0] = r;
    ambientColor[1] = g;
    ambientColor[2] = b;
}

void IGraphics::addLight(const ForwardLight& light, bool shadowed, int index) {
    if (shadowed) {
        KdGraphicsDriver* driver = graphicsDriver();
        const uint32_t unit = driver ? uint32_t(driver->alignedUniformBlockSize(kBlockLight)) : 0;
        setBlockBinding(kBlockLight, lightBlock_, light.recordOffset + uint32_t(std::max(index, 0)) * unit);
        std::memcpy(forwardLights.shadowedParameters, light.parameters, sizeof light.parameters);
        std::memcpy(forwardLights.shadowedMatrix, light.matrix, sizeof light.matrix);
        return;
    }
    if (forwardLights.count >= ForwardLights::kMaxLights) return;
    const int slot = forwardLights.count++;
    std::memcpy(forwardLights.parameters[slot], light.parameters, sizeof light.parameters);
    std::memcpy(forwardLights.matrices[slot], light.matrix, sizeof light.matrix);
}

void IGraphics::setLightMapModifier(float x) {
    // NaN is held too: it would otherwise reach every light-mapped draw.
    if (!(x >= 0.001f)) x = 0.001f;
    uniformValues.lightMapModifier[0] = x <= 0.999f ? 1.0f / x - 1.0f : 0.0f;
    uniformValues.lightMapModifier[1] = x;
}

void IGraphics::setReflectionMap(const std::string& name) {
    if (name == reflectionMapName_) return;
    reflectionTexture_ = nullptr;
    reflectionMapName_.clear();
    environmentCubeTexture = nullptr;
    environmentMapCount = 0;
    ReflectionMapLoader load = reflectionLoader.load();
    KdTexture* texture = nullptr;
    ReferenceObject* loaded = !name.empty() && load ? load(name, &texture) : nullptr;
    if (loaded && texture) {
        reflectionTexture_ = loaded;
        reflectionMapName_ = name;
        environmentCubeTexture = texture;
        environmentMapCount = 1;
    }
    runEnvironmentReflectionHook();
}

void IGraphics::releaseTexture(KdTexture* texture) {
    if (texture && texture == environmentCubeTexture) {
        // The models reading the map drop it with it: once the ring frees
        // the texture nothing may point at it.
        reflectionTexture_ = nullptr;
        reflectionMapName_.clear();
        environmentCubeTexture = nullptr;
        environmentMapCount = 0;
        runEnvironmentReflectionHook();
    }
    textureRing_.release(texture);
}

void IGraphics::createDeviceResources() {
    GraphicsFactory* factory = graphicsFactory();
    KdGraphicsDriver* driver = graphicsDriver();
    if (!factory) return;
    GraphicsLockGuard hold;

    // Two full-screen quads: positions then texture coordinates, near (depth
    // 0) at 0 and far (depth 1) at 80. Metal's v runs down, OpenGL's up.
    const bool metal = graphicsApi() == kGraphicsApiMetal;
    const float top = metal ? 0.0f : 1.0f;
    const float bottom = metal ? 1.0f : 0.0f;
    float quad[kQuadBufferBytes / 4] = {};
    const float nearQuad[20] = {-1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0, 0, top, 0, bottom, 1, top, 1, bottom};
    const float farQuad[20] = {-1, 1, 1, -1, -1, 1, 1, 1, 1, 1, -1, 1, 0, top, 0, bottom, 1, top, 1, bottom};
    std::memcpy(quad, nearQuad, sizeof nearQuad);
    std::memcpy(quad + kFarQuadOffset / 4, farQuad, sizeof farQuad);
    if (!quadBuffer_) quadBuffer_ = factory->createBuffer(0);
    quadBuffer_->upload(kQuadBufferBytes, quad);

    if (!transientIndex_[0]) {
        for (int i = 0; i < kTransientSlots; ++i) {
            transientIndex_[i] = factory->createIndexBuffer(kTransientUsage);
            transientVertex_[i] = factory->createBuffer(kTransientUsage);
        }
    }
    nearQuad_ = factory->createRenderable();
    farQuad_ = factory->createRenderable();

    if (!cameraBlockMade_) {
        cameraBlock_ = CameraBlock();
        cameraBlockMade_ = true;
    }
    // One entry per Global block rounded to the alignment, so that entries
    // never overlap.
    cameraBlock_.stride = driver ? driver->alignedUniformBlockSize(kBlockGlobal) : kUniformBlockSizes[kBlockGlobal];
    cameraBlock_.buffer = factory->createUniformBuffer(1);
    cameraBlock_.buffer->setRingSize(3);

    identityBlock_ = factory->createUniformBuffer(0);
    auto* identity = static_cast<float*>(identityBlock_->allocateOwnedData(UniformBufferPool::kBlockBytes));
    for (int i = 0; i < 16; ++i) identity[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) identity[16 + r * 4 + c] = r == c ? 1.0f : 0.0f;
    }
    identityBlock_->setData(identity, UniformBufferPool::kBlockBytes);

    for (BlockBinding& binding : blockBindings_) {
        if (binding.marker == -2) binding.buffer = identityBlock_;
        else if (binding.marker == -1) binding.buffer = cameraBlock_.buffer;
    }
    deviceResourcesLost_ = false;
}

void IGraphics::releaseDeviceResources() {
    deviceResourcesLost_ = true;
    for (RenderPass* pass = chain_.first(); pass; pass = pass->nextPass()) pass->releaseTargets();
    for (int i = 0; i < kTransientSlots; ++i) {
        releaseInto(this, &IGraphics::releaseIndexBuffer, transientIndex_[i]);
        releaseInto(this, &IGraphics::releaseVertexBuffer, transientVertex_[i]);
    }
    releaseInto(this, &IGraphics::releaseVertexBuffer, quadBuffer_);
    releaseInto(this, &IGraphics::releaseRenderable, nearQuad_);
    releaseInto(this, &IGraphics::releaseRenderable, farQuad_);
    for (BlockBinding& binding : blockBindings_) {
        if (binding.buffer && binding.buffer == cameraBlock_.buffer) binding.marker = -1;
        else if (binding.buffer && binding.buffer == identityBlock_) binding.marker = -2;
        else if (binding.buffer) binding.marker = 0;
        binding.buffer = nullptr;
        binding.offset = 0;
    }
    releaseInto(this, &IGraphics::releaseUniformBuffer, cameraBlock_.buffer);
    cameraBlockMade_ = false;
    releaseInto(this, &IGraphics::releaseUniformBuffer, lightBlock_);
    releaseInto(this, &IGraphics::releaseUniformBuffer, identityBlock_);
    releaseInto(this, &IGraphics::releaseUniformBuffer, blurBlock_);
    if (KdGraphicsDriver* driver = graphicsDriver()) driver->releaseDeviceResources();
}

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
    for (RenderQueueUnorderedBatch* queue : casterQueues) {
        if (queue) queue->clear();
    }
    if (receiverQueue_) receiverQueue_->clear();
    staticCasters.clear();
    frameCasters.clear();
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

// --- Queued draw commands --------------------------------------------------

void IGraphics::queueDrawCommand(const std::string& name, uint64_t a, uint64_t b) {
    QueuedDrawCommand command;
    command.name = name;
    command.values[0] = a;
    command.values[1] = b;
    queuedCommands_.push_back(std::move(command));
}

void IGraphics::flushQueuedCommands() {
    // A command drawn may queue another: draw the list as it stood.
    std::vector<QueuedDrawCommand> commands;
    commands.swap(queuedCommands_);
    for (const QueuedDrawCommand& command : commands) drawCommand(command);
}

void IGraphics::printShaderWarmupList() {
    const std::string rule(57, '-');
    logMessage("%s", "");
    logMessage("%s", rule.c_str());
    logMessage("Graphics");
    logMessage("%s", rule.c_str());
    logMessage("\tOpenGL version: 2");
    logMessage("%s", "");
    logMessage("\tshaders to warmup (copy/paste the following during load):");
    for (KdShader* shader : KdShader::registry().liveObjects()) {
        debugLog("\t\t%s %016llx %016llx", shader->name.c_str(), static_cast<unsigned long long>(shader->stateKey.word0),
                 static_cast<unsigned long long>(shader->stateKey.word1));
    }
}

void IGraphics::requestCommandBucket(int bucket) { pendingBuckets_.push_back(std::clamp(bucket, 0, 9)); }

void IGraphics::drawQueuedCommands(int bucket) {
    bucket = std::clamp(bucket, 0, kCommandBuckets - 1);
    for (size_t i = 0; i < queuedCommands_.size(); ++i) {
        if (int(i % kCommandBuckets) == bucket) drawCommand(queuedCommands_[i]);
    }
}

void IGraphics::drawCommand(const QueuedDrawCommand& command) {
    if (KdGraphicsDriver* driver = graphicsDriver()) driver->drawCommand(command);
}

// --- Quads -------------------------------------------------------------------

void IGraphics::drawQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) {
    drawRenderable(nearQuad_, pipeline, false, 0, state);
}

void IGraphics::drawFarQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) {
    drawRenderable(farQuad_, pipeline, false, kFarQuadOffset, state);
}

void IGraphics::drawTexturedQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) {
    drawRenderable(nearQuad_, pipeline, true, 0, state);
}

void IGraphics::drawTexturedFarQuad(KdShaderPipeline* pipeline, const RenderStateRecord& state) {
    drawRenderable(farQuad_, pipeline, true, kFarQuadOffset, state);
}

void IGraphics::drawRenderable(KdRenderableObject* renderable, KdShaderPipeline* pipeline, bool withTexture,
                               uint32_t byteOffset, const RenderStateRecord& state) {
    if (!renderable || !pipeline || !quadBuffer_) return;
    renderable->applyState(state, pipeline);
    const int position = pipeline->attributeIndexForSlot(kAttribPosition);
    if (position >= 0) {
        renderable->bindVertexBuffer(position, pipeline->attributes[size_t(position)], quadBuffer_, byteOffset);
    }
    if (withTexture) {
        const int uv = pipeline->attributeIndexForSlot(kAttribTextureCoordDiffuse);
        if (uv >= 0) renderable->bindVertexBuffer(uv, pipeline->attributes[size_t(uv)], quadBuffer_, byteOffset + 48);
    }
    renderable->drawArrays(kPrimitiveTriangleStrip, 4, 1);
}

// --- Blur ---------------------------------------------------------------------------

void IGraphics::setBlurKernel(const std::vector<float>& weights, const std::vector<float>& offsets, int32_t radius) {
    if (radius == blurRadius_) return;
    blurRadius_ = radius;
    const size_t weightCount = std::min(weights.size(), size_t(kMaxBlurTaps));
    const size_t offsetCount = std::min(offsets.size(), size_t(kMaxBlurTaps));
    // Taps past the kernel weigh nothing.
    std::fill(std::begin(blurParams.weights), std::end(blurParams.weights), 0.0f);
    std::fill(std::begin(blurParams.offsets), std::end(blurParams.offsets), 0.0f);
    std::copy_n(weights.begin(), weightCount, blurParams.weights);
    std::copy_n(offsets.begin(), offsetCount, blurParams.offsets);
}

void IGraphics::uploadBlurParams() {
    if (!blurBlock_) {
        GraphicsFactory* factory = graphicsFactory();
        if (!factory) return;
        blurBlock_ = factory->createUniformBuffer(0);
    }
    blurBlock_->setData(&blurParams, sizeof blurParams);
    // Back ends without uniform blocks read the block's uniforms from here.
    blurBlock_->setDataReference(&blurParams, sizeof blurParams);
    setBlockBinding(kBlockBlurParams, blurBlock_, 0);
}

void IGraphics::blur(KdTexture* source, const GaussianKernel& kernel, bool horizontal, uint64_t renderState) {
    if (!source || kernel.radius < 1 || kernel.weights.empty()) return;
    setBlurKernel(kernel.weights, kernel.offsets, kernel.radius);
    if (source->width && source->height) {
        blurParams.pixelDims[0] = 1.0f / float(source->width);
        blurParams.pixelDims[1] = 1.0f / float(source->height);
    }
    uploadBlurParams();
    ShaderStateKey key;
    key.setFamily(kBlurFamily);
    key.word0 |= (uint64_t(kernel.radius) & kBlurRadiusMask) | (horizontal ? kBlurStageX : kBlurStageY);
    const KdFramebuffer* target = KdFramebuffer::current();
    const uint32_t variant =
        kVariantFloatPositions | uint32_t(target ? target->formatClass() : 0) << kVariantFormatClassShift;
    KdShaderPipeline* pipeline = getBuiltinShaderPipeline(kBlurShader, key, variant);
    KdGraphicsDriver* driver = graphicsDriver();
    if (!pipeline || !pipeline->shader || !driver) return;
    driver->bindShaderTexture(pipeline->shader, 0, source);
    drawTexturedQuad(pipeline, RenderStateRecord(renderState));
}

// --- Light draws ----------------------------------------------------------------

void IGraphics::setShadowCascade(int index, const float viewProjection[16], const float scale[3],
                                 const float offset[3]) {
    shadowCascadeIndex = index;
    if (viewProjection) std::memcpy(shadowCascadeMatrix, viewProjection, sizeof shadowCascadeMatrix);
    if (scale) std::memcpy(shadowCascadeScale, scale, sizeof shadowCascadeScale);
    if (offset) std::memcpy(shadowCascadeOffset, offset, sizeof shadowCascadeOffset);
}

int IGraphics::reserveStencilBit() {
    if (reservedStencilBit_ >= 0) return reservedStencilBit_;
    const KdFramebuffer* framebuffer = KdFramebuffer::current();
    const int bit = framebuffer ? framebuffer->getIndex() : 0;
    reservedStencilBit_ = std::clamp(bit, 0, 7);
    return reservedStencilBit_;
}

// --- Uniforms ------------------------------------------------------------------

KdShaderUniformLinker* IGraphics::createUniformLinker(int uniformId, int typeCode) {
    GraphicsFactory* factory = graphicsFactory();
    KdShaderUniformLinker* linker = factory ? factory->createUniformLinker(typeCode) : nullptr;
    if (!linker) return nullptr;
    linker->uniformId = uniformId;
    linker->valueSourceCode = KdShaderUniformLinker::kNoBlockSource;
    const UniformSource source = uniformSource(uniformId);
    switch (source.kind) {
        case UniformSource::Value:
            linker->sourceValue = reinterpret_cast<const uint8_t*>(&uniformValues) + source.offset;
            linker->sourceBytes = source.bytes;
            break;
        case UniformSource::GlobalColor:
            linker->sourceValue = globalColor;
            linker->sourceBytes = sizeof globalColor;
            break;
        case UniformSource::Block:
            linker->valueSourceCode = source.block;
            linker->blockPosition = int32_t(source.offset) + 1;
            break;
        case UniformSource::None: break;
    }
    return linker;
}

void IGraphics::setBlockBinding(int blockId, KdUniformBuffer* buffer, uint32_t offset) {
    if (blockId < 0 || blockId >= kUniformBlockCount) return;
    blockBindings_[blockId].buffer = buffer;
    blockBindings_[blockId].offset = offset;
}

void IGraphics::forgetUniformBuffer(KdUniformBuffer* buffer) {
    for (BlockBinding& binding : blockBindings_) {
        if (binding.buffer == buffer) {
            binding.buffer = nullptr;
            binding.offset = 0;
        }
    }
    if (currentTransformBlock == buffer) currentTransformBlock = nullptr;
    if (cameraBlock_.buffer == buffer) cameraBlock_.buffer = nullptr;
    if (lightBlock_ == buffer) lightBlock_ = nullptr;
    if (identityBlock_ == buffer) identityBlock_ = nullptr;
    if (blurBlock_ == buffer) blurBlock_ = nullptr;
}

}  // namespace keld
