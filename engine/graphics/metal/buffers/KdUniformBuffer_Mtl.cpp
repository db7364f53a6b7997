#include "engine/graphics/metal/buffers/KdUniformBuffer_Mtl.h"

#include <algorithm>

namespace keld {

void KdUniformBuffer_Mtl::setData(const void* source, uint32_t length) {
    stampFrame();
    ring.update(source, length, std::max(length, minimumSize), policy);
}

void* KdUniformBuffer_Mtl::map(uint32_t size) {
    stampFrame();
    return ring.update(nullptr, 0, std::max(size, minimumSize), policy);
}

}  // namespace keld
