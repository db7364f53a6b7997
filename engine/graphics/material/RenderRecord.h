#pragma once
// One drawable piece of a display object (a sub-mesh): its material state,
// its draw range and the fields the renderer's queues use. The display list
// and the scene add their members (geometry, buffer ring) with their own
// code; the renderer reaches the owner through RenderRecordOwner.

#include <cstdint>

#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/material/MaterialState.h"

namespace keld {

class KdUniformBuffer;
class KeyframeSource;
class RenderQueue;
class RenderRecordOwner;

// A pointer that may own what it points at (then it deletes it on reset).
template <class T>
class OwnedPointer {
public:
    OwnedPointer() = default;
    ~OwnedPointer() { reset(); }
    OwnedPointer(const OwnedPointer&) = delete;
    OwnedPointer& operator=(const OwnedPointer&) = delete;
    void reset(T* pointer = nullptr, bool owns = false) {
        if (owns_ && pointer_ != pointer) delete pointer_;
        pointer_ = pointer;
        owns_ = pointer && owns;
    }
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    bool owns() const { return owns_; }

private:
    T* pointer_ = nullptr;
    bool owns_ = false;
};

struct RenderRecord {
    // The next record in the queue the record was added to this frame.
    RenderRecord* queueLink = nullptr;
    // The next record of its sub-batch (set by the queue's prepare).
    RenderRecord* batchLink = nullptr;
    // The renderer frame number at which an ordered queue stamped the record
    // as the start of a new batch; 0 after reset.
    int32_t frameStamp = 0;
    // The sorted queues' key, larger first (the display list's sortDepth).
    float sortDepth = 0.0f;
    RenderRecordOwner* owner = nullptr;
    // Vertices the record contributes to a batch.
    int32_t vertexCount = 0;
    // The instance drawn (-1: none).
    int32_t instanceIndex = -1;
    const KeyframeSource* keyframeSource = nullptr;
    // The record's own keyframe block, made on first use (the display
    // list's gpuObject); handed to the deferred release.
    KdUniformBuffer* keyframeBuffer = nullptr;
    // A layer's nested queue the record carries into an ordered queue.
    RenderQueue* nestedQueue = nullptr;
    MaterialState material;
    OwnedPointer<DrawRange> drawRange;

    // The material at its defaults; no draw range.
    RenderRecord();
    // Hands the keyframe block to the deferred release.
    ~RenderRecord();
    RenderRecord(const RenderRecord&) = delete;
    RenderRecord& operator=(const RenderRecord&) = delete;

    // Fields and material back to their defaults; the draw range is
    // released, the owner forgotten.
    void reset();
    // A draw range the record owns: triangles, 16-bit indices.
    DrawRange& ownDrawRange();
    // Triangles the record writes into a batch (its draw range's elements).
    uint32_t batchTriangles() const { return drawRange ? drawRange->elementCount : 0; }

    // Draws the record on its own: pass program, render state, uniforms,
    // then the draw call of its draw range (lines in line mode).
    void draw();
    // Whether a sub-batch must end between `previous` and this record.
    bool breaksBatch(const RenderRecord* previous) const;
    // The owner's step before the record is drawn on its own.
    void prepareLoneDraw();
    // Drops the GPU objects the record made (its keyframe block).
    void releaseGpuObjects();
};

}  // namespace keld
