#include "engine/graphics/geometry/GeometryBufferRing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/os/Log.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/geometry/Geometry.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/graphics/shader/keys/ShaderInterfaceNames.h"

namespace keld {

namespace {

// The usage a slot's buffer is made with, and the usage of its maps.
constexpr uint32_t kSlotBufferUsage = 5;
constexpr uint32_t kSlotMapUsage = 1;
// Frame changes below this reuse the uploaded data.
constexpr float kFrameTolerance = 0.001f;

const PipelineAttribute* pipelineEntry(KdShaderPipeline* pipeline, int attribute) {
    if (!pipeline || attribute < 0 || size_t(attribute) >= pipeline->attributes.size()) return nullptr;
    return &pipeline->attributes[size_t(attribute)];
}

}  // namespace

uint8_t attributeMarker(int attributeSlot) { return attributeSlot == kAttribPosition ? kCurrentFrameMarker : 0; }

// --- Slots -------------------------------------------------------------------

GeometryBufferSlot::~GeometryBufferSlot() {
    FrameState* g = frameState();
    if (g) {
        g->releaseRenderable(renderable);
        g->releaseVertexBuffer(vertexBuffer);
    } else {
        delete renderable;
        delete vertexBuffer;
    }
}

bool GeometryBufferSlot::ensureVertexBuffer() {
    if (vertexBuffer) return false;
    GraphicsFactory* factory = graphicsFactory();
    vertexBuffer = factory ? factory->createBuffer(kSlotBufferUsage) : nullptr;
    return vertexBuffer != nullptr;
}

KdRenderableObject* GeometryBufferSlot::ensureRenderable() {
    if (!renderable) {
        GraphicsFactory* factory = graphicsFactory();
        renderable = factory ? factory->createRenderable() : nullptr;
    }
    return renderable;
}

// --- Ring ----------------------------------------------------------------------

GeometryBufferRing::GeometryBufferRing(int count) {
    resize(count);
    requestedCount = allocatedCount;
}

GeometryBufferRing::~GeometryBufferRing() { releaseSlots(); }

void GeometryBufferRing::releaseSlot(int index) {
    delete slots[index];
    slots[index] = nullptr;
}

void GeometryBufferRing::resize(int n) {
    n = std::clamp(n, 1, kMaxSlots);
    for (int i = n; i < kMaxSlots; ++i) releaseSlot(i);
    if (current >= n) current = n - 1;
    requestedCount = allocatedCount = uint8_t(n);
}

GeometryBufferSlot* GeometryBufferRing::currentSlot() {
    if (allocatedCount == 0) resize(requestedCount);
    if (!slots[current]) slots[current] = new GeometryBufferSlot();
    return slots[current];
}

GeometryBufferSlot* GeometryBufferRing::advance() {
    if (allocatedCount == 0) resize(requestedCount);
    current = (current + 1) % allocatedCount;
    return currentSlot();
}

void GeometryBufferRing::releaseSlots() {
    for (int i = 0; i < kMaxSlots; ++i) releaseSlot(i);
    allocatedCount = 0;
    current = 0;
}

void GeometryBufferRing::invalidateLayout() {
    seenProgram.reset();
    seenGeometry.reset();
}

void GeometryBufferRing::reportMissing(const KdShader& program, int slot, uint8_t semantic) {
    const uint64_t bit = uint64_t(1) << std::min<int>(semantic, 63);
    if (reportedMissing_ & bit) return;
    reportedMissing_ |= bit;
    const AttributeFormat* format = attributeFormat(slot);
    KELD_LOG_ERROR("program %s reads attribute %s (semantic %d) that the geometry lacks; not drawn",
                   program.name.c_str(), format ? format->name : "?", int(semantic));
}

bool GeometryBufferRing::prepareLayout(KdShader* program, Geometry* geometry) {
    if (program && geometry && seenProgram.get() == program && seenGeometry.get() == geometry &&
        uint32_t(geometry->changeCount) == seenGeometryChange) {
        if (!hasDynamic) return false;
        const GeometryBufferSlot* slot = slots[current];
        if (!slot) return true;
        if (std::fabs(slot->frame - frameValue()) >= kFrameTolerance) return true;
        if (slot->uploadedCount != dynamicCount) return true;
        const GeometryBinding* dynamic = dynamicBindings();
        for (int i = 0; i < dynamicCount; ++i) {
            if (slot->uploadedChanges[size_t(i)] != dynamic[i].array->changeCount) return true;
        }
        return false;
    }
    seenGeometryChange = geometry ? uint32_t(geometry->changeCount) : 0;
    dynamicBytes = 0;
    staticCount = dynamicCount = 0;
    complete_ = 1;
    const int attributes = program ? std::max<int>(program->attributeCount, 0) : 0;
    if (bindingStore.size() < size_t(attributes)) bindingStore.resize(size_t(attributes));
    for (int i = 0; i < attributes; ++i) {
        const KdShader::AttributeRecord& attribute = program->activeAttributes[size_t(i)];
        const uint8_t semantic = attribute.format ? attribute.format->sourceIndex : uint8_t(attribute.sourceIndex);
        VertexAttributeArray* array = geometry ? geometry->findSemantic(semantic) : nullptr;
        if (!array) {
            // Content must not stop the game: the record draws nothing.
            reportMissing(*program, attribute.slot, semantic);
            complete_ = 0;
            continue;
        }
        const GeometryBinding binding{int16_t(i), attribute.slot, array};
        if (array->isBound() && !array->isAnimated()) {
            bindingStore[size_t(staticCount++)] = binding;
        } else {
            ++dynamicCount;
            bindingStore[bindingStore.size() - size_t(dynamicCount)] = binding;
            dynamicBytes += uint32_t(std::max(array->count, 0)) * array->alignedStride;
        }
    }
    hasDynamic = dynamicCount > 0;
    hasStatic = staticCount > 0;
    seenProgram.reset(program);
    seenGeometry.reset(geometry);
    return true;
}

void GeometryBufferRing::uploadDynamicAttributes(bool write, KdRenderableObject& renderable,
                                                 KdShaderPipeline* pipeline) {
    GeometryBufferSlot* slot = currentSlot();
    slot->ensureVertexBuffer();
    KdBuffer* buffer = slot->vertexBuffer;
    if (!buffer) return;
    uint8_t* mapped = nullptr;
    if (write) {
        mapped = static_cast<uint8_t*>(buffer->mapWithUsage(kSlotMapUsage, dynamicBytes));
        if (slot->uploadedChanges.size() < size_t(dynamicCount)) slot->uploadedChanges.resize(size_t(dynamicCount));
        slot->uploadedCount = dynamicCount;
    }
    const float frame = frameValue();
    slot->frame = frame;
    const GeometryBinding* dynamic = dynamicBindings();
    uint32_t offset = 0;
    for (int i = 0; i < dynamicCount; ++i) {
        const VertexAttributeArray& array = *dynamic[i].array;
        if (mapped) {
            slot->uploadedChanges[size_t(i)] = array.changeCount;
            array.copyFrameData(mapped + offset, frame);
        }
        if (const PipelineAttribute* entry = pipelineEntry(pipeline, dynamic[i].attribute)) {
            renderable.bindVertexBuffer(dynamic[i].attribute, *entry, buffer, offset);
        }
        offset += uint32_t(std::max(array.count, 0)) * array.alignedStride;
    }
    if (write && !mapped) {
        // The API refused the map: nothing was written, so try again next time.
        slot->uploadedCount = -1;
    }
    if (mapped) buffer->unmap();
}

void GeometryBufferRing::bindStaticAttributes(KdRenderableObject& renderable, KdShaderPipeline* pipeline) {
    const GeometryBinding* bindings = staticBindings();
    for (int i = 0; i < staticCount; ++i) {
        const VertexAttributeArray& array = *bindings[i].array;
        const PipelineAttribute* entry = pipelineEntry(pipeline, bindings[i].attribute);
        if (!entry) continue;
        uint64_t offset = array.pointerOrOffset;
        if (array.isAnimated()) {
            // Animated since the layout was built: the frame's key block.
            const VertexKeyChoice keys = array.chooseKeys(frameValue());
            // The current-frame attribute takes this key, its partner the
            // next one while blending.
            uint16_t block = keys.block;
            if (keys.blends && attributeMarker(bindings[i].slot) != kCurrentFrameMarker) block = keys.next;
            offset += uint64_t(block) * array.alignedStride * uint64_t(std::max(array.count, 0));
        }
        renderable.bindVertexBuffer(bindings[i].attribute, *entry, KdBuffer::find(array.bufferIndex),
                                    uint32_t(offset));
    }
}

}  // namespace keld

namespace keld {

void GeometryBufferRing::publishBlendValue() const {
    const GeometryBinding* bindings = staticBindings();
    for (int i = 0; i < staticCount; ++i) {
        const VertexAttributeArray& array = *bindings[i].array;
        if (!array.isAnimated() || attributeMarker(bindings[i].slot) != kCurrentFrameMarker) continue;
        if (FrameState* g = frameState()) g->uniformValues.positionInterpolation[0] = array.chooseKeys(frameValue()).weight;
        return;
    }
}

}  // namespace keld
