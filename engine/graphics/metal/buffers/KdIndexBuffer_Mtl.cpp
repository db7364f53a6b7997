#include "engine/graphics/metal/buffers/KdIndexBuffer_Mtl.h"

#include <algorithm>

namespace keld {

void KdIndexBuffer_Mtl::release() {
    if (data()) dirty = true;
    ring.release();
}

void KdIndexBuffer_Mtl::upload(const void* source, uint32_t size) {
    ring.update(source, size, std::max(size, minimumSize), policy);
    byteSize = size;
}

void* KdIndexBuffer_Mtl::map(uint32_t size) {
    const uint32_t length = std::max(size, minimumSize);
    byteSize = length;
    return ring.update(nullptr, 0, length, policy);
}

}  // namespace keld
