#pragma once
// Pool of fixed-size blocks. Taking and returning a block take no lock: each
// thread keeps a small cache of free blocks per pool, and the caches trade
// whole batches of blocks with the pool's shared free list, a stack swapped
// with compare-and-swap. The pool grows by whole chunks (under its Mutex) and
// gives memory back to the heap only when destroyed.
//
// The head of the shared list is a block index paired with a generation that
// changes on every swap, both in one 64-bit word. A thread that read the head
// and was overtaken by others taking and returning the same batch therefore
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
    // (a chunk count of 0), stops the program. A thread gets back the blocks
    // it returned last first; a new chunk hands its blocks out in address order.
    void* allocate();
    // Gives a block back; null does nothing. A block that is not out of this
    // pool (foreign, or returned twice) stops the program.
    void release(void* block);
    // Adds a chunk unless free blocks are at hand again (on the shared list or
    // in the calling thread's cache). False when the pool may not grow (its
    // chunk count is 0).
    bool grow();
    // Frees every chunk; the pool is empty afterwards and may grow again.
    // Blocks still out, and blocks in other threads' caches, become invalid.
    void destroy();

    const std::string& name() const { return name_; }
    size_t blockSize() const { return blockSize_; }
    // Distance in bytes between neighbouring blocks of one chunk.
    size_t blockStride() const { return stride_; }
    int32_t initialCount() const { return initialCount_; }
    int32_t growCount() const { return growCount_; }
    // Blocks handed out minus blocks returned, by all threads.
    int32_t inUse() const;
    // Whether the calling thread can take a block without the pool growing.
    bool hasFreeBlocks() const;
    size_t chunkCount() const { return chunkCount_.load(std::memory_order_acquire); }
    // The first block of chunk i, in the order the chunks were made; null
    // past the end.
    void* chunk(size_t index) const;

    struct ThreadCache;  // one thread's free blocks of one pool

private:
    struct Header;
    friend struct ThreadCaches;

    std::byte* chunkBase(uint32_t chunkIndex) const;
    Header* header(uint32_t blockIndex) const;
    uint32_t chunkOf(uint32_t blockIndex, uint32_t* first) const;
    int32_t chunkBlocks(uint32_t chunkIndex) const;
    Header* checkedHeader(void* block) const;
    void* blockOf(Header* h) const { return reinterpret_cast<std::byte*>(h) + headerSize_; }

    // The calling thread's cache, made on first use; null when every cache
    // slot is taken by other pools (then blocks go to the shared list one by one).
    ThreadCache* localCache();
    ThreadCache* findLocalCache() const;
    // Pops one batch off the shared list, growing the pool when it is empty;
    // returns its first block's index (the rest follow through the links).
    uint32_t popBatch();
    // Pushes the blocks linked from `first` on as one batch onto the shared list.
    void pushChain(Header* first);
    // Links the blocks into one batch and pushes it.
    void pushBatch(void* const* blocks, uint32_t count);
    void flush(ThreadCache& cache, uint32_t count);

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
    uint32_t id_;   // in every block header: tells this pool's blocks from others'
    int slot_;      // this pool's entry in every thread's cache table; -1 for none
    // Changes when the pool is destroyed, so that threads drop caches that
    // hold blocks of the freed chunks.
    std::atomic<uint64_t> serial_;
    // The shared list's head, on a cache line of its own.
    alignas(64) std::atomic<uint64_t> head_;
    alignas(64) std::atomic<std::atomic<std::byte*>*> segments_[kSegments] = {};
    std::atomic<size_t> chunkCount_{0};
    uint32_t blockCount_ = 0;  // guarded by lock_
    // Blocks out counted by threads without a cache, and by caches that are gone.
    std::atomic<int64_t> uncachedOut_{0};
    ThreadCache* caches_ = nullptr;  // the live caches of this pool; guarded by the cache registry's lock
    Mutex lock_;
};

}  // namespace keld
