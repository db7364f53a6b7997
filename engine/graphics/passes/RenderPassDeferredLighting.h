#pragma once
// The main pass while lighting is deferred: list 0 is drawn into a G-buffer,
// every light of the 3D layer adds its share over it, then fog, list 1, the
// post effects (ambient occlusion, bloom, depth of field), list 2 and, on the
// screen, list 3. It can render at a scaled size and supersample (twice the
// size each way).
//
// Two layouts, fixed at construction: with framebuffer fetch the whole
// G-buffer lives in one framebuffer whose attachments the shaders read in
// place; without it colours 0-2 and the depth are textures the lights sample.
//
// Every target object exists from construction; a setting that changes the
// targets sets `rebuild`, and the next prepare defines them again. Only one
// deferred pass exists at a time (instance()).

#include <cstdint>
#include <initializer_list>

#include "engine/graphics/renderer/RenderPass.h"

namespace keld {

class IGraphics;
class KdFramebuffer;
class KdTexture;
class KdUniformBuffer;
class RenderLight;
struct RenderCamera;

class RenderPassDeferredLighting : public RenderPass {
public:
    // Framebuffer kinds.
    static constexpr int32_t kKindGBufferFetch = 4;
    static constexpr int32_t kKindGBufferTextures = 3;
    static constexpr int32_t kKindIntermediate = 5;
    static constexpr int32_t kKindAmbientOcclusionMain = 6;
    static constexpr int32_t kKindComposition = 7;
    static constexpr int32_t kKindSupersampling = 8;
    static constexpr int32_t kKindBlur = 10;
    static constexpr int32_t kKindDepthOfField = 11;
    static constexpr int32_t kKindScreenshot = 0;
    // Render-state words of the ambient-occlusion draws at full size.
    static constexpr uint64_t kAmbientOcclusionMainState = 0x07ffff0101fcff52ull;
    static constexpr uint64_t kAmbientOcclusionBlurState = 0x02ffff0100000144ull;
    static constexpr uint64_t kFogState = 0x0700ff000000004eull;
    // Below this downscale the occlusion is drawn small and brightened.
    static constexpr float kFullSizeDownscale = 0.99f;
    static constexpr float kSmallOcclusionIntensity = 1.17f;

    // Reads the device's framebuffer-fetch support, takes the window's
    // render scale and applies the current graphics settings.
    RenderPassDeferredLighting();
    // The GPU objects go to the renderer's deferred release.
    ~RenderPassDeferredLighting() override;

    // The renderer's creation hook (installDeferredLightingPass puts it in
    // place).
    static RenderPass* create(IGraphics& graphics);
    // The living deferred pass, or null.
    static RenderPassDeferredLighting* instance();

    // --- Switches (post effects in RenderPassDeferredPostEffects.cpp) ------
    void enableAmbientOcclusion() override;
    void disableAmbientOcclusion() override;
    void setAmbientOcclusionDownscale(float downscale) override;
    void enableBloom() override;
    void disableBloom() override;
    void enableMultisampling() override {}
    void disableMultisampling() override {}
    // Rebuild, and a forced screen commit so the screen targets follow.
    void enableSupersampling() override;
    void disableSupersampling() override;
    // A change of 0.01 or more rebuilds and publishes renderViewport().
    void setRenderScale(float scale) override;
    // While supersampling the screen viewport times the render scale.
    ViewportRect renderViewport() const override;
    void invalidate() { rebuild = 1; }
    // The G-buffer's colour 0 holds packed integers: framebuffer fetch with
    // the ambient-occlusion setting on or shadow maps.
    bool usesPackedGBuffer() const;

    // Allows depth of field and starts it when its radius is above 1.
    void enableDepthOfField();
    // Near and far focus distances and the blur radius; a radius of 1 or less
    // stops it.
    void setDepthOfField(float nearDistance, float farDistance, float blurRadius);
    // Ambient-occlusion intensity, scale, bias and fade-out distances, which
    // the boot-up sets directly.
    void setAmbientOcclusionShading(float intensity, float scale, float bias);
    void setAmbientOcclusionFadeOut(float start, float end);

    // --- Frame -------------------------------------------------------------
    void prepare() override;
    void render() override;
    void releaseTargets() override;
    void resize() override;

    // --- What tests and the layers read -------------------------------------
    bool framebufferFetch() const { return fetch_ != 0; }
    bool depthOfFieldActive() const { return dofActive_ != 0; }
    bool depthOfFieldAllowed() const { return dofAllowed_ != 0; }
    float depthOfFieldNear() const { return dofNear_; }
    float depthOfFieldFar() const { return dofFar_; }
    float depthOfFieldRadius() const { return dofRadius_; }
    int32_t renderedOnce() const { return renderedOnce_; }
    // Render size (scale within 0.001 of 1 is the screen size), before the
    // supersampling shift.
    void renderSize(int32_t& width, int32_t& height) const;
    // The frame can go straight to the screen: no intermediate target.
    bool rendersDirect() const;
    KdFramebuffer* gbufferFramebuffer() const { return gbuffer_; }
    KdFramebuffer* intermediateFramebuffer() const { return intermediate_; }
    KdFramebuffer* supersamplingFramebuffer() const { return supersampled_; }
    KdFramebuffer* ambientOcclusionMainFramebuffer() const { return aoMain_; }
    KdFramebuffer* ambientOcclusionBlurFramebuffer(int index) const { return aoBlur_[index & 1]; }
    KdFramebuffer* compositionFramebuffer() const { return composition_; }
    KdFramebuffer* depthOfFieldFramebuffer(int index) const { return index == 0 ? dof1_ : dof2_; }
    KdFramebuffer* bloomFramebuffer(int index) const { return bloomFramebuffers_[index & 1]; }
    KdFramebuffer* screenshotFramebuffer() const { return screenshot_; }
    KdTexture* gbufferTexture(int index) const { return gbufferTextures_[index & 3]; }
    KdTexture* depthTexture() const { return depth_; }
    KdTexture* intermediateTexture() const { return intermediateColor_; }
    KdTexture* supersamplingTexture() const { return supersampledColor_; }
    KdTexture* bloomTexture(int index) const { return bloomTextures_[index & 1]; }
    KdTexture* ambientOcclusionTexture(int index) const { return aoTextures_[index & 1]; }
    KdUniformBuffer* postEffectBuffer() const { return uniforms_; }
    // Byte offsets of SsaoParams, the occlusion BlurParams and the
    // depth-of-field BlurParams in the post-effect buffer.
    uint32_t blockOffset(int index) const { return blockOffsets_[index % 3]; }
    // How often the post-effect buffer was written (it is written only when
    // its content changed).
    uint32_t postEffectWrites() const { return uniformWrites_; }
    const GaussianKernel& depthOfFieldKernel() const { return dofKernel_; }

