#include "engine/graphics/recording/RecordingBuffers.h"

#include <cstring>

#include "engine/graphics/objects/KdShader.h"
#include "engine/graphics/recording/RecordingLog.h"

namespace keld {

uint8_t* RecordedBytes::reserve(uint32_t size, BufferReallocPolicy* policy) {
    const bool make = !storage_ || (policy ? policy->shouldReallocate(capacity_, size) : capacity_ < size);
    if (make) {
        storage_.reset(new uint8_t[size ? size : 1]);
        capacity_ = size ? size : 1;
    }
    size_ = size;
    return storage_.get() + (capacity_ - size_);
}

uint8_t* RecordedBytes::write(const void* data, uint32_t size, BufferReallocPolicy* policy) {
    uint8_t* out = reserve(size, policy);
    if (data && size) std::memcpy(out, data, size);
    else if (size) std::memset(out, 0, size);
    return out;
}

void RecordedBytes::clear() {
    storage_.reset();
    capacity_ = 0;
    size_ = 0;
}

// --- Vertex buffers --------------------------------------------------------

KdBuffer_Rec::KdBuffer_Rec(uint32_t usage) : KdBuffer(usage) {}

KdBuffer_Rec::~KdBuffer_Rec() { recordingLog().add(RecOp::BufferDelete, {registryId}); }

void* KdBuffer_Rec::mapWithUsage(uint32_t newUsage, uint32_t size) {
    usage = newUsage;
    return map(size);
}

void KdBuffer_Rec::upload(uint32_t size, const void* data) {
    recordingLog().add(RecOp::BufferUpload, {registryId, size});
    bytes.write(data, size, nullptr);
    byteSize = size;
}

void* KdBuffer_Rec::map(uint32_t size) {
    recordingLog().add(RecOp::BufferMap, {registryId, size});
    mapped = bytes.reserve(size, &policy);
    byteSize = size;
    return mapped;
}

void KdBuffer_Rec::unmap() {
    recordingLog().add(RecOp::BufferUnmap, {registryId});
    mapped = nullptr;
}

// --- Index buffers -----------------------------------------------------------

KdIndexBuffer_Rec::KdIndexBuffer_Rec(uint32_t usage) : KdIndexBuffer(usage) {}

KdIndexBuffer_Rec::~KdIndexBuffer_Rec() { recordingLog().add(RecOp::IndexBufferDelete, {registryId}); }

void KdIndexBuffer_Rec::release() {
    recordingLog().add(RecOp::IndexBufferRelease, {registryId});
    bytes.clear();
    dirty = true;
}

void KdIndexBuffer_Rec::upload(const void* data, uint32_t size) {
    recordingLog().add(RecOp::IndexBufferUpload, {registryId, size});
    bytes.write(data, size, nullptr);
    byteSize = size;
    ++uploads;
}

void* KdIndexBuffer_Rec::map(uint32_t size) {
    recordingLog().add(RecOp::IndexBufferMap, {registryId, size});
    byteSize = size;
    return bytes.reserve(size, &policy);
}

void KdIndexBuffer_Rec::unmap() { recordingLog().add(RecOp::IndexBufferUnmap, {registryId}); }

// --- Uniform buffers ---------------------------------------------------------

KdUniformBuffer_Rec::KdUniformBuffer_Rec(uint32_t usage) : KdUniformBuffer(usage) {}

KdUniformBuffer_Rec::~KdUniformBuffer_Rec() { recordingLog().add(RecOp::UniformDelete, {registryId}); }

void KdUniformBuffer_Rec::setData(const void* data, uint32_t length) {
    stampFrame();
    recordingLog().add(RecOp::UniformSetData, {registryId, length, current});
    const uint32_t size = length > minimumSize ? length : minimumSize;
    uint8_t* out = ring[current].reserve(size, &policy);
    std::memset(out, 0, size);
    if (data && length) std::memcpy(out, data, length);
}

void* KdUniformBuffer_Rec::map(uint32_t size) {
    stampFrame();
    recordingLog().add(RecOp::UniformMap, {registryId, size, current});
    return ring[current].reserve(size, &policy);
}

void KdUniformBuffer_Rec::unmap() { recordingLog().add(RecOp::UniformUnmap, {registryId}); }

void KdUniformBuffer_Rec::bind(int blockIndex, KdShader* shader, uint32_t offset) {
    recordingLog().add(RecOp::UniformBind, {registryId, blockIndex, shader ? shader->registryId : -1, offset});
}

void KdUniformBuffer_Rec::setRingSize(int count) {
    ringSize = count < 1 ? 1 : count > 3 ? 3 : count;
    if (current >= ringSize) current = 0;
    recordingLog().add(RecOp::UniformRingSize, {registryId, ringSize});
}

void KdUniformBuffer_Rec::advanceRing() {
    current = current + 1 < ringSize ? current + 1 : 0;
    recordingLog().add(RecOp::UniformAdvance, {registryId, current});
}

}  // namespace keld
