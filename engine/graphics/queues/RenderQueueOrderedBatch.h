#pragma once
// A queue that draws its drawables in the order they were added. A drawable
// that carries a layer's nested queue is followed by that queue's drawables
// (the records of one draw order gathered in one batched queue). A depth
// clear requested before an add stamps the added drawable, and the drawing
// clears depth there.

#include "engine/graphics/queues/RenderQueue.h"

namespace keld {

class RenderQueueOrderedBatch : public RenderQueue {
public:
    RenderQueueOrderedBatch(const char* name, uint32_t requiredMask);

    void add(RenderRecord& record) override;
    void requestDepthClear() override { depthClearRequested_ = true; }
    // Also clears each carried nested queue and drops the records' links.
    void clear() override;
    void resetIterator(RenderQueueIterator& it) override;
    bool advanceIterator(RenderQueueIterator& it) override;

    // The layer's 2D content changed since the last frame.
    void markChanged() { changed_ = true; }
    bool isChanged() const { return changed_; }
    RenderRecord* firstRecord() const { return first_; }

private:
    RenderRecord* first_ = nullptr;
    RenderRecord* last_ = nullptr;
    bool depthClearRequested_ = false;
    bool changed_ = false;
    // A record added this frame carries a nested queue: only then must the
    // clear walk the records.
    bool carriesNested_ = false;
};

}  // namespace keld
