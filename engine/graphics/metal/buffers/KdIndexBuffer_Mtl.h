#pragma once
// The Metal index buffer: one shared Metal buffer (ring entry 0). Releasing
// it marks the CPU copy for upload again, so the next commit makes a new one.

#include "engine/graphics/metal/buffers/MetalBufferRing.h"
#include "engine/graphics/objects/KdIndexBuffer.h"

namespace keld {

class KdIndexBuffer_Mtl : public KdIndexBuffer {
public:
    explicit KdIndexBuffer_Mtl(uint32_t usage) : KdIndexBuffer(usage) {}

    bool isCreated() const override { return ring.currentBuffer() != nullptr; }
    void release() override;
    void upload(const void* data, uint32_t size) override;
    void* map(uint32_t size) override;
    void unmap() override { ring.commit(); }

    MetalBufferRing ring;
};

}  // namespace keld
