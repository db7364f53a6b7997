#pragma once
// The shadow map: the casters drawn from the main light into one square
// depth texture, as one view or as four cascades in the texture's quadrants
// (cascade 0 at (0, 0), 1 at (0, half), 2 at (half, half), 3 at (half, 0)).
// The main pass renders it first; the lit shaders then sample the texture
// with the cascade matrices copied here into the renderer.
//
// While the shadows mode is not 2 the pass keeps no GPU storage: each
// prepare drops it, and the next prepare in mode 2 makes it again.

#include <cstdint>
#include <vector>

#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/renderer/RenderPass.h"

namespace keld {

class IGraphics;
class KdFramebuffer;
class KdTexture;

class RenderPassShadowMap : public RenderPass {
public:
    static constexpr int32_t kFramebufferKind = 1;
    static constexpr uint8_t kDepthFormat = 62;
    static constexpr int kShadowMapMode = 2;
    static constexpr int kCascades = 4;

    // Takes the renderer's shadow-map resolution; publishes its texture as
    // the renderer's shadow map.
    RenderPassShadowMap();
    // The texture and the framebuffer go to the renderer's deferred release.
    ~RenderPassShadowMap() override;

    // The renderer's creation hook (installShadowMapPass puts it in place).
    static RenderPass* create(IGraphics& graphics);

    void enableAmbientOcclusion() override {}
    void disableAmbientOcclusion() override {}
    void enableBloom() override {}
    void disableBloom() override {}
    void enableMultisampling() override {}
    void disableMultisampling() override {}
    void resize() override {}

    // False without a main light; else whether a caster queue holds work.
    bool hasVisibleQueues() const override;
    bool isActive() const override { return hasVisibleQueues(); }

    void prepare() override;
    void render() override;
    // Draws both caster queues into the cascades (the range is ignored),
    // then releases their batches once.
    void renderQueueLists(int first, int count) override;
    void finish() override;
    void releaseTargets() override;

    // A new edge length drops the framebuffer's storage and resizes the
    // texture; the same value changes nothing. Values outside 1 to the
    // driver's largest texture are refused (logged).
    void setResolution(int32_t resolution);
    void setShadowMapResolution(int32_t resolution) override { setResolution(resolution); }
    int32_t resolution() const { return resolution_; }
    // The viewport of cascade 0-3 inside the texture.
    ViewportRect cascadeViewport(int cascade) const;

    KdTexture* depthTexture() const { return depth_; }
    KdFramebuffer* framebuffer() const { return framebuffer_; }

private:
    // The queues of lists 0 and 1 as the render began, so that their
    // batches are released even when a draw changes the lists.
    void takeSnapshot();
    void drawCasters(RenderQueue* first, RenderQueue* second);
    // Viewport, cascade index and camera entry of one cascade.
    void setCascade(int cascade);
    // The cascade index and the Global block at its shadow entry.
    void useShadowEntry(int cascade);

    int32_t resolution_ = 1024;
    KdTexture* depth_ = nullptr;
    KdFramebuffer* framebuffer_ = nullptr;
    std::vector<RenderQueue*> snapshot_[2];
};

// Installs RenderPassShadowMap::create as the renderer's shadow-map pass
// creator (the program does it before the renderer starts).
void installShadowMapPass();

}  // namespace keld
