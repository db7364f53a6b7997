// The deferred pass's post effects: ambient occlusion (main draw, separable
// blur, composition), bloom (framebuffer fetch only), depth of field, their
// switches and targets, and the post-effect uniform buffer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/Device.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdTexture.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/passes/RenderPassDeferredLighting.h"
#include "engine/graphics/providers/RenderCamera.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/objects/ShaderLibrary.h"

namespace keld {

namespace {

constexpr uint32_t kDeferredPostEffectsUsageSampledTarget = KdTexture::kUsageSampled | KdTexture::kUsageRenderTarget;

constexpr int kSsaoShader = 4;
constexpr int kBlurShader = IGraphics::kBlurShader;
constexpr int kDeferredPostEffectsShadowMapMode = 2;
constexpr uint64_t kDeferredPostEffectsKeyGBufferFetch = uint64_t(1) << 59;
constexpr uint64_t kExtGBuffer24BitDepth = uint64_t(1) << 0;
constexpr uint64_t kExtGBufferFetchPacked = uint64_t(1) << 4;
constexpr uint64_t kBloomUseAlpha = uint64_t(1) << 12;
constexpr uint64_t kDofEnabled = uint64_t(1) << 13;
// Sampler slots of the occlusion and depth-of-field draws.
constexpr int kSlotNormals = 2;
constexpr int kSlotDepth = 5;
constexpr int kSlotNoise = 1;
constexpr int kSlotOcclusion = 1;
constexpr int kSlotScene = 7;
constexpr float kMaxDofKernelRadius = 22.0f;

uint16_t side(float value) { return uint16_t(std::clamp(value, 0.0f, 65535.0f)); }

void define(KdTexture* texture, uint8_t format, float width, float height) {
    if (texture) texture->setup(kDeferredPostEffectsUsageSampledTarget, KdTexture::kKind2D, format, side(width), side(height), 1, 0);
}

float inverseSide(const KdTexture* texture, bool height) {
    const uint16_t v = texture ? (height ? texture->height : texture->width) : 0;
    return v ? 1.0f / float(v) : 0.0f;
}

// The camera projection of the point `d` in front of the camera, 0..1.
float normalisedDepth(const float* p, float d) {
    const float w = p[11] * -d + p[15];
    if (w == 0.0f) return 0.0f;
    return std::clamp((p[10] * -d + p[14]) / w, 0.0f, 1.0f);
}

// The depth-of-field focus depth (no w term), mapped to 0..1 on Metal.
float focusDepth(const float* p, float d) {
    const float w = p[11] * -d;
    float z = w == 0.0f ? 0.0f : (p[10] * -d + p[14]) / w;
    if (graphicsApi() == kGraphicsApiMetal) z = (z - 0.5f) * 2.0f;
    return z;
}

void writeKernel(float* block, const GaussianKernel& kernel) {
    std::fill(block, block + 24, 0.0f);
    const size_t n = std::min<size_t>(kernel.weights.size(), 12);
    std::copy_n(kernel.weights.begin(), n, block);
    std::copy_n(kernel.offsets.begin(), std::min<size_t>(kernel.offsets.size(), 12), block + 12);
}

}  // namespace

// --- Targets ---------------------------------------------------------------------

void RenderPassDeferredLighting::defineEffectTargets() {
    int32_t w = 0, h = 0;
    renderSize(w, h);
    const int s = supersampling ? 1 : 0;
    const float gw = float(int64_t(w) << s), gh = float(int64_t(h) << s);
    for (KdTexture* t : bloomTextures_) define(t, KdTexture::kFormatRgb8, gw * bloomDownscale, gh * bloomDownscale);
    for (int i = 0; i < 2; ++i) {
        bloomFramebuffers_[i]->setColorAttachment(0, bloomTextures_[i], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    }
    const float ao = ambientOcclusionDownscale * (supersampling ? 0.5f : 1.0f);
    for (KdTexture* t : aoTextures_) define(t, KdTexture::kFormatR8, gw * ao, gh * ao);
    aoMain_->setColorAttachment(0, aoTextures_[1], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    aoMain_->setDepthAttachment(depth_, KdFramebuffer::kLoadKeep, KdFramebuffer::kStoreKeep);
    aoBlur_[0]->setColorAttachment(0, aoTextures_[0], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    aoBlur_[1]->setColorAttachment(0, aoTextures_[1], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    for (KdFramebuffer* f : aoBlur_) f->setDepthAttachment(depth_, KdFramebuffer::kLoadKeep, KdFramebuffer::kStoreNothing);
    composition_->setColorAttachment(0, gbufferTextures_[1], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    composition_->setDepthAttachment(depth_, KdFramebuffer::kLoadKeep, KdFramebuffer::kStoreNothing);
    dof1_->setColorAttachment(0, gbufferTextures_[2], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    // The blend before depth of field must not write the texture it reads:
    // the scene is colour 1 with occlusion, else colour 3.
    dof2_->setColorAttachment(0, gbufferTextures_[ambientOcclusion ? 3 : 1], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    screenshot_->setColorAttachment(0, gbufferTextures_[1], KdFramebuffer::kLoadClear, KdFramebuffer::kStoreKeep);
    IGraphics* graphics = graphicsInstance();
    if (graphics) {
        // The lights draw before occlusion runs: they sample it only with
        // the occlusion key bits kept off, the composition applies it.
        graphics->ambientOcclusionTarget = {ambientOcclusion ? aoTextures_[1] : nullptr, 1};
    }
}

void RenderPassDeferredLighting::releaseAmbientOcclusionStorage() {
    for (KdTexture* t : aoTextures_) {
        if (t) t->release();
    }
    IGraphics* graphics = graphicsInstance();
    if (graphics && graphics->ambientOcclusionTarget.texture &&
        (graphics->ambientOcclusionTarget.texture == aoTextures_[0] ||
         graphics->ambientOcclusionTarget.texture == aoTextures_[1])) {
        graphics->ambientOcclusionTarget = {};
    }
}

void RenderPassDeferredLighting::releaseBloomStorage() {
    for (KdFramebuffer* f : {bloomFramebuffers_[0], bloomFramebuffers_[1], dof2_}) {
        if (f) f->detachTextures();
    }
    for (KdTexture* t : bloomTextures_) {
        if (t) t->release();
    }
}

// --- Switches ------------------------------------------------------------------------

void RenderPassDeferredLighting::refreshLayerKeys() {
    if (RenderLayer* layer = renderLayer(LayerRole::Scene3D)) layer->updateQueueShaderKeys();
}

void RenderPassDeferredLighting::enableAmbientOcclusion() {
    if (ambientOcclusion) return;
    ambientOcclusion = 1;
    rebuild = 1;
    refreshLayerKeys();
}

void RenderPassDeferredLighting::disableAmbientOcclusion() {
    if (!ambientOcclusion) return;
    ambientOcclusion = 0;
    rebuild = 1;
    releaseAmbientOcclusionStorage();
    refreshLayerKeys();
}

void RenderPassDeferredLighting::setAmbientOcclusionDownscale(float downscale) {
    const float before = ambientOcclusionDownscale;
    RenderPass::setAmbientOcclusionDownscale(downscale);
    if (std::fabs(ambientOcclusionDownscale - before) >= 0.01f) rebuild = 1;
}

void RenderPassDeferredLighting::enableBloom() { bloomEnabled = 1; }

void RenderPassDeferredLighting::disableBloom() {
    if (!bloomEnabled) return;
    bloomEnabled = 0;
    releaseBloomStorage();
}

void RenderPassDeferredLighting::activateDepthOfField() {
    dofActive_ = 1;
    rebuild = 1;
    refreshLayerKeys();
}

void RenderPassDeferredLighting::enableDepthOfField() {
    // Allowed, the texture layout no longer draws straight to the screen.
    if (!dofAllowed_) rebuild = 1;
    dofAllowed_ = 1;
    if (!dofActive_ && dofRadius_ > 1.0f) activateDepthOfField();
}

void RenderPassDeferredLighting::setDepthOfField(float nearDistance, float farDistance, float blurRadius) {
    if (nearDistance != dofNear_ || farDistance != dofFar_ || blurRadius != dofRadius_) {
        dofNear_ = nearDistance;
        dofFar_ = farDistance;
        dofRadius_ = blurRadius;
        renderedOnce_ = 0;
    }
    if (dofRadius_ > 1.0f) {
        if (dofAllowed_ && !dofActive_) activateDepthOfField();
    } else if (dofActive_) {
        dofActive_ = 0;
        rebuild = 1;
        refreshLayerKeys();
        if (dof1_) dof1_->detachTextures();
    }
}

void RenderPassDeferredLighting::setAmbientOcclusionShading(float intensity, float scale, float bias) {
    ambientOcclusionParameters[1] = intensity;
    ambientOcclusionParameters[2] = scale;
    ambientOcclusionParameters[3] = bias;
}

void RenderPassDeferredLighting::setAmbientOcclusionFadeOut(float start, float end) {
    fadeDistances[0] = start;
    fadeDistances[1] = end;
}

void applyDeferredBootValues(RenderPassDeferredLighting& pass) {
    // The "depth_of_field" option at "0" keeps it from being allowed at all,
    // so a frame without other effects can still go straight to the screen.
    const IGraphics* graphics = graphicsInstance();
    if (!graphics || graphics->optionValueText("depth_of_field") != "0") pass.enableDepthOfField();
    pass.setDepthOfField(1000.0f, 5000.0f, 3.0f);
    pass.setAmbientOcclusionRadius(26.0f);
    pass.setAmbientOcclusionShading(1.0f, 0.1f, 0.3f);
    pass.setAmbientOcclusionBlurRadius(6.0f);
    pass.setAmbientOcclusionFadeOut(3000.0f, 5000.0f);
}

// --- The post-effect uniform buffer -------------------------------------------------------

void RenderPassDeferredLighting::fillPostEffectBuffer() {
    IGraphics* graphics = graphicsInstance();
    GraphicsFactory* factory = graphicsFactory();
    KdGraphicsDriver* driver = graphicsDriver();
    if (!graphics || !factory || !driver) return;
    const std::vector<RenderQueue*>& scene = queueList(0);
    const RenderCamera* camera = scene.empty() ? nullptr : scene.front()->camera;
    if (!camera) return;

    if (!staging_) {
        const uint32_t a = uint32_t(std::max(driver->alignedUniformBlockSize(kBlockSsaoParams), kSsaoFloats * 4));
        const uint32_t b = uint32_t(std::max(driver->alignedUniformBlockSize(kBlockBlurParams), kBlurFloats * 4));
        blockOffsets_[0] = 0;
        blockOffsets_[1] = a;
        blockOffsets_[2] = a + b;
        stagingBytes_ = a + 2 * b;
        staging_ = new float[stagingBytes_ / 4]();
        written_ = new float[stagingBytes_ / 4]();
    }
    bool fresh = false;
    if (!uniforms_) {
        uniforms_ = factory->createUniformBuffer(0);
        fresh = true;
    }

    const float* p = camera->projection;
    if (ambientOcclusion) {
        float* ssao = staging_ + blockOffsets_[0] / 4;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) ssao[r * 4 + c] = camera->axes[c][r];
        }
        ssao[3] = camera->viewScale[0];
        ssao[7] = camera->viewScale[1];
        std::fill(ssao + 11, ssao + 16, 0.0f);
        ssao[16] = normalisedDepth(p, fadeDistances[0]);
        ssao[17] = normalisedDepth(p, fadeDistances[1]);
        ssao[18] = inverseSide(aoTextures_[1], false);
        ssao[19] = inverseSide(aoTextures_[1], true);
        ssao[20] = ambientOcclusionParameters[0] * Device::screenScale() * ambientOcclusionDownscale;
        ssao[21] = ambientOcclusionParameters[1] *
                   (ambientOcclusionDownscale < kFullSizeDownscale ? kSmallOcclusionIntensity : 1.0f);
        ssao[22] = ambientOcclusionParameters[2];
        ssao[23] = ambientOcclusionParameters[3];
    }
    if (!ambientOcclusionKernel.weights.empty()) {
        float* blur = staging_ + blockOffsets_[1] / 4;
        writeKernel(blur, ambientOcclusionKernel);
        std::fill(blur + 24, blur + 30, 0.0f);
        blur[30] = inverseSide(aoTextures_[0], false);
        blur[31] = inverseSide(aoTextures_[0], true);
        blur[32] = 0.0f;
    }
    if (dofActive_) {
        dofKernel_.setRadius(std::min(dofRadius_, kMaxDofKernelRadius));
        float* blur = staging_ + blockOffsets_[2] / 4;
        writeKernel(blur, dofKernel_);
        std::fill(blur + 24, blur + 28, 0.0f);
        const float n = focusDepth(p, dofNear_);
        const float range = focusDepth(p, dofFar_) - n;
        blur[28] = n;
        blur[29] = range != 0.0f ? 1.0f / range : 0.0f;
        blur[30] = inverseSide(gbufferTextures_[2], false);
        blur[31] = inverseSide(gbufferTextures_[2], true);
    }
    if (!fresh && std::memcmp(staging_, written_, stagingBytes_) == 0) return;
    std::memcpy(written_, staging_, stagingBytes_);
    uniforms_->setData(written_, stagingBytes_);
    // Back ends without uniform blocks read the blocks' uniforms from here.
    uniforms_->setDataReference(written_, stagingBytes_);
    ++uniformWrites_;
}

// --- Effect steps ----------------------------------------------------------------------------

void RenderPassDeferredLighting::blurStep(KdTexture* source, const GaussianKernel& kernel, bool horizontal,
                                          uint64_t state, uint32_t offset) {
    IGraphics* graphics = graphicsInstance();
    if (!graphics || kernel.weights.empty()) return;
    graphics->setBlockBinding(kBlockBlurParams, uniforms_, offset);
    const uint64_t word = (uint64_t(kernel.radius) & IGraphics::kBlurRadiusMask) |
                          (horizontal ? IGraphics::kBlurStageX : IGraphics::kBlurStageY);
    drawQuad(kBlurShader, word, 0, state, {{0, source}});
}

bool RenderPassDeferredLighting::runAmbientOcclusion(KdTexture* scene) {
    IGraphics* graphics = graphicsInstance();
    aoRan_ = 1;
    const bool full = ambientOcclusionDownscale >= kFullSizeDownscale;
    uint64_t word0 = fetch_ ? kDeferredPostEffectsKeyGBufferFetch : 0;
    uint64_t word1 = 0;
    if (packed_) word1 |= kExtGBufferFetchPacked;
    if (fetch_ && graphics->shadowsMode == kDeferredPostEffectsShadowMapMode) word1 |= kExtGBuffer24BitDepth;
    graphics->setBlockBinding(kBlockSsaoParams, uniforms_, blockOffsets_[0]);

    if (!bind(aoMain_)) return false;
    RenderCamera* saved = graphics->currentCamera;
    const std::vector<RenderQueue*>& sceneQueues = queueList(0);
    if (!sceneQueues.empty() && sceneQueues.front()->camera) graphics->setCurrentCamera(sceneQueues.front()->camera);
    // At full size the draw tests depth "greater" to mark only covered
    // pixels for the blur: the quad must lie at the far plane, or it passes
    // nowhere.
    drawQuad(kSsaoShader, word0, word1, full ? kAmbientOcclusionMainState : kRenderStateDefault,
             {{kSlotNormals, gbufferTextures_[2]}, {kSlotDepth, depth_}, {kSlotNoise, IGraphics::noiseNormalsTexture()}},
             full);
    graphics->setCurrentCamera(saved);

    if (!ambientOcclusionKernel.weights.empty()) {
        const uint64_t state = full ? kAmbientOcclusionBlurState : kRenderStateDefault;
        for (int i = 0; i < ambientOcclusionBlurPasses; ++i) {
            if (!bind(aoBlur_[0])) return false;
            blurStep(aoTextures_[1], ambientOcclusionKernel, true, state, blockOffsets_[1]);
            if (!bind(aoBlur_[1])) return false;
            blurStep(aoTextures_[0], ambientOcclusionKernel, false, state, blockOffsets_[1]);
        }
    }

    if (!bind(composition_)) return false;
    drawQuad(kSsaoShader, word0 | kKeyCustomState1, word1, kRenderStateDefault,
             {{0, scene}, {kSlotOcclusion, aoTextures_[1]}});
    return true;
}

bool RenderPassDeferredLighting::runBloom(KdTexture* scene, KdFramebuffer* target) {
    IGraphics* graphics = graphicsInstance();
    bloomRan_ = 1;
    // The capture shows the scene as the forward pass's does: taken while
    // the scene's framebuffer is still bound, before the glow.
    if (!dofActive_) {
        KdFramebuffer* current = KdFramebuffer::current();
        if (current) graphics->screenshotController().beginCapture(current, current == gbuffer_ ? 3 : 0);
    }
    if (!bind(bloomFramebuffers_[0])) return false;
    drawQuad(kBlurShader, IGraphics::kBlurStageGenerateBloom | kBloomUseAlpha, 0, kRenderStateDefault,
             {{0, scene}});
    if (!bind(bloomFramebuffers_[1])) return false;
    graphics->blur(bloomTextures_[0], bloomKernel, true, kRenderStateDefault);
    if (!bind(bloomFramebuffers_[0])) return false;
    graphics->blur(bloomTextures_[1], bloomKernel, false, kRenderStateDefault);

    if (!bind(dofActive_ ? dof2_ : target)) return false;
    graphics->blurParams.bloomStrength = bloomStrength;
    graphics->uploadBlurParams();
    drawQuad(kBlurShader, IGraphics::kBlurStageFinalBlend, 0, kRenderStateDefault,
             {{0, bloomTextures_[0]}, {kSlotScene, scene}});
    if (!dofActive_) return true;
    return runDepthOfField(dof2_->colorAttachment(0), target);
}

bool RenderPassDeferredLighting::runDepthOfField(KdTexture* source, KdFramebuffer* destination) {
    IGraphics* graphics = graphicsInstance();
    ScreenshotController& screenshots = graphics->screenshotController();
    const bool capturing = screenshots.pending();
    dofRan_ = 1;
    const uint64_t word = kBloomUseAlpha | kDofEnabled | (uint64_t(int32_t(dofRadius_)) & IGraphics::kBlurRadiusMask);
    graphics->setBlockBinding(kBlockBlurParams, uniforms_, blockOffsets_[2]);
    if (!bind(dof1_)) return false;
    drawQuad(kBlurShader, word | IGraphics::kBlurStageX, 0, kRenderStateDefault, {{0, source}, {kSlotDepth, depth_}});
    if (!bind(capturing ? screenshot_ : destination)) return false;
    graphics->setBlockBinding(kBlockBlurParams, uniforms_, blockOffsets_[2]);
    drawQuad(kBlurShader, word | IGraphics::kBlurStageY, 0, kRenderStateDefault,
             {{0, dof1_->colorAttachment(0)}, {kSlotDepth, depth_}});
    if (!capturing) return true;
    screenshots.beginCapture(screenshot_, 0);
    if (!bind(destination)) return false;
    copyTexture(screenshot_->colorAttachment(0));
    return true;
}

}  // namespace keld
