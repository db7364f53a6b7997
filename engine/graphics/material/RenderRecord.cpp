#include "engine/graphics/material/RenderRecord.h"

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecordOwner.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/objects/RenderStateRecord.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

RenderRecord::RenderRecord() { material.init(); }

RenderRecord::~RenderRecord() { releaseGpuObjects(); }

void RenderRecord::releaseGpuObjects() {
    if (!keyframeBuffer) return;
    if (IGraphics* g = graphicsInstance()) g->releaseUniformBuffer(keyframeBuffer);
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
    material.init();
    drawRange.reset();
}

DrawRange& RenderRecord::ownDrawRange() {
    if (!drawRange || !drawRange.owns()) drawRange.reset(new DrawRange(), true);
    return *drawRange.get();
}

bool RenderRecord::breaksBatch(const RenderRecord* previous) const {
    if (!previous) return false;
    if (material.drawableFlags || previous->material.drawableFlags) return true;
    if (previous->vertexCount > previous->material.batchVertexLimit || vertexCount > material.batchVertexLimit)
        return true;
    if (frameStamp == renderFrameNumber() && (material.renderState & kStateDepthTest)) return true;
    return !material.batchCompatible(previous->material);
}

void RenderRecord::prepareLoneDraw() {
    if (owner) owner->prepareLoneDraw(*this);
}

void RenderRecord::draw() {
    material.prepareProgram();
    KdRenderableObject* renderable = owner ? owner->loneRenderable(*this) : nullptr;
    if (!renderable) {
        KdGraphicsDriver* driver = graphicsDriver();
        renderable = driver ? driver->getSharedRenderable() : nullptr;
    }
    if (!renderable) return;
    RenderStateRecord state;
    KdShaderPipeline* pipeline = nullptr;
    const bool floatPositions = owner ? owner->positionsAreFloat(*this) : true;
    if (!material.buildRenderState(owner, floatPositions, state, pipeline)) return;
    renderable->applyState(state, pipeline);
    material.applyDrawUniforms(owner, material.resolvedProgram.get(), material.passProgram.get(), this);
    if (owner && !owner->bindLoneGeometry(*this, *renderable, pipeline)) return;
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
