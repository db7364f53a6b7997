#include "engine/graphics/metal/buffers/KdUniformBuffer_Mtl.h"

#include <algorithm>

#include "engine/graphics/metal/objects/KdFramebuffer_Mtl.h"
#include "engine/graphics/objects/KdShader.h"

namespace keld {

void KdUniformBuffer_Mtl::setData(const void* source, uint32_t length) {
    stampFrame();
    ring.update(source, length, std::max(length, minimumSize), policy);
}

void* KdUniformBuffer_Mtl::map(uint32_t size) {
    stampFrame();
    return ring.update(nullptr, 0, std::max(size, minimumSize), policy);
}

void KdUniformBuffer_Mtl::bind(int blockIndex, KdShader* shader, uint32_t offset) {
    auto* framebuffer = dynamic_cast<KdFramebuffer_Mtl*>(KdFramebuffer::current());
    if (!framebuffer || !shader || blockIndex < 0 || blockIndex >= kUniformBlockCount) return;
    MtlBuffer* buffer = ring.currentBuffer();
    const std::vector<int32_t>& vertex = shader->uniformBlockIndices[0][size_t(blockIndex)];
    const std::vector<int32_t>& fragment = shader->uniformBlockIndices[1][size_t(blockIndex)];
    if (!vertex.empty() && vertex[0] != -1) framebuffer->setVertexBuffer(buffer, offset, uint32_t(vertex[0]));
    if (!fragment.empty() && fragment[0] != -1) framebuffer->setFragmentBuffer(buffer, offset, uint32_t(fragment[0]));
}

}  // namespace keld
