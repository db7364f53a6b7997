#pragma once
// An ordered queue whose drawables are clipped by stencil masks: the masks
// are drawn first, each into a bit of its own, then depth is cleared and the
// drawables whose mask got a bit are drawn through it. A framebuffer holds
// seven mask bits before it would clear them, so the eighth and later masks
// of a frame are not drawn and their drawables are skipped.

#include "engine/graphics/queues/RenderQueueOrderedBatch.h"

namespace keld {

class ReferenceObject;

class RenderQueueMaskedTopObjects : public RenderQueueOrderedBatch {
public:
    RenderQueueMaskedTopObjects(const char* name, uint32_t requiredMask);

    void render(bool release, bool clearDepthFirst) override;
    // Only the drawables whose mask got a bit.
    bool drawsSubBatch(const SubBatch& subBatch) const override;

    // Masks are written only where the depth test passes: they open with the
    // framebuffer's mask flag, which the masks' direct draws read.
    uint8_t depthTestedMasks = 0;

private:
    // The mask object of a drawable's mask id, or null.
    static ReferenceObject* maskOf(const MaterialState& material);
    void drawMasks();
};

}  // namespace keld
