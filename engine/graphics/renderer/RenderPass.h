#pragma once
// The base of every render pass: its place in the pass chain, four lists of
// linked render queues (the pass does not own them), the frame protocol the
// renderer runs over all passes each frame (prepare, count, fill, finish the
// fill, render, finish), the enable and parameter hooks the graphics options
// drive, and the two Gaussian kernels of the post effects.

#include <cstdint>
#include <vector>

#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/frame/GeometryFill.h"
#include "engine/graphics/renderer/GaussianKernel.h"

namespace keld {

class KdBuffer;
class KdIndexBuffer;
class RenderPassChain;
class RenderQueue;

class RenderPass {
public:
    static constexpr int kQueueLists = 4;

    explicit RenderPass(const char* name = "RenderPass");
    // Leaves the chain it is linked in; the lists are emptied without
    // touching the queues.
    virtual ~RenderPass();
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    // --- Hooks the graphics options drive, in slot order ---------------------
    // Only the deferred pass acts on ambient occlusion.
    virtual void enableAmbientOcclusion() {}
    virtual void disableAmbientOcclusion() {}
    // Held to 0.1-1; a change of 0.01 or more rebuilds the ambient-occlusion
    // kernel for blur radius x downscale.
    virtual void setAmbientOcclusionDownscale(float downscale);
    // Held to 0-16.
    virtual void setAmbientOcclusionBlurPasses(int passes);
    // The forward and deferred passes act on bloom.
    virtual void enableBloom() {}
    virtual void disableBloom() {}
    // Rebuilds the bloom kernel for radius x bloom downscale.
    virtual void setBloomBlurRadius(float radius);
    // Held to 0.1-1; a change of 0.01 or more rebuilds the bloom kernel.
    virtual void setBloomDownscale(float downscale);
    // Only the forward pass multisamples.
    virtual void enableMultisampling() {}
    virtual void disableMultisampling() {}
    // Only the deferred pass supersamples.
    virtual void enableSupersampling() {}
    virtual void disableSupersampling() {}
    // Only the deferred pass renders at the window's render scale: a change
    // of 0.01 or more is stored and rebuilds the targets.
    virtual void setRenderScale(float scale);
    // Only the shadow-map pass has a map size (pixels a side).
    virtual void setShadowMapResolution(int32_t /*resolution*/) {}
    // The screen's render viewport (the deferred pass scales it while it
    // supersamples).
    virtual ViewportRect renderViewport() const;
    // True when prepare found a non-empty queue in any list.
    virtual bool hasVisibleQueues() const { return contentLists0to2 || contentList3; }
    // When false, count, fill and finishFill skip the pass.
    virtual bool isActive() const { return true; }

    // --- The frame protocol ---------------------------------------------------
    // Which lists hold a non-empty queue; the first queue's camera direction
    // is published.
    virtual void prepare();
    // Every queue of lists 0-3 adds its byte counts (it builds its
    // sub-batches for them).
    virtual void countGeometry(GeometryCount& count);
    // Every queue writes its batches at the fill's cursors.
    virtual void fillGeometry(GeometryFill& fill);
    // Every queue's step for drawables drawn on their own.
    virtual void finishFill();
    virtual void render() = 0;
    virtual void finish() {}

    // --- Queue lists ------------------------------------------------------------
    // Appends to list 0-3; any other list is refused with a log line.
    virtual void addQueue(int list, RenderQueue* queue);
    // At the front of the list when position > 0, else at the back.
    virtual void insertQueue(int list, RenderQueue* queue, int position);
    // Every occurrence from all four lists.
    virtual void removeQueue(RenderQueue* queue);
    // Drops the GPU storage of the pass's own targets (made again on use).
    virtual void releaseTargets() = 0;
    // Adapts the targets to a new screen size.
    virtual void resize() = 0;
    // Renders lists first .. first + count - 1 (first held at 0 or more, the
    // count cut to the lists there are), queue by queue, releasing their
    // sub-batches unless the pass keeps them. An empty queue's carry flag
    // passes to the next non-empty queue of the same list.
    virtual void renderQueueLists(int first, int count);

    // Stores the radius and rebuilds the ambient-occlusion kernel for
    // radius x downscale.
    void setAmbientOcclusionBlurRadius(float radius);
    // The first ambient-occlusion parameter, at least 1.
    void setAmbientOcclusionRadius(float radius);

    const std::vector<RenderQueue*>& queueList(int list) const { return lists_[list & 3]; }
    RenderPass* previousPass() const { return previous_; }
    RenderPass* nextPass() const { return next_; }
    bool isLinked() const { return chain_ != nullptr; }

    const char* name;
    int32_t subclassValue = -1;
    // A setting changed: rebuild targets or shaders at the next prepare.
    uint8_t rebuild = 1;
    // Recomputed by prepare: lists 0-2 and list 3 hold something to draw.
    uint8_t contentLists0to2 = 0;
    uint8_t contentList3 = 0;
    uint8_t bloomEnabled = 0;
    uint8_t multisampling = 0;
    uint8_t ambientOcclusion = 0;
    int8_t bloomBlurIterations = 1;
    float bloomStrength = 4.0f;
    float bloomDownscale = 0.5f;
    float bloomBlurRadius = 20.0f;
    GaussianKernel bloomKernel;
    // Radius, intensity, scale and bias.
    float ambientOcclusionParameters[4] = {6.0f, 1.0f, 1.0f, 0.3f};
    float ambientOcclusionDownscale = 1.0f;
    int32_t ambientOcclusionBlurPasses = 1;
    float ambientOcclusionBlurRadius = 0.0f;
    float fadeDistances[2] = {1250.0f, 1500.0f};
    GaussianKernel ambientOcclusionKernel;
    uint8_t supersampling = 0;
    float renderScale = 1.0f;
    // Recomputed by prepare, one per list.
    uint8_t listContent[kQueueLists] = {};

protected:
    // Off: the queues keep their sub-batches after the pass draws them.
    bool releaseBatches_ = true;

private:
    friend class RenderPassChain;
    std::vector<RenderQueue*> lists_[kQueueLists];
    RenderPassChain* chain_ = nullptr;
    RenderPass* previous_ = nullptr;
    RenderPass* next_ = nullptr;
};

// The ordered chain of passes the renderer runs. It does not own its passes.
class RenderPassChain {
public:
    RenderPassChain() = default;
    ~RenderPassChain();
    RenderPassChain(const RenderPassChain&) = delete;
    RenderPassChain& operator=(const RenderPassChain&) = delete;

    // Appends at the tail unless the pass is linked already.
    void append(RenderPass* pass);
    // The new pass takes the old one's place (the tail when the old one is
    // last); the old one leaves the chain.
    void replace(RenderPass* old, RenderPass* pass);
    void remove(RenderPass* pass);

    RenderPass* first() const { return head_; }
    RenderPass* last() const { return tail_; }
    int size() const { return count_; }

private:
    RenderPass* head_ = nullptr;
    RenderPass* tail_ = nullptr;
    int count_ = 0;
};

}  // namespace keld
