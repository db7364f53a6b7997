#include "engine/graphics/queues/RenderQueue.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "engine/app/KeldApplication.h"
#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/queues/RenderQueueRegistry.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/graphics/frame/GeometryFill.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/shader/types/ShaderTypes.h"

namespace keld {

namespace {

constexpr int kPoolBlocksPerChunk = 512;

uint32_t vertexCountOf(const RenderRecord& record) {
    return record.vertexCount > 0 ? uint32_t(record.vertexCount) : 0;
}

// What the batch test of a drawable reads: its links, the material's flags,
// interned key and queue word, and its geometry pointer.
void prefetchForBatchTest(const RenderRecord* record) {
    __builtin_prefetch(record);
    __builtin_prefetch(&record->material.drawableFlags);
    __builtin_prefetch(&record->material.batchKeyId);
    __builtin_prefetch(&record->geometry);
}

// The chunk that holds `total` vertices so far is closed before a drawable of
// `vertices` more.
bool startsNewChunk(uint32_t total, uint32_t vertices) {
    return total > 0 && total + vertices > kMaxChunkVertices;
}

// The records after the one being written, each one load further on: the
// records lie scattered over the heap, and so do their geometries, attribute
// arrays and vertex data. Every step reads only what an earlier step loaded,
// so no load waits on another.
class BatchLookAhead {
public:
    static constexpr int kDepth = 5;
    explicit BatchLookAhead(const RenderRecord* current) {
        const RenderRecord* r = current;
        for (int a = 0; a < kDepth && r; ++a) ahead_[a] = r = r->batchLink;
    }
    // The written record leaves; one more comes in at the far end.
    void step() {
        const RenderRecord* const far = ahead_[kDepth - 1];
        for (int a = 0; a + 1 < kDepth; ++a) ahead_[a] = ahead_[a + 1];
        ahead_[kDepth - 1] = far ? far->batchLink : nullptr;
        if (const RenderRecord* r = ahead_[4]) {
            __builtin_prefetch(r);
            __builtin_prefetch(&r->drawRange);
        }
        if (const RenderRecord* r = ahead_[3]) {
            __builtin_prefetch(r->owner);
            __builtin_prefetch(r->geometry.get());
            __builtin_prefetch(r->drawRange.get());
        }
        if (const Geometry* g = geometryOf(ahead_[2])) g->prefetchArrayList();
        if (const Geometry* g = geometryOf(ahead_[1])) g->prefetchArrays();
        if (const Geometry* g = geometryOf(ahead_[0])) g->prefetchArrayData();
    }

private:
    static const Geometry* geometryOf(const RenderRecord* r) { return r ? r->geometry.get() : nullptr; }
    const RenderRecord* ahead_[kDepth] = {};
};

bool drawnFromSharedBuffers(const SubBatch& subBatch) {
    if (subBatch.count > 1) return true;
    const RenderRecord& record = *subBatch.first;
    const RenderRecordOwner* owner = record.owner;
    if (!owner) return false;
    return (record.material.drawableFlags == 0 && owner->hasBatchGeometry(record)) ||
           owner->drawsThroughBatch(record);
}

// Fill numbers of every queue from one counter: a record's mark never
// matches another queue, nor an earlier fill of its own.
uint64_t nextFill() {
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

bool RenderQueue::spriteQuadRuns_ = true;
uint64_t RenderQueue::quadsWritten_ = 0;

MemoryPool& renderQueueSubBatchPool() {
    static auto* pool = new MemoryPool("RenderQueueSubBatchMemoryPool", sizeof(SubBatch), kPoolBlocksPerChunk,
                                       kPoolBlocksPerChunk, alignof(SubBatch));
    return *pool;
}

RenderQueue::RenderQueue(const char* name, uint32_t required)
    : requiredMask(required), name_(name ? name : ""), fill_(nextFill()) {}

RenderQueue::~RenderQueue() {
    RenderQueue::releaseSubBatches();
    // A queue that dies while listed would be found by later drawables.
    forgetRenderQueue(this);
}

void RenderQueue::setShader(int builtinIndex, int typeIndex) {
    shader_.reset(getBuiltinShader(builtinIndex));
    shaderType_ = shaderTypeForIndex(typeIndex);
}

RenderQueueIterator& RenderQueue::createIterator() {
    resetIterator(iterator_);
    return iterator_;
}

bool RenderQueue::next(RenderQueueIterator& it) {
    RenderRecord* previous = it.current;
    it.startsBatch = false;
    if (!advanceIterator(it)) {
        it.current = nullptr;
        return false;
    }
    it.previous = previous;
    // The records lie scattered over the heap: the next one loads while this
    // one is compared.
    if (it.next) prefetchForBatchTest(it.next);
    if (!it.startsBatch) it.startsBatch = !previous || it.current->breaksBatch(previous);
    // Then the next one's geometry, which its batch test reads: its address
    // is in by now, and the geometry loads during the caller's step.
    if (it.next) {
        if (const Geometry* geometry = it.next->geometry.get()) __builtin_prefetch(&geometry->positionsAreFloat);
    }
    return true;
}

void RenderQueue::countDrop(const char* limit) {
    ++dropped_;
    if (warnedDrop_) return;
    warnedDrop_ = true;
    logMessage("RenderQueue %s: %s reached; further drawables are not drawn in such frames", name_.c_str(), limit);
}

bool RenderQueue::holds(const RenderRecord& record) const { return record.queuedIn == fill_; }

bool RenderQueue::admit(RenderRecord& record) {
    if (holds(record)) return false;
    record.queuedIn = fill_;
    return true;
}

void RenderQueue::addSpriteQuad(RenderRecord& record, const SpriteQuad& quad) {
    if (!holds(record)) return;
    record.quadIndex = int32_t(quads_.size());
    record.quadFill = fill_;
    quads_.push_back(quad);
}

void RenderQueue::resetFrame() {
    fill_ = nextFill();
    quads_.clear();
    releaseSubBatches();
    empty = 1;
    dropped_ = 0;
}

// --- Sub-batches ------------------------------------------------------------------

void RenderQueue::releaseSubBatches() {
    MemoryPool& pool = renderQueueSubBatchPool();
    while (subBatches_) {
        SubBatch* next = subBatches_->next;
        pool.release(subBatches_);
        subBatches_ = next;
    }
}

bool RenderQueue::fitsChunks(SubBatch& subBatch, uint32_t vertices) {
    if (subBatch.chunkCount == 0) {
        subBatch.chunkCount = 1;
        subBatch.chunks[0].vertexCount = vertices;
        return true;
    }
    SubBatchChunk& last = subBatch.chunks[subBatch.chunkCount - 1];
    if (!startsNewChunk(last.vertexCount, vertices)) {
        last.vertexCount += vertices;
        return true;
    }
    // A fifth chunk has no place in the block: the drawable starts a new
    // sub-batch instead.
    if (subBatch.chunkCount == kMaxSubBatchChunks) return false;
    subBatch.chunks[subBatch.chunkCount++].vertexCount = vertices;
    return true;
}

KdShader* RenderQueue::fillProgram(const MaterialState& material) const {
    KdShader* program = material.resolvedProgram.get();
    if (!program || !(program->stateKey.word0 & kKeyPositionInterpolate)) return program;
    // Batches hold one pose: the base shader's permutation without the
    // position interpolation.
    KdShader* base = program->parentShader.get() ? program->parentShader.get() : material.shader.get();
    ShaderStateKey key = program->stateKey;
    key.word0 &= ~kKeyPositionInterpolate;
    KdShader* plain = getShaderPermutation(base, key);
    if (plain && !plain->isLinked) plain->build(1);
    return plain;
}

void RenderQueue::closeSubBatch(SubBatch* subBatch) {
    if (!subBatch) return;
    subBatch->shared = drawnFromSharedBuffers(*subBatch) ? 1 : 0;
    if (!subBatch->shared) return;
    subBatch->program = fillProgram(*subBatch->material);
    const uint32_t stride = subBatch->program ? subBatch->program->vertexStride : 0;
    // Every drawable's vertices sit in one of the chunks.
    uint32_t vertices = 0;
    for (int c = 0; c < subBatch->chunkCount; ++c) vertices += subBatch->chunks[c].vertexCount;
    indexBytes_ += 6 * subBatch->triangles;
    vertexBytes_ += stride * vertices;
}

void RenderQueue::prepare() {
    if (empty) return;
    releaseSubBatches();
    indexBytes_ = vertexBytes_ = 0;
    MemoryPool& pool = renderQueueSubBatchPool();
    const int32_t frame = renderFrameNumber();
    SubBatch* current = nullptr;
    SubBatch** tail = &subBatches_;
    RenderRecord* last = nullptr;
    RenderQueueIterator& it = createIterator();
    RenderRecord* run = nullptr;
    while (next(it)) {
        RenderRecord* record = it.current;
        const uint32_t vertices = vertexCountOf(*record);
        const int32_t chunksBefore = current ? current->chunkCount : 0;
        bool newChunk = false;
        if (!current || it.startsBatch || !fitsChunks(*current, vertices)) {
            closeSubBatch(current);
            current = new (pool.allocate()) SubBatch{};
            *tail = current;
            tail = &current->next;
            current->first = record;
            current->stamped = record->frameStamp == frame ? 1 : 0;
            fitsChunks(*current, vertices);
            newChunk = true;
        } else {
            last->batchLink = record;
            newChunk = current->chunkCount != chunksBefore;
        }
        // Quads in a row of one chunk form a run, written in one loop.
        record->quadRun = 0;
        const bool quad = hasQuad(*record, vertices);
        if (quad && run && !newChunk && record->quadIndex == run->quadIndex + run->quadRun) {
            ++run->quadRun;
        } else {
            if (run) run->quadRunNext = record;
            run = quad ? record : nullptr;
            if (run) {
                run->quadRun = 1;
                run->quadRunNext = nullptr;
            }
        }
        record->batchLink = nullptr;
        ++current->count;
        // Counted while the record is at hand: no second walk at the close.
        current->triangles += record->batchTriangles();
        current->material = &record->material;
        last = record;
    }
    closeSubBatch(current);
}

bool RenderQueue::hasQuad(const RenderRecord& record, uint32_t vertices) const {
    return record.quadFill == fill_ && record.quadIndex >= 0 && vertices == 4 && record.batchTriangles() == 2;
}

void RenderQueue::prepareSingles() {
    for (SubBatch* subBatch = subBatches_; subBatch; subBatch = subBatch->next) {
        if (!subBatch->shared && subBatch->count == 1) subBatch->first->prepareLoneDraw();
    }
}

// --- Fill ---------------------------------------------------------------------------------

void RenderQueue::fillBatchBuffers(GeometryFill& fill) {
    if (empty || indexBytes_ == 0 || vertexBytes_ == 0) return;
    for (SubBatch* subBatch = subBatches_; subBatch; subBatch = subBatch->next) {
        if (subBatch->shared) fillSubBatch(*subBatch, fill);
    }
}

void RenderQueue::fillSubBatch(SubBatch& subBatch, GeometryFill& fill) {
    subBatch.indexBuffer = fill.indexBuffer;
    subBatch.vertexBuffer = fill.vertexBuffer;
    subBatch.indexOffset = fill.indexOffset;
    subBatch.vertexOffset = fill.vertexOffset;
    KdShader* program = subBatch.program;
    if (!program || !fill.vertexCursor || !fill.indexCursor) return;

    BatchContext context;
    context.program = program;
    context.streamCount = std::min<int>(program->attributeCount, BatchContext::kMaxStreams);
    for (int i = 0; i < context.streamCount; ++i) {
        const int slot = program->activeAttributes[size_t(i)].slot;
        const AttributeFormat* format = attributeFormat(slot);
        context.streams[i].id = format ? format->sourceIndex : 0;
        context.streams[i].bytesPerVertex = uint8_t(attributeByteSize(slot));
    }
    batchContext_ = &context;
    const uint8_t* indexLimit = fill.indexCursor;
    const bool quads = !quads_.empty() && spriteQuadStreams(context.streams, context.streamCount);
    RenderRecord* record = subBatch.first;
    BatchLookAhead ahead(record);
    int32_t left = subBatch.count;
    for (int c = 0; c < subBatch.chunkCount; ++c) {
        SubBatchChunk& chunk = subBatch.chunks[c];
        chunk.triangleCount = chunk.writtenTriangles = chunk.writtenVertices = 0;
        // The chunk's vertices attribute by attribute: each attribute's
        // bytes times the chunk's counted vertices.
        uint32_t regionBytes = 0;
        for (int i = 0; i < context.streamCount; ++i) {
            context.streams[i].cursor = fill.vertexCursor + regionBytes;
            regionBytes += context.streams[i].bytesPerVertex * chunk.vertexCount;
        }
        context.batch.indexCursor = fill.indexCursor;
        uint32_t taken = 0;
        while (record && left > 0) {
            // A run this queue's prepare made (a record may be walked by a
            // nested queue's prepare too).
            const int32_t run = quads && record->quadFill == fill_ ? record->quadRun : 0;
            if (run > 0 && run <= left && size_t(record->quadIndex) + size_t(run) <= quads_.size() &&
                taken + 4 * uint32_t(run) <= chunk.vertexCount) {
                // The run's quads in one loop; its other records are not read.
                const uint32_t n = uint32_t(run);
                context.batch.vertexBase = chunk.writtenVertices;
                appendSpriteQuads(quads_.data() + record->quadIndex, n, context.streams, context.streamCount,
                                  context.batch);
                taken += 4 * n;
                chunk.triangleCount += 2 * n;
                chunk.writtenTriangles += 2 * n;
                chunk.writtenVertices += 4 * n;
                indexLimit += 12 * n;
                quadsWritten_ += n;
                left -= run;
                record = record->quadRunNext;
                if (record) ahead = BatchLookAhead(record);
                continue;
            }
            const uint32_t vertices = vertexCountOf(*record);
            if (taken > 0 && (startsNewChunk(taken, vertices) || taken + vertices > chunk.vertexCount)) break;
            taken += vertices;
            chunk.triangleCount += record->batchTriangles();
            indexLimit += 6 * record->batchTriangles();
            context.batch.vertexBase = chunk.writtenVertices;
            BatchWriteResult written;
            if (record->owner) written = record->owner->writeBatch(program, *this, *record, subBatch.count == 1);
            // A writer that writes more than its record counts has written
            // past the memory mapped for the frame.
            const uint8_t* expectedIndexCursor =
                fill.indexCursor + 6 * (chunk.writtenTriangles + written.triangles);
            if (written.vertices > vertices || written.triangles > record->batchTriangles() ||
                context.batch.indexCursor != expectedIndexCursor) {
                KELD_LOG_ERROR("queue %s: a batch writer wrote more than its record counts", name_.c_str());
                fatalAssert(false);
            }
            chunk.writtenTriangles += written.triangles;
            chunk.writtenVertices += written.vertices;
            record = record->batchLink;
            ahead.step();
            --left;
        }
        fill.indexCursor += 6 * chunk.writtenTriangles;
        fill.indexOffset += 6 * chunk.writtenTriangles;
        fill.vertexCursor += regionBytes;
        fill.vertexOffset += regionBytes;
    }
    // Counted index bytes of triangles not written stay unused.
    fill.indexOffset += uint32_t(indexLimit - fill.indexCursor);
    fill.indexCursor = const_cast<uint8_t*>(indexLimit);
    batchContext_ = nullptr;
}

// --- Render ----------------------------------------------------------------------------------

void RenderQueue::render(bool release, bool clearDepthFirst) {
    if (empty) return;
    FrameState* g = frameState();
    if (g) g->beginQueue(this, camera);
    MemoryPool& pool = renderQueueSubBatchPool();
    bool clearPending = clearDepthFirst;
    for (SubBatch* subBatch = subBatches_; subBatch;) {
        SubBatch* next = subBatch->next;
        if (drawsSubBatch(*subBatch)) {
            const bool clear = clearPending && (subBatch->material->renderState & kStateDepthTest);
            if (clear) clearPending = false;
            renderSubBatch(*subBatch, clear);
        }
        if (release) pool.release(subBatch);
        subBatch = next;
    }
    if (release) subBatches_ = nullptr;
    if (g) g->endQueue();
}

void RenderQueue::renderSubBatch(SubBatch& subBatch, bool clearDepthFirst) {
    if (isQuitRequested()) return;
    if (KdFramebuffer* framebuffer = KdFramebuffer::current()) {
        if (subBatch.stamped) framebuffer->depthClearPending = 1;
        if (clearDepthFirst ||
            (framebuffer->depthClearPending && (subBatch.material->renderState & kStateDepthTest))) {
            framebuffer->clearDepthAndStencil();
        }
    }
    if (!subBatch.shared) {
        subBatch.first->draw();
        return;
    }
    drawSharedSubBatch(subBatch);
}

void RenderQueue::drawSharedSubBatch(SubBatch& subBatch) {
    KdGraphicsDriver* driver = graphicsDriver();
    KdRenderableObject* renderable = driver ? driver->getSharedRenderable() : nullptr;
    KdShader* program = subBatch.program;
    if (!renderable || !program || !subBatch.vertexBuffer) return;
    RenderStateRecord state;
    KdShaderPipeline* pipeline = nullptr;
    if (!subBatch.material->buildRenderState(nullptr, true, state, pipeline, program)) return;
    renderable->applyState(state, pipeline);
    subBatch.material->applyDrawUniforms(nullptr, program, nullptr, nullptr);

    const RenderRecord& first = *subBatch.first;
    const bool ownIndices = subBatch.count == 1 && first.owner && first.owner->drawsThroughBatch(first) &&
                            first.owner->batchUsesOwnIndices(first);
    uint32_t chunkStart = subBatch.vertexOffset;
    uint64_t indexOffset = subBatch.indexOffset;
    const int attributes = std::min<int>(pipeline->attributeCount, program->attributeCount);
    for (int c = 0; c < subBatch.chunkCount; ++c) {
        const SubBatchChunk& chunk = subBatch.chunks[c];
        uint32_t offset = chunkStart;
        for (int i = 0; i < attributes; ++i) {
            renderable->bindVertexBuffer(i, pipeline->attributes[size_t(i)], subBatch.vertexBuffer, offset);
            offset += attributeByteSize(program->activeAttributes[size_t(i)].slot) * chunk.vertexCount;
        }
        if (ownIndices) {
            // Its own range, from its own first index.
            if (const DrawRange* range = first.drawRange.get()) {
                renderable->drawIndexed(kPrimitiveTriangles, range->indexFormat, range->count, range->indexBuffer,
                                        range->firstIndex, 1);
            }
        } else if (chunk.writtenTriangles > 0) {
            renderable->drawIndexed(kPrimitiveTriangles, kIndexFormat16, 3 * chunk.writtenTriangles,
                                    subBatch.indexBuffer, indexOffset, 1);
            indexOffset += 6 * chunk.writtenTriangles;
        }
        chunkStart = offset;
    }
}

}  // namespace keld
