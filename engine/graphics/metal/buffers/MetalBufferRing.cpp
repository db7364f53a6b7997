#include "engine/graphics/metal/buffers/MetalBufferRing.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/metal/driver/GraphicsDriver_Mtl.h"

namespace keld {

void MetalBufferRing::reset() {
    release();
    resourceOptions = 0;
}

void MetalBufferRing::release() {
    for (int i = 0; i < kEntries; ++i) {
        buffers[i].reset();
        allocated[i] = 0;
    }
}

void MetalBufferRing::setRingSize(int count) { ringSize = int16_t(std::clamp(count, 0, kEntries)); }

void MetalBufferRing::advance() { current = int16_t(current + 1 < ringSize ? current + 1 : 0); }

void* MetalBufferRing::update(const void* source, uint32_t sourceLength, uint32_t length,
                              BufferReallocPolicy& policy) {
    if (length == 0) {
        release();
        return nullptr;
    }
    sourceLength = std::min(sourceLength, length);
    MtlRef<MtlBuffer>& entry = buffers[current];
    if (entry && !policy.shouldReallocate(uint32_t(allocated[current]), length)) {
        void* contents = entry->contents();
        if (source && sourceLength) std::memcpy(contents, source, sourceLength);
        return contents;
    }
    entry.reset();
    allocated[current] = 0;
    GraphicsDriver_Mtl* driver = GraphicsDriver_Mtl::instance();
    MtlDevice* device = driver ? driver->device() : nullptr;
    if (!device) return nullptr;
    if (source && sourceLength == length) {
        entry = device->newBuffer(source, length, resourceOptions);
    } else {
        entry = device->newBuffer(length, resourceOptions);
        if (entry && source && sourceLength) std::memcpy(entry->contents(), source, sourceLength);
    }
    if (!entry) return nullptr;
    allocated[current] = int32_t(length);
    return source ? nullptr : entry->contents();
}

}  // namespace keld
