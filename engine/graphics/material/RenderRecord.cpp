#include "engine/graphics/material/RenderRecord.h"

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/GeometryBufferRing.h"
#include "engine/graphics/material/BatchKeyInLine.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/providers/RenderLayer.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/frame/FrameState.h"

namespace keld {

RenderRecord::RenderRecord() { material.init(); }

RenderRecord::~RenderRecord() { releaseGpuObjects(); }

void RenderRecord::releaseGpuObjects() {
    if (drawState && drawState.owns()) drawState->releaseSlots();
    if (!keyframeBuffer) return;
    if (FrameState* g = frameState()) g->releaseUniformBuffer(keyframeBuffer);
    else delete keyframeBuffer;
    keyframeBuffer = nullptr;
}

void RenderRecord::reset() {
    queueLink = batchLink = nullptr;
    frameStamp = 0;
    sortDepth = 0.0f;
    owner = nullptr;
    vertexCount = 0;
    instanceIndex = -1;
    keyframeSource = nullptr;
    nestedQueue = nullptr;
    queuedIn = 0;
    quadIndex = -1;
    quadFill = 0;
    quadRun = 0;
    quadRunNext = nullptr;
    material.init();
    drawRange.reset();
    geometry.reset();
    drawState.reset();
    customFill = 0;
    customFillValue = 0;
}

DrawRange& RenderRecord::ownDrawRange() {
    if (!drawRange || !drawRange.owns()) drawRange.reset(new DrawRange(), true);
    return *drawRange.get();
}

void RenderRecord::setGeometry(int ringCount, Geometry* newGeometry, DrawRange* range, GeometryBufferRing* ring,
                               bool fill, uint8_t fillValue) {
    if (drawRange || geometry || drawState) reset();
    if (ring) drawState.reset(ring, false);
    else drawState.reset(new GeometryBufferRing(ringCount), true);
    if (newGeometry) {
        geometry.reset(newGeometry, false);
        material.setCullBackFaces(newGeometry->cullBackFaces != 0);
    } else if (fill) {
        customFill = 1;
        customFillValue = fillValue;
    } else {
        geometry.reset(new Geometry(), true);
    }
    if (range) drawRange.reset(range, false);
    else drawRange.reset(new DrawRange(), true);
}

RenderQueue* RenderRecord::submit(int32_t drawOrder, RenderLayer* layer) {
    RenderQueue* queue = material.queue();
    if (!queue) return nullptr;
    // Visited again this frame: a carrier of a nested queue must stay where
    // it is (the nested queue refuses the others itself).
    if (queue->holds(*this)) return nullptr;
    if (drawOrder >= 0 && queue->orderedContainer && layer) {
        bool created = false;
        if (RenderQueue* nested = layer->getNestedQueue(drawOrder, created)) {
            if (!created) {
                nested->add(*this);
                return nested;
            }
            // The first record of the order carries the new queue into the
            // ordered one (linked before the add, which notes carriers); the
            // rest of the order gathers there.
            nestedQueue = nested;
            queue->add(*this);
            return nullptr;
        }
    }
    queue->add(*this);
    return queue;
}

bool RenderRecord::breaksBatch(const RenderRecord* previous) const {
    if (!previous) return false;
    if (material.drawableFlags || previous->material.drawableFlags) return true;
    // Batches copy positions as floats; packed positions draw on their own.
    const Geometry* mine = geometry.get();
    const Geometry* theirs = previous->geometry.get();
    if ((mine && !mine->positionsAreFloat) || (theirs && !theirs->positionsAreFloat)) return true;
    if (previous->vertexCount > previous->material.batchVertexLimit || vertexCount > material.batchVertexLimit)
        return true;
    if (frameStamp == renderFrameNumber() && (material.renderState & kStateDepthTest)) return true;
    return !sameBatchKeyInLine(material, previous->material);
}

void RenderRecord::updateCustomBuffers() {
    material.prepareProgram();
    if (!customFill || !owner) return;
    KdShader* program = material.passProgram.get() ? material.passProgram.get() : material.resolvedProgram.get();
    if (!owner->loneGeometryReady(*this, program)) return;
    if (drawState) drawState->advance();
    if (!material.isClippedAway()) owner->fillLoneGeometry(*this);
}

void RenderRecord::prepareLoneDraw() {
    if (!owner) return;
    if (customFill) updateCustomBuffers();
    owner->prepareLoneDraw(*this);
}

void RenderRecord::draw() {
    material.prepareProgram();
    GeometryBufferRing* ring = drawState.get();
    const bool ownBuffers = ring && !customFill;
    bool upload = false;
    KdRenderableObject* renderable = nullptr;
    if (ring) {
        if (ownBuffers) {
            KdShader* program = owner ? material.passProgram.get() : material.resolvedProgram.get();
            upload = ring->prepareLayout(program, geometry.get());
            // A program attribute without an array: nothing to draw.
            if (!ring->layoutComplete()) return;
            if (upload) ring->advance();
        }
        renderable = ring->currentSlot()->ensureRenderable();
    } else {
        renderable = owner ? owner->loneRenderable(*this) : nullptr;
        if (!renderable) {
            KdGraphicsDriver* driver = graphicsDriver();
            renderable = driver ? driver->getSharedRenderable() : nullptr;
        }
    }
    if (!renderable) return;
    RenderStateRecord state;
    KdShaderPipeline* pipeline = nullptr;
    bool floatPositions = true;
    if (ownBuffers) floatPositions = !geometry || geometry->positionsAreFloat;
    else if (owner) floatPositions = owner->positionsAreFloat(*this);
    if (!material.buildRenderState(owner, floatPositions, state, pipeline)) {
        // Written data may not match what the next program reads.
        if (upload) ring->invalidateLayout();
        return;
    }
    if (ownBuffers && ring->hasStatic) ring->publishBlendValue();
    renderable->applyState(state, pipeline);
    material.applyDrawUniforms(owner, material.resolvedProgram.get(), material.passProgram.get(), this);
    if (ownBuffers) {
        if (ring->hasDynamic) ring->uploadDynamicAttributes(upload, *renderable, pipeline);
        if (ring->hasStatic) ring->bindStaticAttributes(*renderable, pipeline);
    } else if (owner && !owner->bindLoneGeometry(*this, *renderable, pipeline)) {
        return;
    }
    const DrawRange* range = drawRange.get();
    if (!range || range->count == 0) return;
    const int mode = (material.drawBits & kDrawLineMode) ? kPrimitiveLines : range->primitiveMode;
    if (range->indexBuffer) {
        renderable->drawIndexed(mode, range->indexFormat, range->count, range->indexBuffer, range->firstIndex,
                                range->instanceCount);
    } else {
        renderable->drawArrays(mode, range->count, range->instanceCount);
    }
}

}  // namespace keld
