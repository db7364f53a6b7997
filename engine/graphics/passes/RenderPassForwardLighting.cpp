#include "engine/graphics/passes/RenderPassForwardLighting.h"

#include <algorithm>
#include <type_traits>

#include "engine/app/KeldApplication.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/objects/ShaderLibrary.h"

namespace keld {

namespace {

constexpr uint32_t kForwardLightingUsageTarget = KdTexture::kUsageRenderTarget;
constexpr uint32_t kForwardLightingUsageSampledTarget = KdTexture::kUsageSampled | KdTexture::kUsageRenderTarget;

// Built-in shaders and the blur family's stage bits.
constexpr int kForwardLightingCopyShader = 0;
constexpr int kForwardLightingBlurShader = IGraphics::kBlurShader;
constexpr uint64_t kStageGenerateBloom = IGraphics::kBlurStageGenerateBloom;
constexpr uint64_t kStageFinalBlend = IGraphics::kBlurStageFinalBlend;
// The texture slots the full-screen draws read.
constexpr int kFirstSampler = 0;
constexpr int kSecondSampler = 7;

uint16_t side(int32_t value) { return uint16_t(std::clamp(value, 0, 0xFFFF)); }

bool multisamplingAvailable() { return graphicsApi() == kGraphicsApiOpenGlEs && graphicsApiVersion() >= 30; }

KdTexture* makeTexture(GraphicsFactory& factory, uint32_t usage, uint8_t format, bool multisample, uint16_t width,
                       uint16_t height) {
    KdTexture* texture = factory.createTexture();
    if (multisample) texture->enableMultisample();
    texture->setup(usage, KdTexture::kKind2D, format, width, height, 1, 0);
    return texture;
}

KdFramebuffer* makeFramebuffer(GraphicsFactory& factory, int32_t kind, const char* name) {
    KdFramebuffer* framebuffer = factory.createFramebuffer(kind);
    framebuffer->name = name;
    return framebuffer;
}

void dropStorage(KdFramebuffer* framebuffer) {
    if (framebuffer) framebuffer->detachTextures();
}

void dropStorage(KdTexture* texture) {
    if (texture) texture->release();
}

template <class T>
void releaseForwardLightingObject(IGraphics* graphics, T*& object) {
    if (!object) return;
    if (graphics) {
        if constexpr (std::is_same_v<T, KdFramebuffer>) graphics->releaseFramebuffer(object);
        else graphics->releaseTexture(object);
    } else {
        delete object;
    }
    object = nullptr;
}

// Red, green and blue x 255 truncated in the top three bytes, alpha 255.
uint32_t packedColor(const float color[4]) {
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return byte(color[0]) << 24 | byte(color[1]) << 16 | byte(color[2]) << 8 | 0xFFu;
}

void bindSlot(KdGraphicsDriver& driver, KdShader* program, int slot, KdTexture* texture) {
    const int32_t unit = program->textureUnitOfSlot[size_t(slot)];
    if (unit >= 0) driver.bindTexture(program, unit, texture);
}

}  // namespace

namespace {

RenderPass* makeForwardLightingPass(IGraphics&) { return new RenderPassForwardLighting(); }

// The forward pass is the renderer's lighting pass unless lighting is
// deferred, so it is there in every run without an install step.
const bool kForwardLightingPassRegistered =
    (IGraphics::setForwardLightingPassCreator(&makeForwardLightingPass), true);

}  // namespace

RenderPassForwardLighting::RenderPassForwardLighting() : RenderPass("RenderPassForwardLighting") {
    GraphicsFactory* factory = graphicsFactory();
    if (!factory) return;
    GraphicsLockGuard hold;
    const ScreenSize screen = screenSize();
    const uint16_t width = side(screen.width);
    const uint16_t height = side(screen.height);
    const uint16_t bloomWidth = side(int32_t(float(width) * bloomDownscale));
    const uint16_t bloomHeight = side(int32_t(float(height) * bloomDownscale));
    multisampledColor_ = makeTexture(*factory, kForwardLightingUsageTarget, KdTexture::kFormatRgba8, true, width, height);
    sceneColor_ = makeTexture(*factory, kForwardLightingUsageSampledTarget, KdTexture::kFormatRgba8, false, width, height);
    depth_ = makeTexture(*factory, kForwardLightingUsageSampledTarget, KdTexture::kFormatDepthStencil, false, width, height);
    for (KdTexture*& bloom : bloomTextures_) {
        bloom = makeTexture(*factory, kForwardLightingUsageSampledTarget, KdTexture::kFormatRgb8, false, bloomWidth, bloomHeight);
    }

    multisampleFramebuffer_ = makeFramebuffer(*factory, kKindMultisample, "multisamplefbo");
    multisampleFramebuffer_->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    if (multisamplingAvailable()) {
        multisampleFramebuffer_->setColorAttachment(0, multisampledColor_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreResolve);
        multisampleFramebuffer_->setDepthAttachment(depth_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreNothing);
        KdGraphicsDriver* driver = graphicsDriver();
        multisampleFramebuffer_->setResolveFramebuffer(0, driver ? driver->currentScreenFramebuffer() : nullptr);
    }
    sceneFramebuffer_ = makeFramebuffer(*factory, kKindScene, "scenefbo");
    sceneFramebuffer_->setColorAttachment(0, sceneColor_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    sceneFramebuffer_->setDepthAttachment(depth_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreNothing);
    const char* bloomNames[2] = {"bloomfbo0", "bloomfbo1"};
    for (int i = 0; i < 2; ++i) {
        bloomFramebuffers_[i] = makeFramebuffer(*factory, kKindBloom, bloomNames[i]);
        bloomFramebuffers_[i]->setColorAttachment(0, bloomTextures_[i], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    }
}

RenderPassForwardLighting::~RenderPassForwardLighting() {
    IGraphics* graphics = graphicsInstance();
    releaseForwardLightingObject(graphics, multisampleFramebuffer_);
    releaseForwardLightingObject(graphics, sceneFramebuffer_);
    for (KdFramebuffer*& framebuffer : bloomFramebuffers_) releaseForwardLightingObject(graphics, framebuffer);
    releaseForwardLightingObject(graphics, multisampledColor_);
    releaseForwardLightingObject(graphics, sceneColor_);
    releaseForwardLightingObject(graphics, depth_);
    for (KdTexture*& texture : bloomTextures_) releaseForwardLightingObject(graphics, texture);
}

// --- Switches ------------------------------------------------------------------

void RenderPassForwardLighting::enableBloom() {
    if (bloomEnabled) return;
    bloomEnabled = 1;
    if (multisampleFramebuffer_) multisampleFramebuffer_->setResolveFramebuffer(0, sceneFramebuffer_);
    rebuild = 1;
}

void RenderPassForwardLighting::disableBloom() {
    if (!bloomEnabled) return;
    bloomEnabled = 0;
    KdGraphicsDriver* driver = graphicsDriver();
    if (multisampleFramebuffer_) {
        multisampleFramebuffer_->setResolveFramebuffer(0, driver ? driver->currentScreenFramebuffer() : nullptr);
    }
    releaseStorage(!multisampling);
}

void RenderPassForwardLighting::enableMultisampling() {
    if (multisampling || !multisamplingAvailable()) return;
    multisampling = 1;
    if (depth_) {
        depth_->enableMultisample();
        useMultisampledDepth(true);
    }
    rebuild = 1;
}

void RenderPassForwardLighting::disableMultisampling() {
    if (!multisampling) return;
    multisampling = 0;
    if (depth_) {
        depth_->disableMultisample();
        useMultisampledDepth(false);
    }
    dropStorage(multisampleFramebuffer_);
    if (!bloomEnabled) releaseStorage(true);
}

// OpenGL ES 3.0 has no multisampled textures: a multisampled depth attachment
// is a render buffer, which nothing here samples. The scene framebuffer,
// then only the resolve target, goes without depth, since attachments of
// different sample counts leave a framebuffer incomplete.
void RenderPassForwardLighting::useMultisampledDepth(bool on) {
    depth_->setup(on ? kForwardLightingUsageTarget : kForwardLightingUsageSampledTarget, KdTexture::kKind2D, KdTexture::kFormatDepthStencil, depth_->width,
                  depth_->height, 1, 0);
    sceneFramebuffer_->setDepthAttachment(on ? nullptr : depth_, KdFramebuffer::kLoadClear, KdFramebuffer::kStoreNothing);
}

void RenderPassForwardLighting::releaseStorage(bool all) {
    dropStorage(sceneFramebuffer_);
    for (int i = 0; i < 2; ++i) {
        dropStorage(bloomFramebuffers_[i]);
        dropStorage(bloomTextures_[i]);
    }
    if (!all) return;
    dropStorage(multisampleFramebuffer_);
    dropStorage(multisampledColor_);
    dropStorage(sceneColor_);
    dropStorage(depth_);
}

void RenderPassForwardLighting::releaseTargets() {
    dropStorage(multisampleFramebuffer_);
    dropStorage(sceneFramebuffer_);
    dropStorage(multisampledColor_);
    dropStorage(sceneColor_);
    dropStorage(depth_);
    for (int i = 0; i < 2; ++i) {
        dropStorage(bloomFramebuffers_[i]);
        dropStorage(bloomTextures_[i]);
    }
}

// --- Sizes -----------------------------------------------------------------------

void RenderPassForwardLighting::sizeTargets() {
    if (!sceneColor_) return;
    const ScreenSize screen = screenSize();
    const uint16_t width = side(screen.width);
    const uint16_t height = side(screen.height);
    multisampledColor_->resize(width, height);
    depth_->resize(width, height);
    sceneColor_->resize(width, height);
    const uint16_t bloomWidth = side(int32_t(float(width) * bloomDownscale));
    const uint16_t bloomHeight = side(int32_t(float(height) * bloomDownscale));
    for (KdTexture* bloom : bloomTextures_) bloom->resize(bloomWidth, bloomHeight);
}

void RenderPassForwardLighting::resize() {
    sizeTargets();
    KdGraphicsDriver* driver = graphicsDriver();
    if (!driver) return;
    const ScreenSize screen = screenSize();
    driver->resizeScreenFramebuffers(side(screen.width), side(screen.height));
    const ViewportRect viewport = renderViewport();
    for (KdFramebuffer* framebuffer : {multisampleFramebuffer_, sceneFramebuffer_}) {
        if (framebuffer) framebuffer->setViewportOverride(viewport.x, viewport.y, viewport.width, viewport.height);
    }
    driver->setScreenViewportOverride(viewport.x, viewport.y, viewport.width, viewport.height);
}

// --- Frame -----------------------------------------------------------------------

void RenderPassForwardLighting::prepare() {
    RenderPass::prepare();
    IGraphics* graphics = graphicsInstance();
    const uint8_t capturing = graphics && graphics->screenshotCapturing() ? 1 : 0;
    if (capturing != lastScreenshotState_) {
        lastScreenshotState_ = capturing;
        rebuild = 0;
        releaseTargets();
    } else if (rebuild) {
        rebuild = 0;
        releaseTargets();
    }
    if (!sceneFramebuffer_) return;
    sizeTargets();
    if (multisampling) multisampleFramebuffer_->attachTextures();
    else if (bloomEnabled || capturing) sceneFramebuffer_->attachTextures();
    if (bloomEnabled) {
        for (KdFramebuffer* bloom : bloomFramebuffers_) bloom->attachTextures();
    }
    KdGraphicsDriver* driver = graphicsDriver();
    if (KdFramebuffer* screen = driver ? driver->currentScreenFramebuffer() : nullptr) screen->attachTextures();
}

void RenderPassForwardLighting::render() {
    IGraphics* graphics = graphicsInstance();
    KdGraphicsDriver* driver = graphicsDriver();
    KdFramebuffer* screen = driver ? driver->currentScreenFramebuffer() : nullptr;
    if (!graphics || !screen) return;

    // The shadow passes linked before this one (volumetric shadows, then the
    // shadow map) draw first: the 3D queues read their results.
    RenderPass* first = this;
    while (first->previousPass()) first = first->previousPass();
    for (RenderPass* pass = first; pass && pass != this; pass = pass->nextPass()) pass->render();

    float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (graphics->renderSettings()->fogEnabled && renderLayer(LayerRole::Scene3D)) {
        std::copy_n(graphics->uniformValues.fogColor, 3, clear);
    }
    ScreenshotController& screenshots = graphics->screenshotController();
    const bool capturing = screenshots.pending();
    bool copyScene = false;
    bool drawn3D = false;
    bool resolvedToScreen = false;
    if (!contentLists0to2) {
        if (capturing) screenshots.fillCapture(packedColor(clear));
    } else if ((bloomEnabled || multisampling) && sceneFramebuffer_) {
        KdFramebuffer* target = multisampling ? multisampleFramebuffer_ : sceneFramebuffer_;
        bindCleared(target, clear);
        renderQueueLists(0, 3);
        // The drawn framebuffer is read back at the end of its pass (which the
        // next bind ends), multisampled colour once resolved.
        if (capturing) screenshots.beginCapture(target, 0);
        if (bloomEnabled) renderBloom();
        resolvedToScreen = !bloomEnabled;
        drawn3D = true;
    } else if (capturing && sceneFramebuffer_) {
        bindCleared(sceneFramebuffer_, clear);
        renderQueueLists(0, 3);
        screenshots.beginCapture(sceneFramebuffer_, 0);
        copyScene = drawn3D = true;
    }

    // The multisampled scene resolves into the screen as the screen's pass
    // begins: the screen then keeps its colour instead of clearing it.
    const uint8_t loadAction = screen->attachments[0].loadAction;
    if (resolvedToScreen) screen->attachments[0].loadAction = KdFramebuffer::kLoadKeep;
    bindCleared(screen, clear);
    screen->attachments[0].loadAction = loadAction;
    if (isQuitRequested()) return;

    if (copyScene) drawFullScreen(kForwardLightingCopyShader, kKeyTexture | kKeySkipTransform, sceneColor_, nullptr);
    else if (!drawn3D) renderQueueLists(0, 3);
    if (contentLists0to2 && bloomEnabled && sceneColor_) {
        setRendererBloomStrength(bloomStrength);
        drawFullScreen(kForwardLightingBlurShader, kStageFinalBlend, bloomTextures_[bloomIndex_ ^ 1], sceneColor_);
    }
    renderQueueLists(3, 1);
}

void RenderPassForwardLighting::bindCleared(KdFramebuffer* framebuffer, const float clear[4]) {
    framebuffer->setClearColor(clear[0], clear[1], clear[2], clear[3]);
    framebuffer->bindForDrawing();
}

void RenderPassForwardLighting::renderBloom() {
    bloomFramebuffers_[bloomIndex_]->bindForDrawing();
    bloomIndex_ ^= 1;
    drawFullScreen(kForwardLightingBlurShader, kStageGenerateBloom, sceneColor_, nullptr);
    for (int step = 0; step < 2 * bloomBlurIterations; ++step) {
        KdTexture* written = bloomTextures_[bloomIndex_ ^ 1];
        bloomFramebuffers_[bloomIndex_]->bindForDrawing();
        bloomIndex_ ^= 1;
        blurStage(written, step % 2 == 0);
    }
}

void RenderPassForwardLighting::blurStage(KdTexture* source, bool horizontal) {
    if (IGraphics* graphics = graphicsInstance()) graphics->blur(source, bloomKernel, horizontal, kRenderStateDefault);
}

void RenderPassForwardLighting::setRendererBloomStrength(float strength) {
    IGraphics* graphics = graphicsInstance();
    if (!graphics) return;
    graphics->blurParams.bloomStrength = strength;
    graphics->uploadBlurParams();
}

void RenderPassForwardLighting::drawFullScreen(int index, uint64_t keyWord, KdTexture* first, KdTexture* second) {
    IGraphics* graphics = graphicsInstance();
    KdGraphicsDriver* driver = graphicsDriver();
    const KdFramebuffer* bound = KdFramebuffer::current();
    if (!graphics || !driver || !bound) return;
    ShaderStateKey key;
    key.setFamily(index);
    key.word0 |= keyWord;
    const uint32_t variant = kVariantFloatPositions | uint32_t(bound->formatClass()) << kVariantFormatClassShift;
    KdShaderPipeline* pipeline = getBuiltinShaderPipeline(index, key, variant);
    if (!pipeline || !pipeline->shader) return;
    bindSlot(*driver, pipeline->shader, kFirstSampler, first);
    if (second) bindSlot(*driver, pipeline->shader, kSecondSampler, second);
    graphics->drawTexturedQuad(pipeline, RenderStateRecord(kRenderStateDefault));
}

}  // namespace keld
