#include "engine/graphics/queues/RenderQueueOrderedBatch.h"

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"

namespace keld {

RenderQueueOrderedBatch::RenderQueueOrderedBatch(const char* name, uint32_t required) : RenderQueue(name, required) {
    orderedContainer = 1;
}

void RenderQueueOrderedBatch::add(RenderRecord& record) {
    if (!admit(record)) return;
    record.material.prepareProgram();
    record.queueLink = nullptr;
    if (record.nestedQueue) carriesNested_ = true;
    if (depthClearRequested_) {
        record.frameStamp = renderFrameNumber();
        depthClearRequested_ = false;
    }
    if (last_) last_->queueLink = &record;
    else first_ = &record;
    last_ = &record;
    empty = 0;
}

void RenderQueueOrderedBatch::clear() {
    if (carriesNested_) {
        for (RenderRecord* record = first_; record; record = record->queueLink) {
            if (record->nestedQueue) {
                record->nestedQueue->clear();
                record->nestedQueue = nullptr;
            }
        }
        carriesNested_ = false;
    }
    first_ = last_ = nullptr;
    changed_ = false;
    resetFrame();
}

void RenderQueueOrderedBatch::resetIterator(RenderQueueIterator& it) { it = RenderQueueIterator(); }

bool RenderQueueOrderedBatch::advanceIterator(RenderQueueIterator& it) {
    if (it.nestedQueue) {
        RenderQueueIterator& inner = it.nestedQueue->currentIterator();
        inner.startsBatch = false;
        if (it.nestedQueue->advanceIterator(inner)) {
            it.current = inner.current;
            it.startsBatch = inner.startsBatch;
            return true;
        }
        it.nestedQueue = nullptr;
    }
    RenderRecord* record = it.index < 0 ? first_ : it.next;
    it.index = 0;
    if (!record) return false;
    it.current = record;
    it.next = record->queueLink;
    // The entry is drawn, then the drawables of the queue it carries.
    if (record->nestedQueue && !record->nestedQueue->isEmpty()) {
        it.nestedQueue = record->nestedQueue;
        it.resumeAfter = record;
        it.nestedQueue->createIterator();
    }
    return true;
}

}  // namespace keld
