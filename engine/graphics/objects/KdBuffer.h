#pragma once
// The API-neutral vertex buffer. Back ends derive from it and keep the API
// object, which they create on first use; the base keeps the resize policy,
// the sizes, the usage flags and the registry id. Made only through the
// graphics factory and freed three frames after its release.

#include <cstdint>

#include "engine/graphics/objects/BufferReallocPolicy.h"
#include "engine/graphics/objects/ObjectRegistry.h"

namespace keld {

class KdBuffer {
public:
    // Usage flags: bit 0 dynamic, bit 2 streamed (the back ends derive their
    // usage hints from them).
    explicit KdBuffer(uint32_t usage);
    virtual ~KdBuffer();
    KdBuffer(const KdBuffer&) = delete;
    KdBuffer& operator=(const KdBuffer&) = delete;

    // --- Back end -------------------------------------------------------
    virtual bool isCreated() const = 0;
    // Stores new usage flags (when they differ), then maps.
    virtual void* mapWithUsage(uint32_t usage, uint32_t size) = 0;
    virtual void upload(uint32_t size, const void* data) = 0;
    // Write-only memory of at least `size` bytes, or null when the API
    // refused; unmap before drawing from the buffer.
    virtual void* map(uint32_t size) = 0;
    virtual void unmap() = 0;

    // The current factory's buffer.
    static KdBuffer* create(uint32_t usage);
    // Hands the buffer to the renderer's deferred release; null is ignored.
    static void destroyDeferred(KdBuffer* buffer);

    static ObjectRegistry<KdBuffer>& registry();
    static KdBuffer* find(uint32_t id) { return registry().find(id); }

    BufferReallocPolicy policy;
    // The memory of the current map (null when not mapped).
    void* mapped = nullptr;
    // Bytes of the storage in use and the least the back end allocates.
    uint32_t byteSize = 0;
    uint32_t minimumSize = 0;
    uint32_t usage;
    // The next map discards the old content first (the ES 2 path honours it).
    bool discardOnMap = false;
    const uint16_t registryId;
};

}  // namespace keld
