#pragma once
// Occlusion-tested silhouettes: drawables are grouped by their owners' group
// object; each group is drawn into a stencil bit of its own (the queue's
// depth test decides only where it is hidden), and a colour pass then paints
// each group's silhouette with the group's colour.

#include <vector>

#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/queues/RenderQueue.h"

namespace keld {

class RenderQueueObscuredObjects : public RenderQueue {
public:
    // The colour pass's render state: stencil test on, function equal,
    // reference 0xFF, compare mask the group's bit (placed at draw time).
    static constexpr uint64_t kSilhouetteState = 0x0200FFFF00000144ull;

    RenderQueueObscuredObjects(const char* name, uint32_t requiredMask);

    void add(RenderRecord& record) override;
    void clear() override;
    void resetIterator(RenderQueueIterator& it) override;
    bool advanceIterator(RenderQueueIterator& it) override;
    // Draws each group into its stencil bit, then the colour passes.
    void render(bool release, bool clearDepthFirst) override;
    // The colour passes over the bits drawn since the last finish.
    void finish();

    int groupCount() const { return int(groups_.size()); }

private:
    struct Group {
        const void* object;
        RenderRecord* records;  // reverse order of addition
        int32_t color;
    };

    int groupOf(const RenderRecord& record) const;

    std::vector<Group> groups_;  // keeps its capacity from frame to frame
    int32_t firstBit_ = -1;
    int32_t bitColors_[KdFramebuffer::kMaskBits] = {};
};

}  // namespace keld
