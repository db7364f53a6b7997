#include "engine/graphics/passes/RenderPassDeferredLighting.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/app/KeldApplication.h"
#include "engine/app/WindowManager.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/providers/RenderLight.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/objects/ShaderLibrary.h"

namespace keld {

namespace {

RenderPassDeferredLighting* livingPass = nullptr;

constexpr uint32_t kUsageTarget = KdTexture::kUsageRenderTarget;
constexpr uint32_t kUsageSampledTarget = KdTexture::kUsageSampled | KdTexture::kUsageRenderTarget;

constexpr int kCopyShader = 0;
constexpr int kLightFamily = 7;
constexpr int kShadowMapMode = 2;
constexpr int kVolumetricMode = 1;
// Family-7 key bits the pass gives the lights.
constexpr uint64_t kLight24BitDepth = uint64_t(1) << 9;
constexpr uint64_t kLightAmbientOcclusion = uint64_t(1) << 15;
constexpr uint64_t kLightBloomToAlpha = uint64_t(1) << 23;
// Word-0 bit of the G-buffer fetch variants of the built-in shaders.
constexpr uint64_t kKeyGBufferFetch = uint64_t(1) << 59;
// Both flag bytes: no blending and the first light's state.
constexpr uint32_t kFirstLightFlags = 0x0101;
constexpr float kScaleTolerance = 0.001f;

uint16_t side(int64_t value) { return uint16_t(std::clamp<int64_t>(value, 0, 0xFFFF)); }

KdFramebuffer* makeFramebuffer(GraphicsFactory& factory, int32_t kind, const char* name, float clear) {
    KdFramebuffer* framebuffer = factory.createFramebuffer(kind);
    framebuffer->name = name;
    framebuffer->setClearColor(clear, clear, clear, clear);
    return framebuffer;
}

template <class T>
void releaseObject(IGraphics* graphics, T*& object) {
    if (!object) return;
    if (graphics) {
        if constexpr (std::is_same_v<T, KdFramebuffer>) graphics->releaseFramebuffer(object);
        else if constexpr (std::is_same_v<T, KdTexture>) graphics->releaseTexture(object);
        else graphics->releaseUniformBuffer(object);
    } else {
        delete object;
    }
    object = nullptr;
}

void define(KdTexture* texture, uint32_t usage, uint8_t format, int32_t width, int32_t height) {
    if (texture) texture->setup(usage, KdTexture::kKind2D, format, side(width), side(height), 1, 0);
}

void viewport(KdFramebuffer* framebuffer, const ViewportRect& rect) {
    if (framebuffer) framebuffer->setViewportOverride(rect.x, rect.y, rect.width, rect.height);
}

// Light kinds: directional lights are drawn first.
constexpr int32_t kDirectional = 0;

}  // namespace

RenderPassDeferredLighting::RenderPassDeferredLighting() : RenderPass("RenderPassDeferredLighting") {
    livingPass = this;
    KdGraphicsDriver* driver = graphicsDriver();
    fetch_ = graphicsCapabilities.hasFramebufferFetch && driver && driver->supportsVersion3Features() ? 1 : 0;
    renderScale = WindowManager::instance().renderScale();
    createTargets();
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    const RenderSettings& settings = *graphics->renderSettings();
    if (settings.supersampling) supersampling = 1;
    setAmbientOcclusionBlurPasses(settings.ssaoBlurPasses);
    setAmbientOcclusionDownscale(settings.ssaoDownscale);
    if (settings.ssao) enableAmbientOcclusion();
    rebuild = 1;
}

RenderPassDeferredLighting::~RenderPassDeferredLighting() {
    if (livingPass == this) livingPass = nullptr;
    IGraphics* graphics = graphicsInstance();
    // The lights must not sample a texture on its way to release.
    if (graphics && graphics->ambientOcclusionTarget.texture &&
        (graphics->ambientOcclusionTarget.texture == aoTextures_[0] ||
         graphics->ambientOcclusionTarget.texture == aoTextures_[1])) {
        graphics->ambientOcclusionTarget = {};
    }
    for (KdFramebuffer** f : {&gbuffer_, &intermediate_, &supersampled_, &aoMain_, &aoBlur_[0], &aoBlur_[1],
                              &composition_, &dof1_, &bloomFramebuffers_[0], &bloomFramebuffers_[1], &dof2_,
                              &screenshot_}) {
        releaseObject(graphics, *f);
    }
    for (KdTexture** t : {&gbufferTextures_[0], &gbufferTextures_[1], &gbufferTextures_[2], &gbufferTextures_[3],
                          &depth_, &intermediateColor_, &supersampledColor_, &bloomTextures_[0], &bloomTextures_[1],
                          &aoTextures_[0], &aoTextures_[1]}) {
        releaseObject(graphics, *t);
    }
    releaseObject(graphics, uniforms_);
    delete[] staging_;
    delete[] written_;
}

RenderPass* RenderPassDeferredLighting::create(IGraphics&) { return new RenderPassDeferredLighting(); }

RenderPassDeferredLighting* RenderPassDeferredLighting::instance() { return livingPass; }

void installDeferredLightingPass() { IGraphics::setDeferredLightingPassCreator(&RenderPassDeferredLighting::create); }

// --- Targets ---------------------------------------------------------------------

void RenderPassDeferredLighting::createTargets() {
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return;
    GraphicsLockGuard hold;
    for (KdTexture** t : {&gbufferTextures_[0], &gbufferTextures_[1], &gbufferTextures_[2], &gbufferTextures_[3],
                          &depth_, &intermediateColor_, &supersampledColor_, &bloomTextures_[0], &bloomTextures_[1],
                          &aoTextures_[0], &aoTextures_[1]}) {
        *t = factory->createTexture();
    }
    gbuffer_ = makeFramebuffer(*factory, fetch_ ? kKindGBufferFetch : kKindGBufferTextures, "gbufferfbo", 0.0f);
    intermediate_ = makeFramebuffer(*factory, kKindIntermediate, "intermediateDownScaledFbo", 0.0f);
    supersampled_ = makeFramebuffer(*factory, kKindSupersampling, "intermediateSsAaFbo", 0.0f);
    supersampled_->setClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    aoMain_ = makeFramebuffer(*factory, kKindAmbientOcclusionMain, "ssaomainfbo", 1.0f);
    aoBlur_[0] = makeFramebuffer(*factory, kKindBlur, "ssaoblurfbo", 1.0f);
    aoBlur_[1] = makeFramebuffer(*factory, kKindBlur, "ssaoblurfbo", 1.0f);
    composition_ = makeFramebuffer(*factory, kKindComposition, "ssaocompositionfbo", 0.0f);
    dof1_ = makeFramebuffer(*factory, kKindDepthOfField, "dof1fbo", 0.0f);
    bloomFramebuffers_[0] = makeFramebuffer(*factory, kKindBlur, "bloomfbo", 0.0f);
    bloomFramebuffers_[1] = makeFramebuffer(*factory, kKindBlur, "bloomfbo", 0.0f);
    dof2_ = makeFramebuffer(*factory, kKindBlur, "dof2fbo", 0.0f);
    screenshot_ = makeFramebuffer(*factory, kKindScreenshot, "sshotfbo", 0.0f);
}

bool RenderPassDeferredLighting::packedFlag() const {
    const IGraphics* graphics = graphicsInstance();
    if (!fetch_ || !graphics) return false;
    return const_cast<IGraphics*>(graphics)->renderSettings()->ambientOcclusion ||
           graphics->shadowsMode == kShadowMapMode;
}

bool RenderPassDeferredLighting::usesPackedGBuffer() const { return packedFlag(); }

void RenderPassDeferredLighting::renderSize(int32_t& width, int32_t& height) const {
    const ScreenSize screen = screenSize();
    // A scale this close to 1 draws straight to the screen, so the targets
    // must match the screen exactly (a pixel short fails the depth copy).
    if (std::fabs(renderScale - 1.0f) < kScaleTolerance) {
        width = screen.width;
        height = screen.height;
        return;
    }
    width = int32_t(float(screen.width) * renderScale);
    height = int32_t(float(screen.height) * renderScale);
}

// Exactly the frames that do not go straight to the screen: they are drawn
// into the intermediate target, which must then exist.
bool RenderPassDeferredLighting::needsIntermediate() const { return !rendersDirect(); }

bool RenderPassDeferredLighting::rendersDirect() const {
    if (fetch_) return true;
    const IGraphics* graphics = graphicsInstance();
    const bool capturing = graphics && graphics->screenshotCapturing();
    return !ambientOcclusion && !dofAllowed_ && !bloomEnabled && !capturing &&
           std::fabs(renderScale - 1.0f) < kScaleTolerance;
}

void RenderPassDeferredLighting::defineTargets() {
    if (!gbuffer_) return;
    int32_t w = 0, h = 0;
    renderSize(w, h);
    const int s = supersampling ? 1 : 0;
    const int32_t gw = w << s, gh = h << s;
    const bool keepExtras = ambientOcclusion || dofActive_;
    if (fetch_) {
        define(gbufferTextures_[0], kUsageTarget, packed_ ? KdTexture::kFormatRgba8Uint : KdTexture::kFormatRgba8, gw, gh);
        define(gbufferTextures_[1], kUsageSampledTarget, KdTexture::kFormatRgba8, gw, gh);
        define(gbufferTextures_[2], keepExtras ? kUsageSampledTarget : kUsageTarget, KdTexture::kFormatRgba8, gw, gh);
        define(gbufferTextures_[3], kUsageSampledTarget, KdTexture::kFormatRgba8, gw, gh);
        define(depth_, kUsageSampledTarget, KdTexture::kFormatDepthStencil, gw, gh);
        gbuffer_->setColorAttachment(0, gbufferTextures_[0], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreNothing);
        gbuffer_->setColorAttachment(1, gbufferTextures_[1], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreNothing);
        gbuffer_->setColorAttachment(2, gbufferTextures_[2], KdFramebuffer::kLoadClear, keepExtras ? KdFramebuffer::kStoreKeep : KdFramebuffer::kStoreNothing);
        gbuffer_->setColorAttachment(3, gbufferTextures_[3], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
        gbuffer_->setDepthAttachment(depth_, KdFramebuffer::kLoadClear, keepExtras ? KdFramebuffer::kStoreKeep : KdFramebuffer::kStoreNothing);
    } else {
        for (int i = 0; i < 3; ++i) {
            define(gbufferTextures_[i], kUsageSampledTarget, KdTexture::kFormatRgba8, gw, gh);
            gbuffer_->setColorAttachment(i, gbufferTextures_[i], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
        }
        gbuffer_->setColorAttachment(3, nullptr);
        define(depth_, kUsageSampledTarget, KdTexture::kFormatDepthStencil, gw, gh);
        gbuffer_->setDepthAttachment(depth_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
        if (needsIntermediate()) {
            define(intermediateColor_, kUsageSampledTarget, KdTexture::kFormatRgba8, gw, gh);
            intermediate_->setColorAttachment(0, intermediateColor_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
            intermediate_->setDepthAttachment(depth_, KdFramebuffer::kLoadKeep, KdFramebuffer::kStoreNothing);
        }
    }
    if (supersampling) {
        define(supersampledColor_, kUsageSampledTarget, KdTexture::kFormatRgba8, w << 1, h << 1);
        supersampled_->setColorAttachment(0, supersampledColor_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
        supersampled_->setDepthAttachment(depth_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreNothing);
    }
    defineEffectTargets();
}

void RenderPassDeferredLighting::sizeTargets() {
    if (!gbuffer_) return;
    int32_t w = 0, h = 0;
    renderSize(w, h);
    const int s = supersampling ? 1 : 0;
    const uint16_t gw = side(int64_t(w) << s), gh = side(int64_t(h) << s);
    for (KdTexture* t : {gbufferTextures_[0], gbufferTextures_[1], gbufferTextures_[2], gbufferTextures_[3], depth_,
                         intermediateColor_}) {
        if (t->kind != KdTexture::kKindUnset) t->resize(gw, gh);
    }
    if (supersampledColor_->kind != KdTexture::kKindUnset) supersampledColor_->resize(side(w << 1), side(h << 1));
    const float ao = ambientOcclusionDownscale * (supersampling ? 0.5f : 1.0f);
    for (KdTexture* t : aoTextures_) {
        if (t->kind != KdTexture::kKindUnset) t->resize(side(int32_t(float(gw) * ao)), side(int32_t(float(gh) * ao)));
    }
    for (KdTexture* t : bloomTextures_) {
        if (t->kind != KdTexture::kKindUnset) {
            t->resize(side(int32_t(float(gw) * bloomDownscale)), side(int32_t(float(gh) * bloomDownscale)));
        }
    }
}

void RenderPassDeferredLighting::setViewports() {
    const ViewportRect screen = screenViewport();
    const int s = supersampling ? 1 : 0;
    const bool unscaled = std::fabs(renderScale - 1.0f) < kScaleTolerance;
    auto scaled = [&](int32_t v) { return unscaled ? v << s : int32_t(float(v) * renderScale) << s; };
    const ViewportRect render{scaled(screen.x), scaled(screen.y), scaled(screen.width), scaled(screen.height)};
    for (KdFramebuffer* f : {gbuffer_, intermediate_, supersampled_, dof1_, composition_}) viewport(f, render);
    const float ao = ambientOcclusionDownscale * (supersampling ? 0.5f : 1.0f);
    const ViewportRect small{0, 0, int32_t(float(render.width) * ao), int32_t(float(render.height) * ao)};
    for (KdFramebuffer* f : {aoMain_, aoBlur_[0], aoBlur_[1]}) viewport(f, small);
    if (KdGraphicsDriver* driver = graphicsDriver()) {
        driver->setScreenViewportOverride(screen.x, screen.y, screen.width, screen.height);
    }
}

void RenderPassDeferredLighting::releaseTargets() {
    for (KdFramebuffer* f : {gbuffer_, intermediate_, supersampled_, dof1_, aoMain_, aoBlur_[0], aoBlur_[1],
                             composition_, screenshot_, bloomFramebuffers_[0], bloomFramebuffers_[1], dof2_}) {
        if (f) f->detachTextures();
    }
    IGraphics* graphics = graphicsInstance();
    releaseObject(graphics, uniforms_);
    for (KdTexture* t : {gbufferTextures_[0], gbufferTextures_[1], gbufferTextures_[2], gbufferTextures_[3], depth_,
                         intermediateColor_, supersampledColor_, bloomTextures_[0], bloomTextures_[1], aoTextures_[0],
                         aoTextures_[1]}) {
        if (t) t->release();
    }
}

void RenderPassDeferredLighting::resize() {
    if (!rebuild) sizeTargets();
    KdGraphicsDriver* driver = graphicsDriver();
    if (!driver) return;
    const ScreenSize screen = screenSize();
    driver->resizeScreenFramebuffers(side(screen.width), side(screen.height));
    setViewports();
}

// --- Switches ------------------------------------------------------------------------

void RenderPassDeferredLighting::enableSupersampling() {
    if (supersampling) return;
    supersampling = 1;
    rebuild = 1;
    setForceScreenResize(true);
}

void RenderPassDeferredLighting::disableSupersampling() {
    if (!supersampling) return;
    supersampling = 0;
    rebuild = 1;
    setForceScreenResize(true);
}

void RenderPassDeferredLighting::setRenderScale(float scale) {
    if (std::fabs(scale - renderScale) < 0.01f) return;
    renderScale = scale;
    rebuild = 1;
    setRenderViewport(renderViewport());
}

ViewportRect RenderPassDeferredLighting::renderViewport() const {
    const ViewportRect screen = screenViewport();
    if (!supersampling) return screen;
    auto scaled = [this](int32_t v) { return int32_t(float(v) * renderScale); };
    return {scaled(screen.x), scaled(screen.y), scaled(screen.width), scaled(screen.height)};
}

// --- Prepare ---------------------------------------------------------------------------

void RenderPassDeferredLighting::computeDepthLinearisation() {
    IGraphics* graphics = graphicsInstance();
    const std::vector<RenderQueue*>& scene = queueList(0);
    if (!graphics || scene.empty() || !scene.front()->camera) return;
    const RenderCamera& camera = *scene.front()->camera;
    const float* p = camera.projection;
    auto P = [p](int c, int r) { return p[c * 4 + r]; };
    const float nearClip = camera.nearClip, farClip = camera.farClip;
    DeferredDepthValues& out = graphics->deferredDepthValues;
    if (graphicsApi() == kGraphicsApiMetal) {
        out.projection[0] = -P(3, 2);
        out.projection[1] = P(2, 2);
        out.projection[2] = P(2, 3);
    } else {
        out.projection[0] = P(3, 2);
        out.projection[1] = 1.0f - P(2, 2);
        out.projection[2] = 0.0f;
    }
    const float range = farClip - nearClip;
    out.linear[0] = -1.0f / (P(2, 2) * range);
    out.linear[1] = P(3, 2) / (P(2, 2) * range) - nearClip / range;
    out.linear[2] = range;
    out.linear[3] = nearClip;
}

void RenderPassDeferredLighting::prepare() {
    computeDepthLinearisation();
    RenderPass::prepare();
    IGraphics* graphics = graphicsInstance();
    const uint8_t packed = packedFlag() ? 1 : 0;
    if (packed != packed_) {
        packed_ = packed;
        rebuild = 1;
    }
    const uint8_t capturing = graphics && graphics->screenshotCapturing() ? 1 : 0;
    if (capturing != screenshotState_ && !fetch_) {
        screenshotState_ = capturing;
        rebuild = 1;
    }
    if (rebuild) {
        rebuild = 0;
        renderedOnce_ = 0;
        releaseTargets();
        defineTargets();
        setViewports();
        if (gbuffer_) gbuffer_->attachTextures();
    } else {
        sizeTargets();
    }
    if (!gbuffer_) return;
    if (!fetch_ && needsIntermediate()) intermediate_->attachTextures();
    if (bloomEnabled) {
        for (KdFramebuffer* f : bloomFramebuffers_) f->attachTextures();
        if (dofActive_) dof2_->attachTextures();
    }
    if (dofActive_) dof1_->attachTextures();
    if (ambientOcclusion) {
        for (KdFramebuffer* f : {aoMain_, aoBlur_[0], aoBlur_[1], composition_}) f->attachTextures();
    }
    if (supersampling) supersampled_->attachTextures();
    if (capturing) screenshot_->attachTextures();
    KdGraphicsDriver* driver = graphicsDriver();
    if (KdFramebuffer* screen = driver ? driver->currentScreenFramebuffer() : nullptr) screen->attachTextures();
    fillPostEffectBuffer();
}

// --- Render -------------------------------------------------------------------------------

bool RenderPassDeferredLighting::bind(KdFramebuffer* framebuffer, bool keepDepth) {
    if (framebuffer) framebuffer->bind(keepDepth);
    return !isQuitRequested();
}

void RenderPassDeferredLighting::render() {
    IGraphics* graphics = graphicsInstance();
    KdGraphicsDriver* driver = graphicsDriver();
    KdFramebuffer* screen = driver ? driver->currentScreenFramebuffer() : nullptr;
    if (!graphics || !screen || !gbuffer_) return;
    KdFramebuffer* target = supersampling ? supersampled_ : screen;
    const bool direct = rendersDirect();
    aoRan_ = bloomRan_ = dofRan_ = 0;

    if (direct) {
        if (graphics->shadowsMode == kVolumetricMode) {
            if (RenderPass* volumetric = graphics->volumetricShadowsPass()) volumetric->render();
        }
        if (RenderPass* shadowMap = graphics->shadowMapPass()) shadowMap->render();
    }

    if (!contentLists0to2) {
        ScreenshotController& screenshots = graphics->screenshotController();
        if (screenshots.pending()) {
            uint32_t color = 0x000000FFu;
            if (graphics->renderSettings()->fogEnabled && renderLayer(LayerRole::Scene3D)) {
                auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
                const float* fog = graphics->uniformValues.fogColor;
                color = byte(fog[0]) << 24 | byte(fog[1]) << 16 | byte(fog[2]) << 8 | 0xFFu;
            }
            screenshots.fillCapture(color);
        }
        if (!bind(target)) return;
    } else {
        renderedOnce_ = 1;
        if (!bind(gbuffer_)) return;
        renderQueueLists(0, 1);
        if (!fetch_) {
            if (!direct) {
                if (RenderPass* shadowMap = graphics->shadowMapPass()) shadowMap->render();
                if (!bind(intermediate_)) return;
            } else if (!bind(target, true)) {
                return;
            }
        }
        drawLights();
        drawFog();
        if (fetch_) renderFetchTail(target);
        else renderTextureTail(target);
        if (isQuitRequested()) return;
    }

    renderQueueLists(3, 1);
    if (supersampling) {
        if (!bind(screen)) return;
        copyTexture(supersampledColor_);
    }
}

void RenderPassDeferredLighting::renderFetchTail(KdFramebuffer* target) {
    IGraphics* graphics = graphicsInstance();
    ScreenshotController& screenshots = graphics->screenshotController();
    KdTexture* scene = gbufferTextures_[3];
    if (ambientOcclusion) {
        if (!runAmbientOcclusion(gbufferTextures_[3])) return;
        scene = gbufferTextures_[1];
    }
    renderAfterLights();
    if (!bloomEnabled && !dofActive_) {
        if (!ambientOcclusion) {
            renderQueueLists(2, 1);
            screenshots.beginCapture(gbuffer_, 3);
        } else {
            screenshots.beginCapture(composition_, 0);
        }
        if (!bind(target)) return;
        copyTexture(scene);
        if (ambientOcclusion) renderQueueLists(2, 1);
        return;
    }
    if (bloomEnabled) {
        if (!runBloom(scene, target)) return;
    } else if (!runDepthOfField(scene, target)) {
        return;
    }
    renderQueueLists(2, 1);
}

void RenderPassDeferredLighting::renderAfterLights() {
    // The scene's alpha is the glow share the lights left for the bloom; what
    // is drawn over the lit image must not change it.
    KdGraphicsDriver* driver = graphicsDriver();
    const bool hold = driver && bloomEnabled;
    if (hold) driver->holdDestinationAlpha(true);
    renderQueueLists(1, 1);
    if (hold) driver->holdDestinationAlpha(false);
}

void RenderPassDeferredLighting::renderTextureTail(KdFramebuffer* target) {
    IGraphics* graphics = graphicsInstance();
    ScreenshotController& screenshots = graphics->screenshotController();
    if (!ambientOcclusion) renderQueueLists(1, 1);
    const bool effects = ambientOcclusion || dofActive_ || bloomEnabled;
    KdTexture* result = intermediateColor_;
    if (effects) {
        if (ambientOcclusion) {
            if (!runAmbientOcclusion(intermediateColor_)) return;
            renderQueueLists(1, 1);
            result = gbufferTextures_[1];
        }
        if (dofActive_ && !runDepthOfField(result, target)) return;
    } else {
        renderQueueLists(2, 1);
    }
    KdFramebuffer* current = KdFramebuffer::current();
    if (current != target) {
        if (current) screenshots.beginCapture(current, 0);
        if (!bind(target)) return;
        copyTexture(result);
    }
    if (effects) renderQueueLists(2, 1);
}

void RenderPassDeferredLighting::drawLights() {
    RenderLayer* layer = renderLayer(LayerRole::Scene3D);
    if (!layer) return;
    bool first = true;
    const int count = layer->lightCount();
    for (int i = 0; i < count; ++i) {
        RenderLight* light = layer->light(i);
        if (light && light->kind == kDirectional) drawLight(light, first);
    }
    for (int i = 0; i < count; ++i) {
        RenderLight* light = layer->light(i);
        if (light && light->kind != kDirectional) drawLight(light, first);
    }
}

void RenderPassDeferredLighting::drawLight(RenderLight* light, bool& first) {
    IGraphics* graphics = graphicsInstance();
    DeferredLightInputs inputs;
    if (!fetch_) {
        // Slots 0, 2, 3 and 5: the normals sit on slot 2 as for occlusion.
        inputs.targets[0] = gbufferTextures_[0];
        inputs.targets[1] = gbufferTextures_[2];
        inputs.targets[2] = gbufferTextures_[1];
        inputs.targets[3] = depth_;
    }
    ShaderStateKey key;
    key.setFamily(kLightFamily);
    if (fetch_) key.word0 |= kDeferredLightFetch;
    if (fetch_ && graphics->shadowsMode == kShadowMapMode) key.word0 |= kLight24BitDepth;
    if (graphics->renderSettings()->ambientOcclusion) key.word0 |= kLightAmbientOcclusion;
    if (fetch_ && bloomEnabled) key.word0 |= kLightBloomToAlpha;
    inputs.key[0] = key.word0;
    inputs.key[1] = key.word1;
    inputs.firstLight = first;
    inputs.flags = first ? kFirstLightFlags : 0;
    inputs.uniformData = graphics->lightBlock();
    first = false;
    light->drawDeferred(inputs);
}

void RenderPassDeferredLighting::drawFog() {
    IGraphics* graphics = graphicsInstance();
    if (!graphics->renderSettings()->fogEnabled || !renderLayer(LayerRole::Scene3D)) return;
    const float* fog = graphics->uniformValues.fogColor;
    const float saved[4] = {graphics->globalColor[0], graphics->globalColor[1], graphics->globalColor[2],
                            graphics->globalColor[3]};
    graphics->globalColor[0] = fog[0];
    graphics->globalColor[1] = fog[1];
    graphics->globalColor[2] = fog[2];
    // Where the lights pass the glow share in alpha, the background has none.
    graphics->globalColor[3] = fetch_ && bloomEnabled ? 0.0f : 1.0f;
    // The lights fog what they light; this fills only the empty background.
    drawQuad(kCopyShader, kKeyGlobalColor | kKeySkipTransform | (fetch_ ? kKeyGBufferFetch : 0), 0, kFogState, {},
             true);
    std::copy_n(saved, 4, graphics->globalColor);
}

void RenderPassDeferredLighting::copyTexture(KdTexture* source) {
    drawQuad(kCopyShader, kKeyTexture | kKeySkipTransform, 0, kRenderStateDefault, {{0, source}});
}

void RenderPassDeferredLighting::drawQuad(int shader, uint64_t word0, uint64_t word1, uint64_t state,
                                          std::initializer_list<SlotTexture> textures, bool far) {
    IGraphics* graphics = graphicsInstance();
    KdGraphicsDriver* driver = graphicsDriver();
    const KdFramebuffer* bound = KdFramebuffer::current();
    if (!graphics || !driver || !bound) return;
    ShaderStateKey key;
    key.setFamily(shader);
    key.word0 |= word0;
    key.word1 |= word1;
    const uint32_t variant = kVariantFloatPositions | uint32_t(bound->formatClass()) << kVariantFormatClassShift;
    KdShaderPipeline* pipeline = getBuiltinShaderPipeline(shader, key, variant);
    if (!pipeline || !pipeline->shader) return;
    KdShader* program = pipeline->shader;
    for (const SlotTexture& entry : textures) {
        if (!entry.texture || entry.slot < 0 || entry.slot >= KdShader::kTextureSlots) continue;
        const int32_t unit = program->textureUnitOfSlot[size_t(entry.slot)];
        if (unit >= 0) driver->bindTexture(program, unit, entry.texture);
    }
    if (far) graphics->drawTexturedFarQuad(pipeline, RenderStateRecord(state));
    else graphics->drawTexturedQuad(pipeline, RenderStateRecord(state));
}

}  // namespace keld
