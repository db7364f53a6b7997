#include "engine/graphics/metal/objects/KdShaderUniformLinker_Mtl.h"

#include <algorithm>
#include <cstring>

#include "engine/core/os/Log.h"
#include "engine/graphics/metal/api/MetalApi.h"
#include "engine/graphics/metal/objects/KdFramebuffer_Mtl.h"

namespace keld {

size_t KdShaderUniformLinker_Mtl::packedBytes() const {
    const size_t count = size_t(std::max(elementCount, 1));
    switch (typeCode) {
        case 2: return 8 * count;
        case 3:
        case 4: return 16 * count;
        case 7: return 48 * count;
        case 8: return 64 * count;
        default: return 4 * count;
    }
}

void KdShaderUniformLinker_Mtl::setValue(const void* value, bool colorWritesOff, bool) {
    auto* framebuffer = dynamic_cast<KdFramebuffer_Mtl*>(KdFramebuffer::current());
    if (!framebuffer || !value) return;
    const size_t bytes = packedBytes();
    if (bytes > kScratchBytes || bytes > mtl::kMaxInlineBytes) {
        if (!oversizeLogged_) {
            oversizeLogged_ = true;
            KELD_LOG_ERROR("uniform %d: %zu bytes do not fit the %zu-byte scratch; nothing is sent", int(uniformId), bytes,
                           kScratchBytes);
        }
        return;
    }
    alignas(16) uint8_t scratch[kScratchBytes];
    const auto* in = static_cast<const uint8_t*>(value);
    const size_t count = size_t(std::max(elementCount, 1));
    if (typeCode == 3 || typeCode == 7) {
        // Each 12-byte vector (or matrix column) followed by a 0.0 float.
        const size_t columns = count * (typeCode == 7 ? 3 : 1);
        const float zero = 0.0f;
        for (size_t c = 0; c < columns; ++c) {
            std::memcpy(scratch + c * 16, in + c * 12, 12);
            std::memcpy(scratch + c * 16 + 12, &zero, 4);
        }
    } else {
        std::memcpy(scratch, in, bytes);
    }
    if (vertexStage) framebuffer->setVertexBytes(scratch, bytes, uint32_t(bindingIndex));
    else if (!colorWritesOff) framebuffer->setFragmentBytes(scratch, bytes, uint32_t(bindingIndex));
}

}  // namespace keld
