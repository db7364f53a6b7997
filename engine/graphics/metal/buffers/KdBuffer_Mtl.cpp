#include "engine/graphics/metal/buffers/KdBuffer_Mtl.h"

#include <algorithm>

namespace keld {

void* KdBuffer_Mtl::mapWithUsage(uint32_t newUsage, uint32_t size) {
    if (newUsage != usage) {
        usage = newUsage;
        ring.reset();
    }
    return map(size);
}

void KdBuffer_Mtl::upload(uint32_t size, const void* data) {
    ring.update(data, size, std::max(size, minimumSize), policy);
    byteSize = size;
    mapped = nullptr;
}

void* KdBuffer_Mtl::map(uint32_t size) {
    mapped = ring.update(nullptr, 0, std::max(size, minimumSize), policy);
    byteSize = size;
    return mapped;
}

}  // namespace keld
