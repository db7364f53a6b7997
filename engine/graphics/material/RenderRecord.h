#pragma once
// One drawable piece of a display object (a sub-mesh): its material state,
// its draw range, its geometry with the ring of GPU buffers it is uploaded
// into, and the fields the renderer's queues use. The renderer reaches the
// owner through RenderRecordOwner.

#include <cstdint>
#include <cstdlib>

#include "engine/graphics/material/DrawRange.h"
#include "engine/graphics/material/MaterialState.h"

namespace keld {

class Geometry;
class GeometryBufferRing;
class KdUniformBuffer;
class KeyframeSource;
class RenderLayer;
class RenderQueue;
class RenderRecordOwner;

// How an owned pointer is released: delete, array delete (every element
// destroyed) or free.
enum class ReleaseMode : uint16_t { Delete = 1, ArrayDelete = 2, Free = 3 };

// A pointer that may own what it points at (then it releases it on reset, in
// its release mode). A pointer handed in by a caller is held without owning.
template <class T>
class OwnedPointer {
public:
    OwnedPointer() = default;
    ~OwnedPointer() { reset(); }
    OwnedPointer(const OwnedPointer&) = delete;
    OwnedPointer& operator=(const OwnedPointer&) = delete;
    void reset(T* pointer = nullptr, bool owns = false, ReleaseMode mode = ReleaseMode::Delete) {
        if (owns_ && pointer_ && pointer_ != pointer) release();
        pointer_ = pointer;
        owns_ = pointer && owns;
        mode_ = mode;
    }
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    bool owns() const { return owns_; }
    ReleaseMode releaseMode() const { return mode_; }

private:
    void release() {
        switch (mode_) {
            case ReleaseMode::ArrayDelete: delete[] pointer_; break;
            case ReleaseMode::Free: std::free(pointer_); break;
            default: delete pointer_; break;
        }
    }

    T* pointer_ = nullptr;
    bool owns_ = false;
    ReleaseMode mode_ = ReleaseMode::Delete;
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
    // The queue fill the record last joined (RenderQueue::holds); 0: none.
    uint64_t queuedIn = 0;
    // The record's packed quad in that queue (RenderQueue::addSpriteQuad),
    // valid while quadFill is the queue's fill.
    int32_t quadIndex = -1;
    uint64_t quadFill = 0;
    // Set by the queue's prepare: the quads of the run of its sub-batch that
    // starts at this record (0: none), and the record after the run.
    int32_t quadRun = 0;
    RenderRecord* quadRunNext = nullptr;
    MaterialState material;
    OwnedPointer<DrawRange> drawRange;
    OwnedPointer<Geometry> geometry;
    // The record's GPU buffer slots.
    OwnedPointer<GeometryBufferRing> drawState;
    // The owner fills and binds the buffers itself (no geometry), and the
    // value it gave with that.
    uint8_t customFill = 0;
    uint8_t customFillValue = 0;

    // The material at its defaults; no draw range, geometry or ring.
    RenderRecord();
    // Hands the GPU objects to the deferred release, then releases the holders.
    ~RenderRecord();
    RenderRecord(const RenderRecord&) = delete;
    RenderRecord& operator=(const RenderRecord&) = delete;

    // Fields and material back to their defaults; the draw range, geometry
    // and ring are released, the owner forgotten.
    void reset();
    // Attaches geometry (reset first when any holder is set, so the caller
    // sets the owner again afterwards). What is given is held without owning;
    // what is not is made and owned: a ring of `ringCount` slots (1-3), an
    // empty geometry unless `fill` says the owner fills the buffers itself,
    // a draw range of nothing.
    void setGeometry(int ringCount, Geometry* geometry, DrawRange* range, GeometryBufferRing* ring, bool fill,
                     uint8_t fillValue);
    // Hands the record to a queue for this frame: the material's queue, or
    // for a draw order of 0 or more in a queue that takes nested queues, the
    // layer's nested queue of that order (which the record carries into the
    // material's queue when the layer has just made it).
    // Returns the queue that took the record (null for none, or for the
    // carrier of a new nested queue).
    RenderQueue* submit(int32_t drawOrder, RenderLayer* layer);
    // For an owner that fills the buffers itself: once per frame before
    // drawing, the ring advances and the owner writes the new slot.
    void updateCustomBuffers();
    // A draw range the record owns: triangles, 16-bit indices.
    DrawRange& ownDrawRange();
    // Triangles the record writes into a batch (its draw range's elements).
    uint32_t batchTriangles() const { return drawRange ? drawRange->elementCount : 0; }

    // Draws the record on its own: pass program, attribute layout and ring
    // slot, render state, uniforms, buffers (uploaded when they changed),
    // then the draw call of its draw range (lines in line mode).
    void draw();
    // Whether a sub-batch must end between `previous` and this record.
    bool breaksBatch(const RenderRecord* previous) const;
    // The owner's step before the record is drawn on its own (with the
    // custom buffer update of an owner that fills them).
    void prepareLoneDraw();
    // Drops the GPU objects the record made (its keyframe block and the
    // slots of a ring it owns); the holders stay.
    void releaseGpuObjects();
};

}  // namespace keld
