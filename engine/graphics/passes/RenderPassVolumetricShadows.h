#pragma once
// Shadows mode 1: stencil shadow volumes of the casters, extruded away from
// the main light, drawn into a mask at a fraction of the screen size. The
// mask (below half in shadow, white elsewhere) is what the renderer's
// volumetricShadowTexture() answers; lit shaders sample it.
//
// The casters come from the renderer's hand-over: static casters are
// handed over on a volumetric reset and their volumes are built once per
// reset or light change; frame casters are built every frame into a ring
// of four buffer pairs. The receivers lay down depth first (the
// "vshadow_depth" queue), then the volumes count in the stencil (depth-fail)
// and a full-screen quad darkens the mask where the count is not zero.

#include <cstdint>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/graphics/passes/ShadowVolumeBuilder.h"
#include "engine/graphics/renderer/RenderPass.h"

namespace keld {

class IGraphics;
class KdBuffer;
class KdFramebuffer;
class KdIndexBuffer;
class KdRenderableObject;
class KdTexture;
class RenderLight;
class ShadowCasterList;
struct RenderCamera;
struct ShadowCasterRecord;

class RenderPassVolumetricShadows : public RenderPass {
public:
    static constexpr int32_t kFramebufferKind = 12;
    static constexpr int kStaticSlots = 1;
    static constexpr int kDynamicSlots = 4;
    // Below this scale nothing is drawn.
    static constexpr float kMinScale = 0.2f;
    // The scale the renderer starts the pass with.
    static constexpr float kInitialScale = 0.5f;
    // Volumes: depth test, no depth writes, both faces; depth-failing back
    // faces count up, front faces down.
    static constexpr uint64_t kVolumeRenderState = 0x0700ff0000a0614eull;
    // The fade quad: where the stencil count is not zero.
    static constexpr uint64_t kFadeRenderState = 0x05ffff0000000144ull;

    // What the pass reads of a caster record: its mesh in world placement.
    // The scene, which knows the records' full type, installs it; `scratch`
    // may hold positions for the call's mesh. False: nothing to build.
    using CasterMeshReader = bool (*)(const ShadowCasterRecord& record, ShadowVolumeMesh& mesh,
                                      std::vector<uint8_t>& scratch);
    static void setCasterMeshReader(CasterMeshReader reader);
    static CasterMeshReader casterMeshReader();

    // The renderer's creator hook: the pass at its initial scale.
    static RenderPass* create(IGraphics& graphics);
    // Installs create as the renderer's volumetric-shadows creator, before
    // the renderer starts.
    static void install();

    explicit RenderPassVolumetricShadows(IGraphics& graphics);
    ~RenderPassVolumetricShadows() override;

    // Held to at most 1; changes below 0.01 are ignored.
    void setScale(float scale);
    float scale() const { return scale_; }

    void enableAmbientOcclusion() override {}
    void disableAmbientOcclusion() override {}
    void resize() override {}
    bool isActive() const override;
    void prepare() override;
    void render() override;
    void releaseTargets() override;

    // One set of volumes: a ring of buffer pairs and the last build's counts.
    struct VolumeSet {
        int slots = 1;
        int current = -1;
        KdBuffer* vertexBuffers[kDynamicSlots] = {};
        KdIndexBuffer* indexBuffers[kDynamicSlots] = {};
        int32_t triangles = 0;
        int32_t vertices = 0;
        // Builds so far (how often the set was written).
        int32_t builds = 0;
    };
    const VolumeSet& staticSet() const { return static_; }
    const VolumeSet& dynamicSet() const { return dynamic_; }
    KdTexture* maskTexture() const { return mask_; }
    KdTexture* depthStencilBuffer() const { return depthStencil_; }
    KdFramebuffer* framebuffer() const { return framebuffer_; }
    RenderCamera* camera() const { return camera_; }

protected:
    // Lays down the receivers' depth: the "vshadow_depth" queue's draws.
    virtual void drawReceivers();

private:
    void onVolumetricReset();
    void buildVolumes(const RenderLight& light);
    void buildSet(VolumeSet& set, const ShadowCasterList& casters, const ShadowVolumeLight& light);
    void drawSet(const VolumeSet& set, bool isStatic, int32_t lightKind);
    void drawFade();
    void releaseSet(VolumeSet& set);

    // Hears the renderer's volumetric reset for the pass.
    struct ResetListener : ReferenceObject {
        RenderPassVolumetricShadows* pass = nullptr;
        void onReset() { pass->onVolumetricReset(); }
    };

    IGraphics& graphics_;
    ResetListener resetListener_;
    RenderCamera* camera_ = nullptr;
    KdTexture* mask_ = nullptr;
    KdTexture* depthStencil_ = nullptr;
    KdFramebuffer* framebuffer_ = nullptr;
    KdRenderableObject* renderable_ = nullptr;
    VolumeSet static_;
    VolumeSet dynamic_;
    // The light the static set was built for; kind -1 before any build.
    ShadowVolumeLight staticLight_;
    bool staticStale_ = true;
    ShadowVolumeBuilder builder_;
    std::vector<uint8_t> meshScratch_;
    float scale_ = 1.0f;
};

}  // namespace keld
