#include "engine/graphics/queues/RenderQueueUnorderedBatch.h"

#include "engine/graphics/material/BatchKeyInLine.h"
#include "engine/graphics/material/RenderRecord.h"

namespace keld {

RenderQueueUnorderedBatch::RenderQueueUnorderedBatch(const char* name, uint32_t required)
    : RenderQueue(name, required) {
    for (int16_t& slot : table_) slot = -1;
    takesPrepared = 1;
}

void RenderQueueUnorderedBatch::add(RenderRecord& record) {
    if (!admit(record)) return;
    MaterialState& material = record.material;
    material.prepareProgram();
    if (material.queueWord & kQueueManualShader) material.setRenderQueue(this);
    link(record);
}

void RenderQueueUnorderedBatch::addPrepared(RenderRecord& record) {
    if (admit(record)) link(record);
}

void RenderQueueUnorderedBatch::link(RenderRecord& record) {
    MaterialState& material = record.material;
    record.queueLink = nullptr;
    if (material.drawableFlags != 0) {
        record.queueLink = neverBatched_;
        neverBatched_ = &record;
        empty = 0;
        return;
    }
    const uint64_t hash = batchHashInLine(material);
    int slot = int(hash & (kTableSize - 1));
    for (; table_[slot] >= 0; slot = (slot + 1) & (kTableSize - 1)) {
        RenderRecord* first = buckets_[table_[slot]];
        if (bucketHashes_[table_[slot]] == hash && sameBatchKeyInLine(first->material, material)) {
            // Right behind the bucket's first drawable.
            record.queueLink = first->queueLink;
            first->queueLink = &record;
            empty = 0;
            return;
        }
    }
    if (bucketCount_ >= kMaxBuckets) {
        countDrop("the limit of 1024 groups");
        return;
    }
    const int bucket = bucketCount_++;
    buckets_[bucket] = &record;
    bucketHashes_[bucket] = hash;
    bucketSlots_[bucket] = int16_t(slot);
    table_[slot] = int16_t(bucket);
    empty = 0;
}

void RenderQueueUnorderedBatch::clear() {
    for (int i = 0; i < bucketCount_; ++i) table_[bucketSlots_[i]] = -1;
    bucketCount_ = 0;
    neverBatched_ = nullptr;
    resetFrame();
}

void RenderQueueUnorderedBatch::resetIterator(RenderQueueIterator& it) { it = RenderQueueIterator(); }

bool RenderQueueUnorderedBatch::advanceIterator(RenderQueueIterator& it) {
    if (!it.neverBatched) {
        if (it.next) {
            it.current = it.next;
            it.next = it.current->queueLink;
            return true;
        }
        if (it.index + 1 < bucketCount_) {
            it.current = buckets_[++it.index];
            it.next = it.current->queueLink;
            it.startsBatch = true;
            return true;
        }
        it.neverBatched = true;
        it.next = neverBatched_;
    }
    if (!it.next) return false;
    it.current = it.next;
    it.next = it.current->queueLink;
    it.startsBatch = true;
    return true;
}

}  // namespace keld
