#pragma once
// Power-of-two pools for the relay client's small blocks: pool i serves
// blocks of 2^i bytes from chunks it never returns, each block led by two
// words (the next free block, or the requested size while in use; the
// owning pool). One recursive spin lock guards every pool.

#include <cstddef>
#include <cstdint>

#include "relay/common/AllocatorInterface.h"
#include "relay/common/RecursiveSpinLock.h"

namespace RelayKit::Common::MemoryManagement::Internal {

class MemoryPoolManager : public AllocatorInterface {
public:
    static constexpr int kPoolCount = 64;

    MemoryPoolManager();
    // Returns every chunk: only for managers of one's own, never the
    // process-wide one.
    ~MemoryPoolManager() override;
    MemoryPoolManager(const MemoryPoolManager&) = delete;
    MemoryPoolManager& operator=(const MemoryPoolManager&) = delete;

    // Made on first use and never destroyed, so a release at exit finds it.
    static MemoryPoolManager& instance();

    void setGrowthCap(size_t bytes) override;
    void* allocate(size_t bytes) override;
    void release(void* block) override;
    void* reallocate(void* block, size_t bytes) override;

    // The pool serving `bytes` (ceiling of log2; 1 byte: pool 0).
    static int poolIndexFor(size_t bytes);
    // The pool a block of this manager was taken from.
    static int poolOf(const void* block);

    // Blocks handed out and not yet released, over all pools.
    size_t liveBlockCount() const;
    // A pool's state, for tests and diagnostics.
    size_t chunkCount(int pool) const;
    size_t freeBlockCount(int pool) const;
    size_t nextChunkBlocks(int pool) const;
    size_t growthCapBlocks(int pool) const;

private:
    struct Chunk;
    struct BlockHeader;
    struct Pool {
        BlockHeader* freeHead = nullptr;
        size_t blockSize = 0;
        size_t nextChunkBlocks = 1;
        size_t capBlocks = 0;  // 0: no cap
        Chunk* chunks = nullptr;
        size_t chunkCount = 0;
        size_t freeCount = 0;
        int index = 0;
    };

    bool addChunk(Pool& pool, size_t blocks);

    mutable RecursiveSpinLock lock_;
    Pool pools_[kPoolCount];
    size_t live_ = 0;
};

}  // namespace RelayKit::Common::MemoryManagement::Internal
