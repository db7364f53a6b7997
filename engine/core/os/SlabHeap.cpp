#include "engine/core/os/SlabHeap.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace keld {

namespace {

// A slab's count starts this high and its owner takes off what it did not
// hand out when it moves on; each block given back takes off one. Whoever
// brings it to zero frees the slab, so the owner needs no atomic per take.
constexpr uint32_t kOwnerShare = uint32_t(1) << 30;
static_assert(SlabHeap::kSlabBytes / SlabHeap::kAlignment < kOwnerShare);

// Blocks start a cache line in: threads giving back blocks write the count,
// not the blocks' line.
constexpr size_t kFirstBlock = 64;

std::atomic<size_t> gLiveSlabs{0};

void freeSlab(void* slab) noexcept {
    std::free(slab);
    gLiveSlabs.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

struct SlabHeap::Slab {
    std::atomic<uint32_t> live;
};

static_assert(sizeof(std::atomic<uint32_t>) <= kFirstBlock);

void* SlabHeap::takeFromNewSlab(size_t bytes) {
    if (bytes > kMaxBlock) throw std::length_error("block too large for a slab");
    retire();
    void* memory = std::aligned_alloc(kSlabBytes, kSlabBytes);
    if (!memory) throw std::bad_alloc();
    gLiveSlabs.fetch_add(1, std::memory_order_relaxed);
    slab_ = new (memory) Slab{};
    slab_->live.store(kOwnerShare, std::memory_order_relaxed);
    next_ = static_cast<std::byte*>(memory) + kFirstBlock;
    end_ = static_cast<std::byte*>(memory) + kSlabBytes;
    return take(bytes);
}

void SlabHeap::retire() noexcept {
    if (!slab_) return;
    const uint32_t unused = kOwnerShare - taken_;
    if (slab_->live.fetch_sub(unused, std::memory_order_acq_rel) == unused) freeSlab(slab_);
    slab_ = nullptr;
    next_ = end_ = nullptr;
    taken_ = 0;
}

void SlabHeap::give(void* block) noexcept {
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kSlabBytes - 1));
    if (slab->live.fetch_sub(1, std::memory_order_acq_rel) == 1) freeSlab(slab);
}

size_t SlabHeap::liveSlabs() { return gLiveSlabs.load(std::memory_order_relaxed); }

}  // namespace keld
