#include "engine/core/os/MemoryPool.h"

#include <bit>
#include <mutex>
#include <new>

#include "engine/core/os/Log.h"

namespace keld {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;  // end of the shared list
// Keeps block indices clear of kNone and the in-use count in range.
constexpr uint64_t kMaxBlocks = 0x7FFFFFFFu;
// What a block's state says: out with a caller, or free (in a cache or on the list).
constexpr uint32_t kOut = 0x7A4E0B17u;
constexpr uint32_t kFree = 0x0F2EEB1Cu;

// Blocks move between a thread's cache and the shared list in batches of at
// most this many; a cache holds two batches, so a thread that takes and
// returns around one boundary does not trade with the list every time.
constexpr uint32_t kBatchBlocks = 32;
constexpr uint32_t kCacheBlocks = 2 * kBatchBlocks;
// Pools that have a cache in every thread at once; later pools go without.
constexpr int kCacheSlots = 128;

constexpr uint32_t indexOf(uint64_t head) { return static_cast<uint32_t>(head); }
constexpr uint32_t generationOf(uint64_t head) { return static_cast<uint32_t>(head >> 32); }
constexpr uint64_t pack(uint32_t index, uint32_t generation) {
    return (static_cast<uint64_t>(generation) << 32) | index;
}

// After a lost swap, wait a little (longer each time) before trying again:
// threads that all retry at once mostly make each other fail again.
class Backoff {
public:
    void pause() {
        for (uint32_t i = 0; i < spins_; ++i) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (spins_ < kMaxSpins) spins_ *= 2;
    }

private:
    static constexpr uint32_t kMaxSpins = 256;
    uint32_t spins_ = 4;
};

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// Chunk k lives in segment s at offset o, where k + 1 = 2^s + o.
void segmentOf(size_t chunkIndex, int* segment, size_t* offset) {
    const size_t k1 = chunkIndex + 1;
    *segment = std::bit_width(k1) - 1;
    *offset = k1 - (size_t{1} << *segment);
}

// Serials are never reused (0 marks an empty table entry); ids tell pools apart in block headers.
std::atomic<uint64_t> gSerials{1};
std::atomic<uint32_t> gIds{1};

// Guards every pool's list of caches, the caches' orphan marks and the slot table.
std::mutex& registryLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
bool gSlotTaken[kCacheSlots];

struct CacheSlot {
    uint64_t serial;  // the pool's serial when the cache was made
    MemoryPool::ThreadCache* cache;
};
// Plain data, so reading it costs no initialisation check; ThreadCaches
// below empties it when the thread ends.
thread_local CacheSlot tCaches[kCacheSlots];

}  // namespace

struct MemoryPool::Header {
    // The next block of its batch (null at the end). Written before the batch
    // is published on the shared list and read only once it is taken off.
    Header* next;
    std::atomic<uint32_t> nextBatch;  // in a batch's first block: the next batch on the shared list
    uint32_t index;                   // this block's index; set once when its chunk is made
    uint32_t owner;                   // the pool's id; set once as well
    uint32_t state;                   // kOut or kFree
};

struct MemoryPool::ThreadCache {
    MemoryPool* pool = nullptr;
    // The pool's list of caches and the orphan mark: guarded by registryLock().
    ThreadCache* prev = nullptr;
    ThreadCache* next = nullptr;
    bool orphaned = false;  // the pool is gone or was destroyed: the blocks are not to be touched
    // Taken minus returned through this cache; written by its thread only.
    std::atomic<int64_t> out{0};
    // A batch taken off the shared list, handed out from its first block on.
    // Its links are followed one block at a time, each as it goes out, so
    // taking a batch costs one swap however cold its blocks are.
    MemoryPool::Header* batch = nullptr;
    uint32_t count = 0;
    void* blocks[kCacheBlocks];  // returned blocks; the top (last) is handed out next
};

// Gives a thread's cached blocks back to their pools when the thread ends.
struct ThreadCaches {
    ~ThreadCaches() {
        std::lock_guard<std::mutex> guard(registryLock());
        for (CacheSlot& slot : tCaches) {
            MemoryPool::ThreadCache* cache = slot.cache;
            if (!cache) continue;
            if (!cache->orphaned) {
                MemoryPool& pool = *cache->pool;
                if (cache->count) pool.pushBatch(cache->blocks, cache->count);
                if (cache->batch) pool.pushChain(cache->batch);
                pool.uncachedOut_.fetch_add(cache->out.load(std::memory_order_relaxed), std::memory_order_relaxed);
                if (cache->prev) cache->prev->next = cache->next;
                else pool.caches_ = cache->next;
                if (cache->next) cache->next->prev = cache->prev;
            }
            delete cache;
            slot = CacheSlot{};
        }
    }
    // Makes sure the calling thread runs the destructor when it ends.
    static void enrol() {
        thread_local ThreadCaches caches;
        (void)caches;
    }
};

