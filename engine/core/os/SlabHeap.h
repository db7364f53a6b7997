#pragma once
// Blocks bumped out of 64 KB slabs by one owner, such as a reader filling a
// tree: the pieces lie together in the order they were made, and taking one
// costs a pointer bump. Any thread may give a block back. A slab goes back to
// the heap once its owner has moved past it and every block of it came back,
// so a block that outlives the rest of its slab keeps the whole slab.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace keld {

class SlabHeap {
public:
    static constexpr size_t kSlabBytes = size_t(64) << 10;
    // Larger blocks are not for slabs: the caller takes them elsewhere.
    static constexpr size_t kMaxBlock = size_t(8) << 10;
    static constexpr size_t kAlignment = 8;

    SlabHeap() = default;
    SlabHeap(const SlabHeap&) = delete;
    SlabHeap& operator=(const SlabHeap&) = delete;
    ~SlabHeap() { retire(); }

    // A block of at least `bytes` (1 to kMaxBlock), aligned to kAlignment.
    // Only the owner takes. Throws std::bad_alloc when no slab can be had,
    // std::length_error past kMaxBlock.
    void* take(size_t bytes) {
        bytes = (bytes + kAlignment - 1) & ~(kAlignment - 1);
        if (size_t(end_ - next_) < bytes) return takeFromNewSlab(bytes);
        void* block = next_;
        next_ += bytes;
        ++taken_;
        return block;
    }
    // Gives back a block that take() handed out, from any thread.
    static void give(void* block) noexcept;
    // Lets go of the current slab; the next take starts a new one.
    void retire() noexcept;
    // Slabs not yet back with the heap, in the whole process.
    static size_t liveSlabs();

private:
    struct Slab;
    void* takeFromNewSlab(size_t bytes);

    Slab* slab_ = nullptr;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    uint32_t taken_ = 0;  // blocks taken from the current slab
};

}  // namespace keld
