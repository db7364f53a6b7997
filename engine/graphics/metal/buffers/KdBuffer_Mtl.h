#pragma once
// The Metal vertex buffer: one shared Metal buffer (ring entry 0), made on
// the first upload or map and kept while the size allows.

#include "engine/graphics/metal/buffers/MetalBufferRing.h"
#include "engine/graphics/objects/KdBuffer.h"

namespace keld {

class KdBuffer_Mtl : public KdBuffer {
public:
    explicit KdBuffer_Mtl(uint32_t usage) : KdBuffer(usage) {}

    bool isCreated() const override { return ring.currentBuffer() != nullptr; }
    // New usage flags empty the ring first.
    void* mapWithUsage(uint32_t usage, uint32_t size) override;
    void upload(uint32_t size, const void* data) override;
    void* map(uint32_t size) override;
    void unmap() override { ring.commit(); }

    MetalBufferRing ring;
};

}  // namespace keld