MemoryPool::MemoryPool(const char* name, size_t blockSize, int32_t initialCount, int32_t growCount,
                       size_t alignment)
    : name_(name ? name : ""),
      blockSize_(blockSize),
      initialCount_(initialCount),
      growCount_(growCount),
      id_(gIds.fetch_add(1, std::memory_order_relaxed)),
      slot_(-1),
      serial_(gSerials.fetch_add(1, std::memory_order_relaxed)),
      head_(pack(kNone, 0)) {
    fatalAssert(std::has_single_bit(alignment));
    alignment_ = alignment < alignof(Header) ? alignof(Header) : alignment;
    headerSize_ = roundUp(sizeof(Header), alignment_);
    stride_ = headerSize_ + roundUp(blockSize_, alignment_);
    std::lock_guard<std::mutex> guard(registryLock());
    for (int s = 0; s < kCacheSlots; ++s) {
        if (!gSlotTaken[s]) {
            gSlotTaken[s] = true;
            slot_ = s;
            break;
        }
    }
}

MemoryPool::~MemoryPool() {
    destroy();
    std::lock_guard<std::mutex> guard(registryLock());
    if (slot_ >= 0) gSlotTaken[slot_] = false;
}

std::byte* MemoryPool::chunkBase(uint32_t chunkIndex) const {
    int segment;
    size_t offset;
    segmentOf(chunkIndex, &segment, &offset);
    return segments_[segment].load(std::memory_order_acquire)[offset].load(std::memory_order_acquire);
}

int32_t MemoryPool::chunkBlocks(uint32_t chunkIndex) const { return chunkIndex == 0 ? initialCount_ : growCount_; }

// Chunk 0 holds blocks [0, initialCount); chunk k > 0 holds the growCount
// blocks after those of chunk k - 1.
uint32_t MemoryPool::chunkOf(uint32_t blockIndex, uint32_t* first) const {
    const auto initial = static_cast<uint32_t>(initialCount_);
    if (blockIndex < initial) {
        *first = 0;
        return 0;
    }
    const auto later = static_cast<uint32_t>(growCount_);
    const uint32_t k = (blockIndex - initial) / later;
    *first = initial + k * later;
    return k + 1;
}

MemoryPool::Header* MemoryPool::header(uint32_t blockIndex) const {
    uint32_t first;
    const uint32_t k = chunkOf(blockIndex, &first);
    return reinterpret_cast<Header*>(chunkBase(k) + static_cast<size_t>(blockIndex - first) * stride_);
}

MemoryPool::ThreadCache* MemoryPool::findLocalCache() const {
    if (slot_ < 0) return nullptr;
    const CacheSlot& slot = tCaches[slot_];
    return slot.serial == serial_.load(std::memory_order_relaxed) ? slot.cache : nullptr;
}

MemoryPool::ThreadCache* MemoryPool::localCache() {
    if (slot_ < 0) return nullptr;
    CacheSlot& slot = tCaches[slot_];
    if (slot.serial == serial_.load(std::memory_order_relaxed)) return slot.cache;
    std::lock_guard<std::mutex> guard(registryLock());
    // A cache left in the slot belongs to a pool that is gone or was destroyed.
    delete slot.cache;
    auto* cache = new ThreadCache;
    cache->pool = this;
    cache->next = caches_;
    if (caches_) caches_->prev = cache;
    caches_ = cache;
    slot = CacheSlot{serial_.load(std::memory_order_relaxed), cache};
    ThreadCaches::enrol();
    return cache;
}

uint32_t MemoryPool::popBatch() {
    uint64_t head = head_.load(std::memory_order_acquire);
    Backoff backoff;
    for (;;) {
        const uint32_t index = indexOf(head);
        if (index == kNone) {
            if (!grow()) {
                KELD_LOG_ERROR("memory pool %s cannot grow", name_.c_str());
                fatalAssert(false);
            }
            head = head_.load(std::memory_order_acquire);
            continue;
        }
        // The batch may be taken by another thread meanwhile; its link is
        // then stale, but the generation in head_ has moved on as well, so
        // the swap below fails and we start over. Blocks are never freed
        // while the pool lives, so the read itself is safe.
        const uint32_t next = header(index)->nextBatch.load(std::memory_order_relaxed);
        if (head_.compare_exchange_weak(head, pack(next, generationOf(head) + 1), std::memory_order_acq_rel,
                                        std::memory_order_acquire)) {
            return index;
        }
        backoff.pause();
    }
}

