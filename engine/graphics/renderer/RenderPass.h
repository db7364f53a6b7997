#pragma once
// The base of every render pass: its place in the pass chain and the frame
// protocol the renderer runs over all passes each frame (prepare, count,
// fill, finish the fill, render, finish). The render-queue code adds the
// queue lists and the shared parameters; the passes themselves derive.

#include <cstdint>

#include "engine/graphics/objects/KdGraphicsDriver.h"

namespace keld {

class KdBuffer;
class KdIndexBuffer;
class RenderPassChain;

// The running byte counts of one frame's transient geometry.
struct GeometryCount {
    uint32_t indexBytes = 0;
    uint32_t vertexBytes = 0;
};

// Where a pass writes its transient geometry: the frame's two mapped buffers,
// the write cursors (advanced by the pass) and their byte offsets from the
// start of the mapped memory.
struct GeometryFill {
    KdIndexBuffer* indexBuffer = nullptr;
    KdBuffer* vertexBuffer = nullptr;
    uint8_t* indexCursor = nullptr;
    uint8_t* vertexCursor = nullptr;
    uint32_t indexOffset = 0;
    uint32_t vertexOffset = 0;
};

class RenderPass {
public:
    explicit RenderPass(const char* name = "RenderPass");
    // Leaves the chain it is linked in.
    virtual ~RenderPass();
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    // The screen's render viewport (the deferred pass scales it while it
    // supersamples).
    virtual ViewportRect renderViewport() const;
    // True when prepare found something to draw.
    virtual bool hasVisibleQueues() const { return hasContent; }
    // When false, count, fill and finishFill skip the pass.
    virtual bool isActive() const { return true; }
    // The frame protocol; the base steps do nothing.
    virtual void prepare() {}
    virtual void countGeometry(GeometryCount& count) {}
    virtual void fillGeometry(GeometryFill& fill) {}
    virtual void finishFill() {}
    virtual void render() = 0;
    virtual void finish() {}
    // Drops the GPU storage of the pass's own targets (made again on use).
    virtual void releaseTargets() = 0;
    // Adapts the targets to a new screen size.
    virtual void resize() = 0;

    RenderPass* previousPass() const { return previous_; }
    RenderPass* nextPass() const { return next_; }
    bool isLinked() const { return chain_ != nullptr; }

    const char* name;
    // A setting changed: rebuild targets or shaders at the next prepare.
    uint8_t rebuild = 1;
    uint8_t hasContent = 0;
    uint8_t supersampling = 0;

private:
    friend class RenderPassChain;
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
