#pragma once
// The main pass while lighting is forward: every 3D queue drawn in one go,
// optionally multisampled and followed by bloom, then the user interface on
// the screen.
//
// Its offscreen targets exist as objects from construction; their GPU
// storage is made at the first prepare that needs them and dropped when bloom
// and multisampling are both switched off, so a pass drawing straight to the
// screen holds no offscreen memory. A change of the switches or of the
// screenshot state rebuilds the targets at the next prepare.

#include <cstdint>

#include "engine/graphics/renderer/RenderPass.h"

namespace keld {

class KdFramebuffer;
class KdTexture;

class RenderPassForwardLighting : public RenderPass {
public:
    // Framebuffer kinds of the targets.
    static constexpr int32_t kKindScene = 2;
    static constexpr int32_t kKindBloom = 10;
    static constexpr int32_t kKindMultisample = 12;

    RenderPassForwardLighting();
    // The nine GPU objects go to the renderer's deferred release.
    ~RenderPassForwardLighting() override;

    // Only the deferred pass acts on ambient occlusion.
    void enableAmbientOcclusion() override {}
    void disableAmbientOcclusion() override {}
    // The multisampled scene resolves into the scene framebuffer while bloom
    // is on, else into the screen.
    void enableBloom() override;
    void disableBloom() override;
    // Only on OpenGL ES 3.0 or later.
    void enableMultisampling() override;
    void disableMultisampling() override;

    // Rebuilds the targets when the switches or the screenshot state
    // changed, sizes them to the screen and makes ready the ones this frame
    // draws into.
    void prepare() override;
    // The shadow passes, the 3D lists (into the screen or an offscreen
    // target, with bloom after them), then the user interface on the screen.
    void render() override;
    void releaseTargets() override;
    void resize() override;

    // The targets, for the back ends' tests and the renderer.
    KdTexture* multisampledColorBuffer() const { return multisampledColor_; }
    KdTexture* sceneColorTexture() const { return sceneColor_; }
    KdTexture* depthTexture() const { return depth_; }
    KdTexture* bloomTexture(int index) const { return bloomTextures_[index & 1]; }
    KdFramebuffer* multisampleFramebuffer() const { return multisampleFramebuffer_; }
    KdFramebuffer* sceneFramebuffer() const { return sceneFramebuffer_; }
    KdFramebuffer* bloomFramebuffer(int index) const { return bloomFramebuffers_[index & 1]; }
    // Which bloom framebuffer is written next (0 or 1).
    int bloomPingPong() const { return bloomIndex_; }

protected:
    // The renderer's blur stage: one step of bloomKernel from `source` into
    // the bound framebuffer, along x or y.
    virtual void blurStage(KdTexture* source, bool horizontal);
    // The final blend reads the strength from the renderer's blur values.
    virtual void setRendererBloomStrength(float strength);

private:
    // Binds the framebuffer with the clear colour set.
    void bindCleared(KdFramebuffer* framebuffer, const float clear[4]);
    // Bloom from the scene colour: generate, then 2 x iterations blur steps
    // between the two bloom framebuffers.
    void renderBloom();
    // A full-screen textured quad of the built-in shader `index` with the
    // key, `first` on sampler 0 and `second` (when given) on sampler 7.
    void drawFullScreen(int index, uint64_t keyWord, KdTexture* first, KdTexture* second);
    // The depth texture as the multisampled framebuffer needs it, or as the
    // scene framebuffer shares it.
    void useMultisampledDepth(bool on);
    // The screen size and the bloom size (screen x downscale, truncated).
    void sizeTargets();
    // Drops the GPU storage of the bloom targets and the scene framebuffer;
    // with `all` also the multisample framebuffer and the scene textures.
    void releaseStorage(bool all);

    KdTexture* multisampledColor_ = nullptr;
    KdTexture* sceneColor_ = nullptr;
    KdTexture* depth_ = nullptr;
    KdTexture* bloomTextures_[2] = {};
    KdFramebuffer* multisampleFramebuffer_ = nullptr;
    KdFramebuffer* sceneFramebuffer_ = nullptr;
    KdFramebuffer* bloomFramebuffers_[2] = {};
    int8_t bloomIndex_ = 0;
    uint8_t lastScreenshotState_ = 0;
};

}  // namespace keld
