#pragma once
// A queue drawn in the order of its drawables' sort keys, larger first (the
// blended drawables, far to near). At most 1024 drawables a frame; further
// ones are dropped (counted, warned once). The list is sorted once, before
// the first walk of a frame.

#include "engine/graphics/queues/RenderQueue.h"

namespace keld {

class RenderQueueSortedBatch : public RenderQueue {
public:
    static constexpr int kMaxDrawables = 1024;

    RenderQueueSortedBatch(const char* name, uint32_t requiredMask);

    void add(RenderRecord& record) override;
    void clear() override;
    // Sorts first when drawables were added since the last sort.
    void resetIterator(RenderQueueIterator& it) override;
    bool advanceIterator(RenderQueueIterator& it) override;

    int count() const { return count_; }

private:
    RenderRecord* list_ = nullptr;
    int count_ = 0;
    bool sorted_ = true;
};

}  // namespace keld
