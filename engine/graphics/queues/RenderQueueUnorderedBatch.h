#pragma once
// A queue that groups its drawables by material: each drawable joins the
// first group (bucket) whose first drawable is batch-compatible with it, so
// that a group draws as few sub-batches as its drawables allow. Groups are
// drawn in creation order, then the drawables that are never batched. At
// most 1024 groups a frame; further groups are dropped (counted, warned
// once).

#include "engine/graphics/queues/RenderQueue.h"

namespace keld {

class RenderQueueUnorderedBatch : public RenderQueue {
public:
    static constexpr int kMaxBuckets = 1024;

    RenderQueueUnorderedBatch(const char* name, uint32_t requiredMask);

    void add(RenderRecord& record) override;
    // add for a record whose program is prepared as its material stands
    // (MaterialState::programStillPrepared, with the revision and flag word
    // its owner saw when it last added it): the same groups, without the
    // preparation.
    void addPrepared(RenderRecord& record);
    void clear() override;
    void resetIterator(RenderQueueIterator& it) override;
    bool advanceIterator(RenderQueueIterator& it) override;

    int bucketCount() const { return bucketCount_; }

private:
    // Buckets are found by the hash of their first drawable's batch fields
    // (open addressing over twice the bucket limit, so a free slot is always
    // found); equal hashes are confirmed field by field.
    static constexpr int kTableSize = 2 * kMaxBuckets;

    // Into its group, or the never-batched list.
    void link(RenderRecord& record);

    RenderRecord* buckets_[kMaxBuckets] = {};
    uint64_t bucketHashes_[kMaxBuckets] = {};
    int16_t bucketSlots_[kMaxBuckets] = {};
    int16_t table_[kTableSize];
    int bucketCount_ = 0;
    RenderRecord* neverBatched_ = nullptr;
};

}  // namespace keld
