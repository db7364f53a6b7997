// Pipelines, renderables and uniform linkers: the parts their bases own.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/frame/FrameState.h"
#include "engine/graphics/objects/AttributeFormats.h"
#include "engine/graphics/objects/KdGraphicsDriver.h"
#include "engine/graphics/objects/KdRenderableObject.h"
#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/objects/KdShaderPipeline.h"
#include "engine/graphics/objects/KdShaderUniformLinker.h"
#include "engine/graphics/objects/KdUniformBuffer.h"

namespace keld {

// --- KdShaderPipeline ----------------------------------------------------

void KdShaderPipeline::buildAttributeTable(KdShader* program) {
    shader = program;
    const int count = program ? program->attributeCount : 0;
    attributeCount = int16_t(count);
    attributes.assign(size_t(count), PipelineAttribute());
    alignedSizes.assign(size_t(count), 0);
    integerFlags.assign(size_t(count), 0);
    const KdGraphicsDriver* driver = graphicsDriver();
    const bool integerFormats = driver && driver->flags[0] && driver->hasIntegerAttributes &&
                                ((variant >> kVariantFormatClassShift) & 0xF) == 0;
    for (int i = 0; i < count; ++i) {
        const KdShader::AttributeRecord& record = program->activeAttributes[size_t(i)];
        const PipelineFormat format = pipelineFormatForSource(record.sourceIndex, variant);
        const uint32_t aligned = (componentSize(format.componentType) * format.components + 3u) & ~3u;
        const bool integer = record.integer != 0;
        PipelineAttribute& a = attributes[size_t(i)];
        a.componentType = format.componentType;
        a.components = format.components;
        a.byteOffset = 0;
        a.bufferIndex = uint8_t(record.location + 20);
        a.normalized = format.normalized ? 1 : 0;
        a.integer = integer ? 1 : 0;
        // Bit 6 of the word is the back ends' per-instance bit: an integer
        // attribute (bone indices) marked there would be read once per
        // instance, so integer-ness travels in `integer` and the format bit.
        a.descriptor = uint32_t(format.componentType) | 0x20u | (format.normalized ? 0x10u : 0u) |
                       uint32_t(format.components) << 16 | aligned << 24 |
                       (integer && integerFormats ? 0x800000u : 0x200000u);
        alignedSizes[size_t(i)] = uint8_t(aligned);
        integerFlags[size_t(i)] = a.integer;
    }
}

const PipelineAttribute* KdShaderPipeline::attributeForSlot(int slot) const {
    const int index = attributeIndexForSlot(slot);
    return index >= 0 ? &attributes[size_t(index)] : nullptr;
}

int KdShaderPipeline::attributeIndexForSlot(int slot) const {
    if (!shader || slot < 0 || slot >= kVertexAttributeCount) return -1;
    const int32_t position = shader->slotPosition[size_t(slot)];
    return position >= 0 && position < attributeCount ? position : -1;
}

// --- KdRenderableObject --------------------------------------------------

ObjectRegistry<KdRenderableObject>& KdRenderableObject::registry() {
    static auto* r = new ObjectRegistry<KdRenderableObject>("KdRenderableObject");
    return *r;
}

KdRenderableObject::KdRenderableObject() : registryId(registry().add(this)) {}

KdRenderableObject::~KdRenderableObject() { registry().remove(registryId, this); }

namespace {

// The shadow map's cascade tiles in draw order, in units of half its side.
constexpr int kCascadeTiles[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

}  // namespace

bool KdRenderableObject::repeatsForCascades(const KdGraphicsDriver* driver) {
    const FrameState* frame = frameState();
    return driver && driver->cascadeRepetition && frame && frame->cascadedShadows;
}

void KdRenderableObject::drawCascadeTilesThrough(KdGraphicsDriver& driver, KdShader* shader,
                                                 void (*draw)(const void*), const void* context) {
    FrameState* frame = frameState();
    if (!frame) return;
    const int32_t half = frame->shadowMapResolution / 2;
    KdUniformBuffer* cameras = frame->cameraBlock().buffer;
    const bool locked = driver.viewportLocked;
    driver.viewportLocked = false;
    for (int tile = 0; tile < 4; ++tile) {
        driver.setViewport(kCascadeTiles[tile][0] * half, kCascadeTiles[tile][1] * half, half, half, 0.0f, 1.0f);
        frame->shadowViewIndex = tile;
        if (cameras && shader) {
            cameras->bind(0, shader, cameraBlockOffset(frame->cameraBlock(), tile, frame->currentCamera, false));
        }
        draw(context);
    }
    driver.viewportLocked = locked;
}

// --- KdShaderUniformLinker -----------------------------------------------

uint32_t uniformElementSize(int typeCode) {
    switch (typeCode) {
        case 2: return 8;
        case 3: return 12;
        case 4: return 16;
        case 7: return 36;
        case 8: return 64;
        default: return 4;
    }
}

bool isSamplerUniformType(int typeCode) { return typeCode == 5 || typeCode == 6 || typeCode == 9 || typeCode == 10; }

KdShaderUniformLinker::~KdShaderUniformLinker() { std::free(cache_); }

void KdShaderUniformLinker::allocateValueCache() {
    const uint32_t size = uint32_t(std::max(elementCount, 0)) * uniformElementSize(typeCode);
    if (cache_ && cacheSize_ == size) return;
    std::free(cache_);
    cache_ = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    cacheSize_ = cache_ ? size : 0;
}

}  // namespace keld
