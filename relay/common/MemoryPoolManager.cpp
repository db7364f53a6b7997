#include "relay/common/MemoryPoolManager.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define RELAY_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RELAY_POOL_ASAN 1
#endif
#endif
#ifdef RELAY_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace RelayKit::Common::MemoryManagement::Internal {

namespace {

// Under AddressSanitizer a free block, and the bytes of a block past what
// was asked for, are poisoned: pooled memory still reports overruns and use
// after release.
void poison(const void* p, size_t n) {
#ifdef RELAY_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

void unpoison(const void* p, size_t n) {
#ifdef RELAY_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

constexpr size_t kHeaderSize = 16;

// Block bytes rounded up to 16, so each block's bytes stay 16-aligned.
size_t strideOf(size_t blockSize) { return kHeaderSize + (blockSize < 16 ? 16 : blockSize); }

}  // namespace

static_assert(sizeof(void*) == 8, "the block header is two 64-bit words");

struct MemoryPoolManager::Chunk {
    Chunk* next;
    size_t blocks;
};

struct MemoryPoolManager::BlockHeader {
    union {
        BlockHeader* nextFree;  // while free
        size_t requested;       // while in use
    };
    Pool* pool;

    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this) + kHeaderSize; }
    static BlockHeader* of(const void* block) {
        return reinterpret_cast<BlockHeader*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(block)) -
                                              kHeaderSize);
    }
};

MemoryPoolManager::MemoryPoolManager() {
    for (int i = 0; i < kPoolCount; ++i) {
        Pool& p = pools_[i];
        p.index = i;
        p.blockSize = size_t{1} << i;
        p.nextChunkBlocks = i < 10 ? 1024 >> i : 1;
    }
}

MemoryPoolManager::~MemoryPoolManager() {
    for (Pool& p : pools_) {
        for (Chunk* c = p.chunks; c;) {
            Chunk* next = c->next;
            unpoison(c, sizeof(Chunk) + c->blocks * strideOf(p.blockSize));
            std::free(c);
            c = next;
        }
    }
}

MemoryPoolManager& MemoryPoolManager::instance() {
    static MemoryPoolManager* const manager = new MemoryPoolManager;
    return *manager;
}

int MemoryPoolManager::poolIndexFor(size_t bytes) {
    int index = 0;
    while (index < kPoolCount - 1 && (size_t{1} << index) < bytes) ++index;
    return index;
}

int MemoryPoolManager::poolOf(const void* block) { return BlockHeader::of(block)->pool->index; }

bool MemoryPoolManager::addChunk(Pool& pool, size_t blocks) {
    const size_t stride = strideOf(pool.blockSize);
    if (blocks == 0 || stride < pool.blockSize ||
        blocks > (std::numeric_limits<size_t>::max() - sizeof(Chunk)) / stride)
        return false;
    auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + blocks * stride));
    if (!chunk) return false;
    chunk->next = pool.chunks;
    chunk->blocks = blocks;
    pool.chunks = chunk;
    ++pool.chunkCount;
    // Linked so that the chunk's first block is handed out first.
    auto* base = reinterpret_cast<unsigned char*>(chunk + 1);
    for (size_t i = blocks; i-- > 0;) {
        auto* h = reinterpret_cast<BlockHeader*>(base + i * stride);
        h->nextFree = pool.freeHead;
        h->pool = &pool;
        pool.freeHead = h;
        poison(h->bytes(), stride - kHeaderSize);
    }
    pool.freeCount += blocks;
    return true;
}

void MemoryPoolManager::setGrowthCap(size_t bytes) {
    SpinLockGuard guard(lock_);
    for (Pool& p : pools_) {
        p.capBlocks = bytes == 0 ? 0 : (bytes / p.blockSize > 0 ? bytes / p.blockSize : 1);
    }
}

void* MemoryPoolManager::allocate(size_t bytes) {
    if (bytes == 0 || bytes > (size_t{1} << (kPoolCount - 1))) return nullptr;
    Pool& pool = pools_[poolIndexFor(bytes)];
    SpinLockGuard guard(lock_);
    if (!pool.freeHead && !addChunk(pool, pool.nextChunkBlocks)) return nullptr;
    BlockHeader* h = pool.freeHead;
    pool.freeHead = h->nextFree;
    --pool.freeCount;
    ++live_;
    if (!pool.freeHead) {
        // Grow ahead of need: without a cap each new chunk doubles the pool.
        const size_t step =
            pool.capBlocks != 0 && pool.capBlocks < pool.nextChunkBlocks ? pool.capBlocks : pool.nextChunkBlocks;
        if (addChunk(pool, step)) pool.nextChunkBlocks += step;
    }
    h->requested = bytes;
    unpoison(h->bytes(), bytes);
    return h->bytes();
}

void MemoryPoolManager::release(void* block) {
    if (!block) return;
    BlockHeader* h = BlockHeader::of(block);
    Pool& pool = *h->pool;
    poison(block, strideOf(pool.blockSize) - kHeaderSize);
    SpinLockGuard guard(lock_);
    h->nextFree = pool.freeHead;
    pool.freeHead = h;
    ++pool.freeCount;
    --live_;
}

void* MemoryPoolManager::reallocate(void* block, size_t bytes) {
    if (!block) return allocate(bytes);
    if (bytes == 0) {
        release(block);
        return nullptr;
    }
    BlockHeader* h = BlockHeader::of(block);
    const size_t blockSize = h->pool->blockSize;
    if (bytes <= blockSize && bytes > blockSize / 2) {
        poison(block, strideOf(blockSize) - kHeaderSize);
        unpoison(block, bytes);
        h->requested = bytes;
        return block;
    }
    void* moved = allocate(bytes);
    if (!moved) return nullptr;
    std::memcpy(moved, block, h->requested < bytes ? h->requested : bytes);
    release(block);
    return moved;
}

size_t MemoryPoolManager::liveBlockCount() const {
    SpinLockGuard guard(lock_);
    return live_;
}

size_t MemoryPoolManager::chunkCount(int pool) const {
    SpinLockGuard guard(lock_);
    return pools_[pool].chunkCount;
}

size_t MemoryPoolManager::freeBlockCount(int pool) const {
    SpinLockGuard guard(lock_);
    return pools_[pool].freeCount;
}

size_t MemoryPoolManager::nextChunkBlocks(int pool) const {
    SpinLockGuard guard(lock_);
    return pools_[pool].nextChunkBlocks;
}

size_t MemoryPoolManager::growthCapBlocks(int pool) const {
    SpinLockGuard guard(lock_);
    return pools_[pool].capBlocks;
}

}  // namespace RelayKit::Common::MemoryManagement::Internal
