#pragma once
// A render queue collects the drawables (render records) of one kind for one
// frame and draws them in its own order, merging runs of compatible drawables
// into sub-batches drawn from the frame's shared vertex and index buffers.
// Layers own their queues; findRenderQueue picks a drawable's queue from its
// material's queue word; the passes prepare, fill and render the queues once
// per frame. Five kinds derive: unordered (grouped by material), ordered
// (insertion order, with nested queues), sorted (by a float key, larger
// first), obscured objects (occlusion-tested silhouettes) and masked top
// objects (ordered, clipped by stencil masks drawn first).
//
// Sub-batches come from one lock-free pool, "RenderQueueSubBatchMemoryPool",
// never from the general allocator per frame.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/core/os/MemoryPool.h"
#include "engine/graphics/shader/keys/ShaderStateKey.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/queues/VertexAppend.h"

namespace keld {

class KdBuffer;
class KdIndexBuffer;
class KdShader;
class KdShaderPipeline;
class RenderQueue;
class ShaderStateController;
struct GeometryFill;
struct MaterialState;
struct RenderCamera;
struct RenderRecord;

// Vertices one chunk of a sub-batch may hold (16-bit indices).
inline constexpr uint32_t kMaxChunkVertices = 65530;
inline constexpr int kMaxSubBatchChunks = 4;

struct SubBatchChunk {
    uint32_t vertexCount = 0;  // counted by prepare
    uint32_t triangleCount = 0;
    uint32_t writtenTriangles = 0;
    uint32_t writtenVertices = 0;
};

// One block of the sub-batch pool.
struct SubBatch {
    SubBatch* next;
    int32_t count;
    // The drawables follow each other through their records' batch links.
    RenderRecord* first;
    // The state the sub-batch is drawn with (of its last drawable).
    MaterialState* material;
    // The first drawable was stamped with the current frame (depth clear).
    uint8_t stamped;
    // Drawn from the shared buffers (else its one drawable draws itself).
    uint8_t shared;
    uint32_t indexOffset;
    uint32_t vertexOffset;
    KdIndexBuffer* indexBuffer;
    KdBuffer* vertexBuffer;
    // The program the shared buffers are laid out for.
    KdShader* program;
    int32_t chunkCount;
    SubBatchChunk chunks[kMaxSubBatchChunks];
    // The drawables' batch triangles, counted by prepare.
    uint32_t triangles;
};

// 512 sub-batch blocks in the first chunk and in every further one.
MemoryPool& renderQueueSubBatchPool();

// A walk over a queue's drawables: the current and previous drawable, whether
// the current one starts a new sub-batch, and the kind's positions.
struct RenderQueueIterator {
    RenderRecord* current = nullptr;
    RenderRecord* previous = nullptr;
    bool startsBatch = false;
    // Unordered: bucket index; obscured: group index.
    int32_t index = -1;
    // The drawable after `current` in the list being walked.
    RenderRecord* next = nullptr;
    // Unordered: walking the never-batched list.
    bool neverBatched = false;
    // Ordered: the nested queue being walked in place of the entries, and
    // the entry the walk continues after.
    RenderQueue* nestedQueue = nullptr;
    RenderRecord* resumeAfter = nullptr;
};

// Where the batch writers of the drawables write while a queue fills the
// shared buffers: one stream per program attribute and the index cursor.
struct BatchContext {
    static constexpr int kMaxStreams = 24;
    KdShader* program = nullptr;
    VertexStream streams[kMaxStreams];
    int streamCount = 0;
    VertexBatch batch;
};

class RenderQueue : public ReferenceObject {
public:
    static constexpr uint64_t kDefaultRenderState = kRenderStateDefault;

    // An empty queue named `name` that picks words holding `requiredMask`.
    RenderQueue(const char* name, uint32_t requiredMask);
    // Returns the sub-batches, leaves every registry list.
    ~RenderQueue() override;

    // --- Virtual operations, in slot order ---------------------------------
    // Adds a drawable for this frame (its material's program is prepared).
    virtual void add(RenderRecord& record) = 0;
    // Ordered queues stamp the next added drawable; nothing here.
    virtual void requestDepthClear() {}
    // Empties the queue; the empty flag is set.
    virtual void clear() = 0;
    virtual void setKey(const ShaderStateKey& key) { key_ = key; }
    // The built-in shader and the shader type of the built-in table.
    virtual void setShader(int builtinIndex, int typeIndex);
    virtual void reserved() {}
    // Returns every sub-batch to the pool.
    virtual void releaseSubBatches();
    // Builds the sub-batches and counts the shared-buffer bytes.
    virtual void prepare();
    // Writes the batched drawables into the shared buffers, advancing the
    // fill's cursors and offsets.
    virtual void fillBatchBuffers(GeometryFill& fill);
    // The owners' step before each drawable drawn on its own.
    virtual void prepareSingles();
    // Draws the sub-batches; `release` returns them to the pool.
    virtual void render(bool release, bool clearDepthFirst);
    // Starts a walk over the drawables (the queue's own iterator, reset).
    virtual RenderQueueIterator& createIterator();
    virtual void resetIterator(RenderQueueIterator& it) = 0;
    // Moves to the next drawable (false at the end); sets startsBatch where
    // the kind itself starts one (a bucket, a group).
    virtual bool advanceIterator(RenderQueueIterator& it) = 0;
    virtual void renderSubBatch(SubBatch& subBatch, bool clearDepthFirst);
    // Whether render draws a sub-batch (all of them here).
    virtual bool drawsSubBatch(const SubBatch&) const { return true; }