    // The post-effect block layouts, in floats.
    static constexpr int kSsaoFloats = 24;
    static constexpr int kBlurFloats = 33;

private:
    // --- Targets -------------------------------------------------------------
    void createTargets();
    // Formats, sizes and attachments of every target for the settings now.
    void defineTargets();
    void sizeTargets();
    void setViewports();
    bool packedFlag() const;
    bool needsIntermediate() const;

    // --- Frame steps -----------------------------------------------------------
    // Binds the framebuffer; false when the application is quitting.
    bool bind(KdFramebuffer* framebuffer, bool keepDepth = false);
    void drawLights();
    void drawLight(RenderLight* light, bool& first);
    void drawFog();
    // A full-screen quad of built-in shader 0 copying `source` into the
    // bound framebuffer.
    void copyTexture(KdTexture* source);
    void renderFetchTail(KdFramebuffer* target);
    // List 1 over the lit image (fetch layout), keeping the glow in alpha.
    void renderAfterLights();
    void renderTextureTail(KdFramebuffer* target);
    void computeDepthLinearisation();

    // --- Post effects (RenderPassDeferredPostEffects.cpp) -------------------
    void defineEffectTargets();
    void releaseAmbientOcclusionStorage();
    void releaseBloomStorage();
    void activateDepthOfField();
    void refreshLayerKeys();
    // Fills the post-effect buffer when its content changed.
    void fillPostEffectBuffer();
    // Runs occlusion, blur passes and composition; the composition
    // framebuffer stays bound.
    bool runAmbientOcclusion(KdTexture* scene);
    // Bloom from the scene (with depth of field after it when active) into
    // the target.
    bool runBloom(KdTexture* scene, KdFramebuffer* target);
    bool runDepthOfField(KdTexture* source, KdFramebuffer* destination);
    // A full-screen quad of built-in shader `shader` for the key, with the
    // textures on their sampler slots (null ones are not bound).
    struct SlotTexture {
        int slot;
        KdTexture* texture;
    };
    // `far` puts the quad at the far plane, where a depth test passes only
    // over pixels no geometry covered.
    void drawQuad(int shader, uint64_t word0, uint64_t word1, uint64_t state,
                  std::initializer_list<SlotTexture> textures, bool far = false);
    void blurStep(KdTexture* source, const GaussianKernel& kernel, bool horizontal, uint64_t state,
                  uint32_t blockOffset);

    uint8_t fetch_ = 0;
    uint8_t dofActive_ = 0;
    uint8_t dofAllowed_ = 0;
    uint8_t packed_ = 0;
    float dofNear_ = 500.0f;
    float dofFar_ = 2000.0f;
    float dofRadius_ = 7.0f;
    int32_t renderedOnce_ = 0;
    uint8_t screenshotState_ = 0;
    uint8_t dofRan_ = 0;
    uint8_t aoRan_ = 0;
    uint8_t bloomRan_ = 0;

    KdTexture* gbufferTextures_[4] = {};
    KdTexture* depth_ = nullptr;
    KdTexture* intermediateColor_ = nullptr;
    KdTexture* supersampledColor_ = nullptr;
    KdTexture* bloomTextures_[2] = {};
    KdTexture* aoTextures_[2] = {};

    KdFramebuffer* gbuffer_ = nullptr;
    KdFramebuffer* intermediate_ = nullptr;
    KdFramebuffer* supersampled_ = nullptr;
    KdFramebuffer* aoMain_ = nullptr;
    KdFramebuffer* aoBlur_[2] = {};
    KdFramebuffer* composition_ = nullptr;
    KdFramebuffer* dof1_ = nullptr;
    KdFramebuffer* bloomFramebuffers_[2] = {};
    KdFramebuffer* dof2_ = nullptr;
    KdFramebuffer* screenshot_ = nullptr;

    KdUniformBuffer* uniforms_ = nullptr;
    uint32_t blockOffsets_[3] = {};
    uint32_t uniformWrites_ = 0;
    // The buffer's content as written last (grows once, at creation).
    float* staging_ = nullptr;
    float* written_ = nullptr;
    uint32_t stagingBytes_ = 0;
    GaussianKernel dofKernel_;
};

// The game's effect values for a deferred pass, which its boot-up applies:
// depth of field allowed (unless the "depth_of_field" option is "0") with
// focus 1000-5000 and radius 3, occlusion radius
// 26, intensity 1, scale 0.1, bias 0.3, blur radius 6, fade-out 3000-5000.
void applyDeferredBootValues(RenderPassDeferredLighting& pass);

// Installs RenderPassDeferredLighting::create as the renderer's deferred
// pass creator (the program does it before the renderer starts).
void installDeferredLightingPass();

}  // namespace keld
