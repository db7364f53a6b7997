// Drawing a display object at once, outside the render queues: its primary
// record's positions into the stencil bit a mask is being written to, and a
// mask drawn that way with its visible descendants.

#include <cstdint>

#include "engine/display/DisplayObject.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/MaterialFlags.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdFramebuffer.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/objects/ShaderKeyBits.h"
#include "engine/graphics/objects/ShaderLibrary.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace keld {

namespace {

// Stencil always passes and writes the reference 0xFF; no depth test or
// write, no culling. The first writes only where the depth test passes.
constexpr uint64_t kDirectStateDepthTested = 0x07FF00FF01008144ull;
constexpr uint64_t kDirectState = 0x07FF00FF01209144ull;
// A streamed buffer, written once for one draw.
constexpr uint32_t kDirectBufferUsage = 5;

bool isCulledNow(const DisplayObject& object, int32_t frame) {
    return uint32_t(object.cullFrame) >= uint32_t(frame) && object.culledThisFrame;
}

uint64_t directDrawStateWord() {
    const KdFramebuffer* framebuffer = KdFramebuffer::current();
    // Set while a queue that sorts its masks by depth opens the mask.
    const bool depthTested = framebuffer && framebuffer->maskFlag;
    uint64_t word = depthTested ? kDirectStateDepthTested : kDirectState;
    // The write mask takes the bit the open mask is drawn into.
    const int bit = framebuffer ? framebuffer->getIndex() : -1;
    if (bit >= 0 && bit < KdFramebuffer::kMaskBits) word |= uint64_t(1) << (kStateStencilWriteMaskShift + bit);
    return word;
}

}  // namespace

void DisplayObject::drawDirect(const ShaderStateKey& target) {
    RenderRecord* record = primaryRecord;
    if (!record || !record->geometry || !(flags & kFlagDrawable)) return;
    updateGeometry();
    IGraphics* graphics = graphicsInstance();
    KdGraphicsDriver* driver = graphicsDriver();
    GraphicsFactory* factory = graphicsFactory();
    if (!graphics || !driver || !factory) return;
    Geometry* geometry = record->geometry.get();
    const DrawRange* range = record->drawRange.get();
    VertexAttributeArray* positions =
        geometry ? geometry->findSemantic(VertexAttributeArray::kPositions) : nullptr;
    if (!positions || !positions->data || positions->count <= 0 || !range || range->count == 0) return;
    KdRenderableObject* renderable = driver->getSharedRenderable();
    if (!renderable) return;

    const uint64_t word = directDrawStateWord();
    // Only the stencil is written: colour writes are off.
    uint32_t variant = kVariantColorWritesOff;
    if (geometry->positionsAreFloat) variant |= kVariantFloatPositions;
    if (const KdFramebuffer* framebuffer = KdFramebuffer::current()) {
        variant |= uint32_t(framebuffer->formatClass()) << kVariantFormatClassShift;
    }
    // The positions are the object's own, so its transform (bound below)
    // must apply, also in a queue whose objects come in world space (the 2D
    // layer's batches): otherwise the mask lands at the layer's origin.
    ShaderStateKey key = target;
    key.word0 &= ~kKeySkipTransform;
    key.word1 |= kExtLocalToWorld;
    KdShaderPipeline* pipeline = getBuiltinShaderPipeline(key.family(), key, variant);
    if (!pipeline) return;

    float inverse[12];
    bindOwnerTransform(this, false, inverse);
    if (hasSkeletalAnimation()) {
        updateSkinning();
        bindOwnerBones(*this);
    }

    const uint32_t bytes = uint32_t(positions->count) * positions->alignedStride;
    KdBuffer* buffer = factory->createBuffer(kDirectBufferUsage);
    if (!buffer) return;
    auto* mapped = static_cast<uint8_t*>(buffer->map(bytes));
    if (mapped) {
        positions->copyFrameData(mapped, frameTime);
        buffer->unmap();
        renderable->applyState(RenderStateRecord(word), pipeline);
        const int position = pipeline->attributeIndexForSlot(kAttribPosition);
        if (position >= 0) {
            renderable->bindVertexBuffer(position, pipeline->attributes[size_t(position)], buffer, 0);
        }
        if (range->indexBuffer) {
            renderable->drawIndexed(range->primitiveMode, range->indexFormat, range->count, range->indexBuffer,
                                    range->firstIndex, range->instanceCount);
        } else {
            renderable->drawArrays(range->primitiveMode, range->count, range->instanceCount);
        }
    }
    // The GPU may still read it: freed with the frames in flight.
    graphics->releaseVertexBuffer(buffer);
}

void DisplayObject::drawAsMask(const ShaderStateKey& key) {
    drawDirect(key);
    const int32_t frame = renderFrameNumber();
    for (DisplayObject* n = this; n != visibleLast;) {
        n = n->visibleNext;
        if (!n) break;
        if (!isCulledNow(*n, frame)) n->drawDirect(key);
    }
}

}  // namespace keld
