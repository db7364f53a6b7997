#pragma once
// The Metal uniform buffer: a ring of up to three shared Metal buffers that
// the renderer advances once per frame, so a block written every frame never
// overwrites what an earlier frame's commands still read. Binding it to a
// draw goes through the current framebuffer's encoder.

#include "engine/graphics/metal/buffers/MetalBufferRing.h"
#include "engine/graphics/objects/KdUniformBuffer.h"

namespace keld {

class KdUniformBuffer_Mtl : public KdUniformBuffer {
public:
    explicit KdUniformBuffer_Mtl(uint32_t usage) : KdUniformBuffer(usage) {}

    void setData(const void* data, uint32_t length) override;
    void* map(uint32_t size) override;
    void unmap() override { ring.commit(); }
    // The current entry at `offset`, to the shader's first vertex and first
    // fragment buffer index of the block (when there is one and it is not
    // -1), through the current framebuffer's cached setters.
    void bind(int blockIndex, KdShader* shader, uint32_t offset) override;
    void setRingSize(int count) override { ring.setRingSize(count); }
    void advanceRing() override { ring.advance(); }

    MetalBufferRing ring;
};

}  // namespace keld