void MemoryPool::pushChain(Header* first) {
    uint64_t head = head_.load(std::memory_order_relaxed);
    Backoff backoff;
    for (;;) {
        first->nextBatch.store(indexOf(head), std::memory_order_relaxed);
        if (head_.compare_exchange_weak(head, pack(first->index, generationOf(head) + 1), std::memory_order_release,
                                        std::memory_order_relaxed))
            return;
        backoff.pause();
    }
}

void MemoryPool::pushBatch(void* const* blocks, uint32_t count) {
    auto headerOf = [this](void* block) {
        return reinterpret_cast<Header*>(static_cast<std::byte*>(block) - headerSize_);
    };
    for (uint32_t k = 0; k + 1 < count; ++k) headerOf(blocks[k])->next = headerOf(blocks[k + 1]);
    headerOf(blocks[count - 1])->next = nullptr;
    pushChain(headerOf(blocks[0]));
}

void MemoryPool::flush(ThreadCache& cache, uint32_t count) {
    // The oldest returns go; the most recent stay, warm in this thread's cache.
    pushBatch(cache.blocks, count);
    for (uint32_t k = count; k < cache.count; ++k) cache.blocks[k - count] = cache.blocks[k];
    cache.count -= count;
}

void* MemoryPool::allocate() {
    Header* h;
    if (ThreadCache* cache = localCache()) {
        if (cache->count) {
            void* block = cache->blocks[--cache->count];
            h = reinterpret_cast<Header*>(static_cast<std::byte*>(block) - headerSize_);
        } else {
            // A batch hands out its blocks in link order: a new chunk's in address order.
            h = cache->batch ? cache->batch : header(popBatch());
            cache->batch = h->next;
            // The next block is needed at the next take (its header and what
            // the caller writes after it): start fetching it now.
            if (h->next) {
                const auto* next = reinterpret_cast<const char*>(h->next);
                for (size_t line = 0; line < stride_ && line < 256; line += 64) __builtin_prefetch(next + line, 1);
            }
        }
        cache->out.store(cache->out.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    } else {
        // No cache: keep the batch's first block and give the rest back.
        h = header(popBatch());
        if (h->next) pushChain(h->next);
        uncachedOut_.fetch_add(1, std::memory_order_relaxed);
    }
    h->state = kOut;
    return blockOf(h);
}

MemoryPool::Header* MemoryPool::checkedHeader(void* block) const {
    auto* h = reinterpret_cast<Header*>(static_cast<std::byte*>(block) - headerSize_);
    if (h->owner != id_) {
        KELD_LOG_ERROR("block %p does not belong to memory pool %s", block, name_.c_str());
        fatalAssert(false);
    }
    if (h->state != kOut) {
        KELD_LOG_ERROR("block %p returned twice to memory pool %s", block, name_.c_str());
        fatalAssert(false);
    }
    return h;
}

void MemoryPool::release(void* block) {
    if (!block) return;
    Header* h = checkedHeader(block);
    h->state = kFree;
    if (ThreadCache* cache = localCache()) {
        if (cache->count == kCacheBlocks) flush(*cache, kBatchBlocks);
        cache->blocks[cache->count++] = block;
        cache->out.store(cache->out.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        return;
    }
    uncachedOut_.fetch_sub(1, std::memory_order_relaxed);
    pushBatch(&block, 1);
}

bool MemoryPool::grow() {
    ScopedLock guard(lock_);
    // Someone else grew the pool or returned a block while we waited.
    if (hasFreeBlocks()) return true;
    if (initialCount_ <= 0 || growCount_ <= 0) return false;

    const size_t chunkIndex = chunkCount_.load(std::memory_order_relaxed);
    const int32_t count = chunkBlocks(static_cast<uint32_t>(chunkIndex));
    const uint32_t first = blockCount_;
    size_t bytes = 0;
    if (first + static_cast<uint64_t>(count) > kMaxBlocks ||
        __builtin_mul_overflow(static_cast<size_t>(count), stride_, &bytes)) {
        KELD_LOG_ERROR("memory pool %s is too large to grow", name_.c_str());
        fatalAssert(false);
    }
    auto* base = static_cast<std::byte*>(::operator new(bytes, std::align_val_t(alignment_), std::nothrow));
    if (!base) {
        KELD_LOG_ERROR("out of memory growing memory pool %s by %d blocks", name_.c_str(), count);
        fatalAssert(false);
    }
    // Blocks are linked in address order, in batches; the last batch is
    // linked to whatever the head holds when the chunk is published.
    const auto blocks = static_cast<uint32_t>(count);
    for (uint32_t j = 0; j < blocks; ++j) {
        auto* h = new (base + static_cast<size_t>(j) * stride_) Header;
        h->index = first + j;
        h->owner = id_;
        h->state = kFree;
        const bool batchEnd = (j + 1) % kBatchBlocks == 0 || j + 1 == blocks;
        h->next = batchEnd ? nullptr : reinterpret_cast<Header*>(base + static_cast<size_t>(j + 1) * stride_);
        const bool batchStart = j % kBatchBlocks == 0;
        const bool nextBatch = batchStart && j + kBatchBlocks < blocks;
        h->nextBatch.store(nextBatch ? first + j + kBatchBlocks : kNone, std::memory_order_relaxed);
    }

    int segment;
    size_t offset;
    segmentOf(chunkIndex, &segment, &offset);
    std::atomic<std::byte*>* entries = segments_[segment].load(std::memory_order_relaxed);
    if (!entries) {
        entries = new (std::nothrow) std::atomic<std::byte*>[size_t{1} << segment]();
        if (!entries) {
            KELD_LOG_ERROR("out of memory growing memory pool %s", name_.c_str());
            fatalAssert(false);
        }
        segments_[segment].store(entries, std::memory_order_release);
    }
    entries[offset].store(base, std::memory_order_release);
    chunkCount_.store(chunkIndex + 1, std::memory_order_release);
    blockCount_ = first + blocks;

    // Batches may have been returned since the check above: keep them by
    // chaining them behind the new chunk instead of overwriting the head.
    auto* lastBatch = reinterpret_cast<Header*>(base + static_cast<size_t>((blocks - 1) / kBatchBlocks * kBatchBlocks) * stride_);
    uint64_t head = head_.load(std::memory_order_relaxed);
    do {
        lastBatch->nextBatch.store(indexOf(head), std::memory_order_relaxed);
    } while (!head_.compare_exchange_weak(head, pack(first, generationOf(head) + 1), std::memory_order_release,
                                          std::memory_order_relaxed));
    return true;
}

int32_t MemoryPool::inUse() const {
    std::lock_guard<std::mutex> guard(registryLock());
    int64_t out = uncachedOut_.load(std::memory_order_relaxed);
    for (const ThreadCache* cache = caches_; cache; cache = cache->next) out += cache->out.load(std::memory_order_relaxed);
    return static_cast<int32_t>(out);
}

void MemoryPool::destroy() {
    const int32_t out = inUse();
    if (out != 0) KELD_LOG_ERROR("memory pool %s destroyed with %d blocks in use", name_.c_str(), out);
    {
        // Caches (this thread's too) keep blocks of the chunks freed below:
        // mark them so that nobody touches those blocks again.
        std::lock_guard<std::mutex> registry(registryLock());
        for (ThreadCache* cache = caches_; cache; cache = cache->next) cache->orphaned = true;
        caches_ = nullptr;
        uncachedOut_.store(0, std::memory_order_relaxed);
        serial_.store(gSerials.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
    }
    ScopedLock guard(lock_);
    const size_t chunks = chunkCount_.load(std::memory_order_relaxed);
    for (size_t k = 0; k < chunks; ++k)
        ::operator delete(chunkBase(static_cast<uint32_t>(k)), std::align_val_t(alignment_));
    for (auto& segment : segments_) delete[] segment.exchange(nullptr);
    chunkCount_.store(0, std::memory_order_release);
    blockCount_ = 0;
    const uint64_t head = head_.load(std::memory_order_relaxed);
    head_.store(pack(kNone, generationOf(head) + 1), std::memory_order_release);
}

bool MemoryPool::hasFreeBlocks() const {
    if (indexOf(head_.load(std::memory_order_acquire)) != kNone) return true;
    const ThreadCache* cache = findLocalCache();
    return cache && (cache->count > 0 || cache->batch);
}

void* MemoryPool::chunk(size_t index) const {
    if (index >= chunkCount()) return nullptr;
    return chunkBase(static_cast<uint32_t>(index)) + headerSize_;
}

}  // namespace keld
