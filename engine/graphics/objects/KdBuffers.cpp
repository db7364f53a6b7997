// The three buffer bases: registries, the index buffer's CPU copy and the
// uniform buffer's data reference and frame stamp.
#include <cstdlib>
#include <cstring>

#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/objects/GraphicsFactory.h"
#include "engine/graphics/objects/KdBuffer.h"
#include "engine/graphics/objects/KdIndexBuffer.h"
#include "engine/graphics/objects/KdUniformBuffer.h"
#include "engine/graphics/frame/FrameState.h"

namespace keld {

// --- KdBuffer ------------------------------------------------------------

ObjectRegistry<KdBuffer>& KdBuffer::registry() {
    static auto* r = new ObjectRegistry<KdBuffer>("KdBuffer");
    return *r;
}

KdBuffer::KdBuffer(uint32_t usage) : usage(usage), registryId(registry().add(this)) {}

KdBuffer::~KdBuffer() { registry().remove(registryId, this); }

KdBuffer* KdBuffer::create(uint32_t usage) {
    GraphicsFactory* factory = graphicsFactory();
    return factory ? factory->createBuffer(usage) : nullptr;
}

void KdBuffer::destroyDeferred(KdBuffer* buffer) {
    if (!buffer) return;
    if (FrameState* graphics = frameState()) graphics->releaseVertexBuffer(buffer);
    else delete buffer;  // no frame will run again: nothing can still use it
}

// --- KdIndexBuffer -------------------------------------------------------

ObjectRegistry<KdIndexBuffer>& KdIndexBuffer::registry() {
    static auto* r = new ObjectRegistry<KdIndexBuffer>("KdIndexBuffer");
    return *r;
}

KdIndexBuffer::KdIndexBuffer(uint32_t usage) : usage(usage), registryId(registry().add(this)) {}

KdIndexBuffer::~KdIndexBuffer() {
    freeData();
    registry().remove(registryId, this);
}

void KdIndexBuffer::commit() {
    if (!dirty) return;
    upload(cpuCopy_, cpuLength_);
    dirty = false;
    if (freeAfterUpload) freeData();
}

void KdIndexBuffer::adoptData(void* data, uint32_t length, bool free) {
    if (data != cpuCopy_) freeData();
    cpuCopy_ = data;
    cpuLength_ = data ? length : 0;
    freeAfterUpload = free;
    dirty = true;
}

void* KdIndexBuffer::allocateData(uint32_t size, bool free) {
    freeData();
    cpuCopy_ = std::malloc(size ? size : 1);
    cpuLength_ = cpuCopy_ ? size : 0;
    freeAfterUpload = free;
    dirty = true;
    return cpuCopy_;
}

void* KdIndexBuffer::reserveData(uint32_t size, bool free, bool keep) {
    if (cpuCopy_ && cpuLength_ >= size) return cpuCopy_;
    void* fresh = std::malloc(size ? size : 1);
    if (!fresh) return nullptr;
    if (keep && cpuCopy_) std::memcpy(fresh, cpuCopy_, cpuLength_);
    freeData();
    cpuCopy_ = fresh;
    cpuLength_ = size;
    freeAfterUpload = free;
    dirty = true;
    return cpuCopy_;
}

void KdIndexBuffer::freeData() {
    std::free(cpuCopy_);
    cpuCopy_ = nullptr;
    cpuLength_ = 0;
}

// --- KdUniformBuffer -----------------------------------------------------

ObjectRegistry<KdUniformBuffer>& KdUniformBuffer::registry() {
    static auto* r = new ObjectRegistry<KdUniformBuffer>("KdUniformBuffer");
    return *r;
}

KdUniformBuffer::KdUniformBuffer(uint32_t usage) : usage(usage), registryId(registry().add(this)) {}

KdUniformBuffer::~KdUniformBuffer() {
    registry().remove(registryId, this);
    if (FrameState* graphics = frameState()) graphics->forgetUniformBuffer(this);
    releaseOwnedData();
}

void KdUniformBuffer::stampFrame() { frameStamp = renderFrameNumber(); }

bool KdUniformBuffer::isCurrentFrame() const { return frameStamp == renderFrameNumber(); }

void* KdUniformBuffer::allocateOwnedData(uint32_t size) {
    releaseOwnedData();
    data_ = std::calloc(size ? size : 1, 1);
    dataLength_ = data_ ? size : 0;
    owned_ = data_ != nullptr;
    return data_;
}

void KdUniformBuffer::setDataReference(void* data, uint32_t length) {
    releaseOwnedData();
    data_ = data;
    dataLength_ = data ? length : 0;
}

void KdUniformBuffer::releaseOwnedData() {
    if (owned_) std::free(data_);
    data_ = nullptr;
    dataLength_ = 0;
    owned_ = false;
}

}  // namespace keld