    // --- Base ---------------------------------------------------------------
    // The next drawable with the batch rule applied to startsBatch.
    bool next(RenderQueueIterator& it);
    // The bytes prepare counted for the shared buffers.
    uint32_t indexBytes() const { return indexBytes_; }
    uint32_t vertexBytes() const { return vertexBytes_; }
    SubBatch* subBatches() const { return subBatches_; }
    // Where the drawables' batch writers write (valid while filling).
    BatchContext* batchContext() const { return batchContext_; }
    bool isEmpty() const { return empty != 0; }
    // True when the record joined this queue since the queue's last clear.
    bool holds(const RenderRecord& record) const;
    const std::string& name() const { return name_; }
    const ShaderStateKey& key() const { return key_; }
    KdShader* shader() const { return shader_.get(); }
    ShaderStateController* shaderType() const { return shaderType_; }
    // The drawables dropped this frame at the kind's limit.
    uint32_t droppedThisFrame() const { return dropped_; }
    // The walk createIterator started (nested queues are walked through it).
    RenderQueueIterator& currentIterator() { return iterator_; }

    // --- Packed sprite quads -------------------------------------------------
    // A record this queue took this frame whose owner is a plain quad hands
    // its quad here. Records of a sub-batch chunk whose quads follow in a row
    // is written from them in one loop per run, visiting only the run's
    // first record.
    void addSpriteQuad(RenderRecord& record, const SpriteQuad& quad);
    uint32_t spriteQuadCount() const { return uint32_t(quads_.size()); }
    // On (the default), owners hand their quads; off, every record is
    // written by its owner. Tests and benchmarks compare the two.
    static bool spriteQuadRuns() { return spriteQuadRuns_; }
    static void setSpriteQuadRuns(bool on) { spriteQuadRuns_ = on; }
    // Quads written from packed runs since the start (tests and benchmarks).
    static uint64_t spriteQuadsWritten() { return quadsWritten_; }

    // Fields the layer sets after construction.
    uint32_t colorWritesOff = 0;
    uint64_t renderStateTemplate = kDefaultRenderState;
    RenderCamera* camera = nullptr;
    uint32_t requiredMask;
    uint32_t alternateMask = 0;
    uint8_t orderedContainer = 0;
    // 1 for a queue of kind RenderQueueUnorderedBatch, which takes records
    // whose programs are prepared (addPrepared).
    uint8_t takesPrepared = 0;
    uint8_t noDepthWrite = 0;
    uint8_t empty = 1;
    // The carry flag: the next non-empty queue of the list draws its first
    // depth-tested sub-batch after clearing depth.
    uint8_t clearDepthFirst = 0;

protected:
    // Counts a drawable dropped at a limit; the first drop of the queue's
    // life is logged.
    void countDrop(const char* limit);
    // Kinds call it from clear(): the sub-batches go back to the pool and
    // the queue is empty.
    void resetFrame();
    // Every kind's add starts here: false for a record that joined this
    // queue since its last clear. A drawable visited twice in a frame is
    // submitted twice, and linking it again would close the list into a
    // loop.
    bool admit(RenderRecord& record);
    // A sub-batch drawn from the shared buffers takes the chunk layout of its
    // drawables; false when the drawable does not fit its fourth chunk.
    static bool fitsChunks(SubBatch& subBatch, uint32_t vertices);
    // The drawables of a shared sub-batch written, chunk by chunk.
    void fillSubBatch(SubBatch& subBatch, GeometryFill& fill);
    void drawSharedSubBatch(SubBatch& subBatch);
    KdShader* fillProgram(const MaterialState& material) const;

    SubBatch* subBatches_ = nullptr;
    BatchContext* batchContext_ = nullptr;
    RenderQueueIterator iterator_;

private:
    void closeSubBatch(SubBatch* subBatch);
    // The record took its quad in this fill and draws as one.
    bool hasQuad(const RenderRecord& record, uint32_t vertices) const;

    std::string name_;
    ShaderStateKey key_;
    TypedReference<KdShader> shader_;
    ShaderStateController* shaderType_ = nullptr;
    uint32_t indexBytes_ = 0;
    uint32_t vertexBytes_ = 0;
    uint32_t dropped_ = 0;
    bool warnedDrop_ = false;
    // This queue's current fill: a number no other queue or fill shares.
    uint64_t fill_ = 0;
    std::vector<SpriteQuad> quads_;
    static bool spriteQuadRuns_;
    static uint64_t quadsWritten_;
};

}  // namespace keld
