#include "engine/core/os/MemoryPool.h"

#include <bit>
#include <new>

#include "engine/core/os/Log.h"

namespace keld {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;   // end of the free list
constexpr uint32_t kTaken = 0xFFFFFFFEu;  // link of a block that is out
// Keeps block indices clear of the two marks and the in-use count in range.
constexpr uint64_t kMaxBlocks = 0x7FFFFFFFu;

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

}  // namespace

struct MemoryPool::Header {
    std::atomic<uint32_t> next;  // next free block, kNone, or kTaken while out
    uint32_t index;              // this block's index; set once when its chunk is made
    const MemoryPool* owner;     // set once as well; tells a foreign block on return
};

MemoryPool::MemoryPool(const char* name, size_t blockSize, int32_t initialCount, int32_t growCount,
                       size_t alignment)
    : name_(name ? name : ""),
      blockSize_(blockSize),
      initialCount_(initialCount),
      growCount_(growCount),
      head_(pack(kNone, 0)) {
    fatalAssert(std::has_single_bit(alignment));
    alignment_ = alignment < alignof(Header) ? alignof(Header) : alignment;
    headerSize_ = roundUp(sizeof(Header), alignment_);
    stride_ = headerSize_ + roundUp(blockSize_, alignment_);
}

MemoryPool::~MemoryPool() { destroy(); }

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

void* MemoryPool::allocate() {
    inUse_.fetch_add(1, std::memory_order_relaxed);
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
        // The block may be taken by another thread meanwhile; its link is
        // then stale, but the generation in head_ has moved on as well, so
        // the swap below fails and we start over. Blocks are never freed
        // while the pool lives, so the read itself is safe.
        Header* h = header(index);
        const uint32_t next = h->next.load(std::memory_order_relaxed);
        if (head_.compare_exchange_weak(head, pack(next, generationOf(head) + 1), std::memory_order_acq_rel,
                                        std::memory_order_acquire)) {
            h->next.store(kTaken, std::memory_order_relaxed);
            return reinterpret_cast<std::byte*>(h) + headerSize_;
        }
        backoff.pause();
    }
}

void MemoryPool::release(void* block) {
    if (!block) return;
    auto* h = reinterpret_cast<Header*>(static_cast<std::byte*>(block) - headerSize_);
    if (h->owner != this) {
        KELD_LOG_ERROR("block %p does not belong to memory pool %s", block, name_.c_str());
        fatalAssert(false);
    }
    if (h->next.load(std::memory_order_relaxed) != kTaken) {
        KELD_LOG_ERROR("block %p returned twice to memory pool %s", block, name_.c_str());
        fatalAssert(false);
    }
    const uint32_t index = h->index;
    inUse_.fetch_sub(1, std::memory_order_relaxed);
    uint64_t head = head_.load(std::memory_order_relaxed);
    Backoff backoff;
    for (;;) {
        h->next.store(indexOf(head), std::memory_order_relaxed);
        if (head_.compare_exchange_weak(head, pack(index, generationOf(head) + 1), std::memory_order_release,
                                        std::memory_order_relaxed))
            break;
        backoff.pause();
    }
}

bool MemoryPool::grow() {
    ScopedLock guard(lock_);
    // Someone else grew the pool or returned a block while we waited.
    if (indexOf(head_.load(std::memory_order_acquire)) != kNone) return true;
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
    // Blocks are linked in address order; the last one is linked to whatever
    // the head holds when the chunk is published.
    for (int32_t j = 0; j < count; ++j) {
        auto* h = new (base + static_cast<size_t>(j) * stride_) Header;
        h->index = first + static_cast<uint32_t>(j);
        h->owner = this;
        h->next.store(first + static_cast<uint32_t>(j) + 1, std::memory_order_relaxed);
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
    blockCount_ = first + static_cast<uint32_t>(count);

    // Blocks may have been returned since the check above: keep them by
    // chaining them behind the new chunk instead of overwriting the head.
    auto* last = reinterpret_cast<Header*>(base + static_cast<size_t>(count - 1) * stride_);
    uint64_t head = head_.load(std::memory_order_relaxed);
    do {
        last->next.store(indexOf(head), std::memory_order_relaxed);
    } while (!head_.compare_exchange_weak(head, pack(first, generationOf(head) + 1), std::memory_order_release,
                                          std::memory_order_relaxed));
    return true;
}

void MemoryPool::destroy() {
    ScopedLock guard(lock_);
    const int32_t out = inUse_.load(std::memory_order_relaxed);
    if (out != 0) KELD_LOG_ERROR("memory pool %s destroyed with %d blocks in use", name_.c_str(), out);
    const size_t chunks = chunkCount_.load(std::memory_order_relaxed);
    for (size_t k = 0; k < chunks; ++k)
        ::operator delete(chunkBase(static_cast<uint32_t>(k)), std::align_val_t(alignment_));
    for (auto& segment : segments_) delete[] segment.exchange(nullptr);
    chunkCount_.store(0, std::memory_order_release);
    blockCount_ = 0;
    inUse_.store(0, std::memory_order_relaxed);
    const uint64_t head = head_.load(std::memory_order_relaxed);
    head_.store(pack(kNone, generationOf(head) + 1), std::memory_order_release);
}

bool MemoryPool::hasFreeBlocks() const { return indexOf(head_.load(std::memory_order_acquire)) != kNone; }

void* MemoryPool::chunk(size_t index) const {
    if (index >= chunkCount()) return nullptr;
    return chunkBase(static_cast<uint32_t>(index)) + headerSize_;
}

}  // namespace keld
