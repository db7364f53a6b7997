#pragma once
// Up to three Metal buffers of one buffer object, in shared storage: the CPU
// writes them through their contents and the GPU reads them in place. A
// buffer written every frame (uniform blocks) rotates through the ring, so
// a write never lands in memory a frame still in flight reads; vertex and
// index buffers stay on entry 0. Same-size updates reuse the entry; whether
// a smaller one makes it again is the owner's resize policy's decision.

#include <cstdint>

#include "engine/graphics/metal/api/MetalApi.h"
#include "engine/graphics/objects/BufferReallocPolicy.h"

namespace keld {

struct MetalBufferRing {
    static constexpr int kEntries = 3;

    MtlRef<MtlBuffer> buffers[kEntries];
    uint32_t resourceOptions = 0;
    int32_t allocated[kEntries] = {};
    int16_t ringSize = 0;
    int16_t current = 0;

    // Releases every entry; options back to 0.
    void reset();
    // Releases every entry.
    void release();
    // Puts `length` bytes of storage in the current entry, making it again
    // when `policy` says so, and copies `sourceLength` bytes of `source`
    // into it when given. Returns the contents of a kept entry, or of a new
    // one made without a source; null when a new one took the source, when
    // the length is 0 (the ring is emptied) or when the device refused.
    void* update(const void* source, uint32_t sourceLength, uint32_t length, BufferReallocPolicy& policy);
    // Entries in use for rotation (at most 3; 0 and 1 do not rotate).
    void setRingSize(int count);
    void advance();
    // Shared storage: nothing to flush.
    void commit() {}

    MtlBuffer* currentBuffer() const { return buffers[current].get(); }
};

}  // namespace keld
