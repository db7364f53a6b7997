#pragma once
// Pool of fixed-size blocks. Taking and returning a block take no lock: the
// free list is a stack swapped with compare-and-swap. The pool grows by whole
// chunks (under its Mutex) and gives memory back to the heap only when
// destroyed.
//
// The head of the free list is a block index paired with a generation that
// changes on every swap, both in one 64-bit word. A thread that read the head
// and was overtaken by others taking and returning the same block therefore
// fails its swap instead of installing a stale successor (the ABA problem of
// a plain pointer stack). Free-list links and the owning pool sit in a small
// header in front of each block, so the pool never writes into memory that a
// caller holds and can tell a foreign or twice-returned block.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/os/Mutex.h"

namespace keld {

class MemoryPool {
public:
    // `initialCount` blocks in the first chunk, `growCount` in each later one.
    // Nothing is allocated before the first allocate().
    MemoryPool(const char* name, size_t blockSize, int32_t initialCount, int32_t growCount,
               size_t alignment = alignof(std::max_align_t));
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block of blockSize() bytes, holding whatever it held when it was last
    // returned. Never null: growth that fails, or a pool that cannot grow
    // (a chunk count of 0), stops the program.
    void* allocate();
    // Gives a block back; null does nothing. A block that is not out of this
    // pool (foreign, or returned twice) stops the program.
    void release(void* block);
    // Adds a chunk unless the free list has blocks again. False when the pool
    // may not grow (its chunk count is 0).
    bool grow();
    // Frees every chunk; the pool is empty afterwards and may grow again.
    // Blocks still out become invalid.
    void destroy();

    const std::string& name() const { return name_; }
    size_t blockSize() const { return blockSize_; }
    // Distance in bytes between neighbouring blocks of one chunk.
    size_t blockStride() const { return stride_; }
    int32_t initialCount() const { return initialCount_; }
    int32_t growCount() const { return growCount_; }
    // Blocks handed out minus blocks returned.
    int32_t inUse() const { return inUse_.load(std::memory_order_relaxed); }
    bool hasFreeBlocks() const;
    size_t chunkCount() const { return chunkCount_.load(std::memory_order_acquire); }
    // The first block of chunk i, in the order the chunks were made; null
    // past the end.
    void* chunk(size_t index) const;

private:
    struct Header;

    std::byte* chunkBase(uint32_t chunkIndex) const;
    Header* header(uint32_t blockIndex) const;
    uint32_t chunkOf(uint32_t blockIndex, uint32_t* first) const;
    int32_t chunkBlocks(uint32_t chunkIndex) const;

    // The chunk table grows in segments of 1, 2, 4, ... entries that never
    // move, so lock-free readers may index it while a chunk is added.
    static constexpr int kSegments = 32;

    std::string name_;
    size_t blockSize_;
    size_t alignment_;
    size_t headerSize_;
    size_t stride_;
    int32_t initialCount_;
    int32_t growCount_;
    // The two words every take and return writes, each on a cache line of its
    // own so that they do not slow each other or the read-mostly fields.
    alignas(64) std::atomic<int32_t> inUse_{0};
    alignas(64) std::atomic<uint64_t> head_;
    alignas(64) std::atomic<std::atomic<std::byte*>*> segments_[kSegments] = {};
    std::atomic<size_t> chunkCount_{0};
    uint32_t blockCount_ = 0;  // guarded by lock_
    Mutex lock_;
};

}  // namespace keld
