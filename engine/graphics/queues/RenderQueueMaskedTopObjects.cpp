#include "engine/graphics/queues/RenderQueueMaskedTopObjects.h"

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"
#include "engine/graphics/frame/FrameState.h"

namespace keld {

RenderQueueMaskedTopObjects::RenderQueueMaskedTopObjects(const char* name, uint32_t required)
    : RenderQueueOrderedBatch(name, required) {}

ReferenceObject* RenderQueueMaskedTopObjects::maskOf(const MaterialState& material) {
    DisplayObjectWalker* walker = displayObjectWalker();
    return material.stencilMaskId && walker ? walker->findById(material.stencilMaskId) : nullptr;
}

void RenderQueueMaskedTopObjects::drawMasks() {
    KdFramebuffer* framebuffer = KdFramebuffer::current();
    if (!framebuffer) return;
    framebuffer->clearStencilMasks();
    RenderQueueIterator& it = createIterator();
    while (next(it)) {
        const MaterialState& material = it.current->material;
        ReferenceObject* object = maskOf(material);
        if (!object || framebuffer->findMaskBit(object) >= 0) continue;
        auto* mask = dynamic_cast<RenderRecordOwner*>(object);
        ClipRect rect;
        // A plain rectangle clips through the scissor.
        if (mask && !material.stencilInverted && !material.stencilDepthSorted && mask->clipRectangle(rect)) continue;
        // No bit left: beginning another mask would clear the ones drawn.
        if (framebuffer->getIndex() + framebuffer->openMasks + 1 >= KdFramebuffer::kMaskBits) break;
        framebuffer->beginMask(object, depthTestedMasks != 0);
        if (mask) mask->drawAsMask(key());
        framebuffer->endMask();
    }
    framebuffer->clearDepth();
}

void RenderQueueMaskedTopObjects::render(bool release, bool clearDepthFirst) {
    if (empty) return;
    // The masks are drawn with this queue current, then the drawables.
    if (FrameState* g = frameState()) g->beginQueue(this, camera);
    drawMasks();
    RenderQueueOrderedBatch::render(release, clearDepthFirst);
}

bool RenderQueueMaskedTopObjects::drawsSubBatch(const SubBatch& subBatch) const {
    const KdFramebuffer* framebuffer = KdFramebuffer::current();
    ReferenceObject* object = maskOf(*subBatch.material);
    return framebuffer && object && framebuffer->findMaskBit(object) >= 0;
}

}  // namespace keld
