// A display object's render records: making them, giving back their GPU side,
// the depth a blended record is sorted by, and the render walk's revisits.

#include <cmath>

#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/queues/RenderQueue.h"
#include "engine/graphics/queues/VertexAppend.h"
#include "engine/graphics/renderer/IGraphics.h"

namespace keld {

namespace {

void releaseUniformBlock(KdUniformBuffer*& buffer) {
    if (!buffer) return;
    if (IGraphics* graphics = graphicsInstance()) {
        graphics->releaseUniformBuffer(buffer);
    } else {
        delete buffer;
    }
    buffer = nullptr;
}

}  // namespace

RenderRecord* DisplayObject::addRenderRecord() {
    auto* record = new RenderRecord();
    record->owner = this;
    renderRecords.push_back(record);
    if (!primaryRecord) primaryRecord = record;
    return record;
}

void DisplayObject::onLayerChanged() {
    const uint32_t slot = layer ? uint32_t(layer->layerIndex()) : 0u;
    for (RenderRecord* record : renderRecords) record->material.setLayerSlot(slot);
}

void DisplayObject::destroyRenderRecords() {
    for (RenderRecord* record : renderRecords) record->releaseGpuObjects();
    releaseUniformBlock(matrixBuffer);
    releaseUniformBlock(skinningBuffer);
}

void DisplayObject::releaseRenderSide() {
    leaveAllMasks();
    for (int channel = 0; channel < 4; ++channel) releaseChannelTexture(channel);
    castsShadows = receivesShadows = 0;
    updateGraphicsOptionsListener();
    if (onTop) onTopCount -= 1;
    onTop = 0;
    destroyRenderRecords();
    for (RenderRecord* record : renderRecords) delete record;
    renderRecords.clear();
    primaryRecord = nullptr;
}

void DisplayObject::setDepthSortPoint(float x, float y, float z, float w) {
    const int32_t frame = renderFrameNumber();
    if (sortDepthFixed != 0.0f) {
        sortDepth = sortDepthFixed;
    } else if (sortStep != 0.0f) {
        const float base = (parent && parent->sortDepthFrame == frame) ? parent->sortDepth : 0.0f;
        sortDepth = base + sortStep;
    } else {
        const float* m = worldMatrix();
        float p[3];
        for (int r = 0; r < 3; ++r) p[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r] * w;
        LayerCameraView view;
        if (layer && layer->cameraView(view)) {
            const float dx = p[0] - view.position[0];
            const float dy = p[1] - view.position[1];
            const float dz = p[2] - view.position[2];
            sortDepth = std::sqrt(dx * dx + dy * dy + dz * dz);
        } else {
            sortDepth = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        }
    }
    sortDepthFrame = frame;
}

BatchWriteResult DisplayObject::appendToBatch(KdShader* program, RenderQueue& queue, RenderRecord& record) {
    (void)program;
    BatchContext* context = queue.batchContext();
    if (!context) return {};
    const float* m = worldMatrix();
    bool flipped = false;
    if (record.material.has(kMatCullSideGiven)) {
        // A mirroring matrix turns the winding round; an explicit culling
        // side would then cull the wrong faces.
        const double a = m[0], b = m[4], c = m[8];
        const double d = m[1], e = m[5], f = m[9];
        const double g = m[2], h = m[6], i = m[10];
        const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
        flipped = det <= 0.0;
    }
    const uint32_t triangles = record.batchTriangles();
    const DrawRange* range = record.drawRange.get();
    const KdIndexBuffer* buffer = range ? range->indexBuffer : nullptr;
    if (buffer && buffer->data()) {
        const auto* indices =
            reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(buffer->data()) + range->firstIndex);
        appendIndices(context->batch, indices, triangles, flipped);
    } else {
        writeBatchIndices(record, context->batch, flipped);
    }
    uint32_t vertices = 0;
    if (Geometry* geometry = record.geometry.get()) {
        VertexAppendContext append;
        append.worldMatrix = m;
        append.materialColor = record.material.color;
        append.animationTime = hasSkeletalAnimation() ? -1.0f : animationTime();
        vertices = appendVertices(*geometry, context->streams, context->streamCount, append);
    }
    return {triangles, vertices};
}

bool DisplayObject::visitWithRevisits(DisplayObject* object) {
    bool enter = object->renderVisit();
    // The request is taken back before the next visit, so one request gives
    // one more visit, not an endless walk.
    while (enter && object->isRevisitRequested()) {
        object->revisitRequested = 0;
        enter = object->renderVisit();
    }
    return enter;
}

}  // namespace keld
