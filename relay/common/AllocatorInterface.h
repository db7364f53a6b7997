#pragma once
// What serves the relay client's memory: the pools for small blocks, the
// system for large ones (MemoryManagement picks one per block).

#include <cstddef>

namespace RelayKit::Common::MemoryManagement {

class AllocatorInterface {
public:
    virtual ~AllocatorInterface() = default;
    // Limits how many blocks a pool adds at once: for each pool `bytes`
    // divided by its block size, at least 1; 0 lifts the limit.
    virtual void setGrowthCap(size_t bytes) = 0;
    // Null for 0 bytes or when the system has no memory left.
    virtual void* allocate(size_t bytes) = 0;
    virtual void release(void* block) = 0;
    // The block itself when it still fits, else a new one holding the old
    // bytes (as many as both sizes hold); null when out of memory, the old
    // block then kept.
    virtual void* reallocate(void* block, size_t bytes) = 0;

    // The process-wide pool manager.
    static AllocatorInterface* get();
};

}  // namespace RelayKit::Common::MemoryManagement
