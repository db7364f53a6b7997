#include "engine/core/os/SlabHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace keld {
namespace {

struct Taken {
    unsigned char* at;
    size_t bytes;
};

// Fills each block with its own byte so that overlapping blocks show.
void stamp(const Taken& t, size_t index) { std::memset(t.at, int(index & 0xFF), t.bytes); }
bool stampHolds(const Taken& t, size_t index) {
    for (size_t k = 0; k < t.bytes; ++k) {
        if (t.at[k] != (index & 0xFF)) return false;
    }
    return true;
}

TEST(SlabHeap, BlocksAreAlignedApartAndInTakeOrderWithinASlab) {
    const size_t before = SlabHeap::liveSlabs();
    std::vector<Taken> taken;
    {
        SlabHeap heap;
        const size_t sizes[] = {1, 7, 8, 13, 32, 100, SlabHeap::kMaxBlock};
        size_t newSlabs = 0;
        for (size_t k = 0; k < 200; ++k) {
            const size_t bytes = sizes[k % std::size(sizes)];
            auto* at = static_cast<unsigned char*>(heap.take(bytes));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % SlabHeap::kAlignment, 0u);
            if (!taken.empty()) {
                const Taken& last = taken.back();
                if (at >= last.at + last.bytes && at < last.at + SlabHeap::kSlabBytes) {
                    EXPECT_LT(size_t(at - (last.at + last.bytes)), SlabHeap::kAlignment) << k;
                } else {
                    ++newSlabs;
                }
            }
            taken.push_back({at, bytes});
            stamp(taken.back(), k);
        }
        EXPECT_GE(newSlabs, 200 / std::size(sizes) * SlabHeap::kMaxBlock / SlabHeap::kSlabBytes);
        EXPECT_EQ(SlabHeap::liveSlabs() - before, newSlabs + 1);
        for (size_t k = 0; k < taken.size(); ++k) EXPECT_TRUE(stampHolds(taken[k], k)) << k;
        EXPECT_THROW(heap.take(SlabHeap::kSlabBytes), std::length_error);
    }
    // The owner is gone; its slabs stay while any of their blocks is out.
    EXPECT_GT(SlabHeap::liveSlabs(), before);
    for (size_t k = 0; k < taken.size(); ++k) {
        EXPECT_TRUE(stampHolds(taken[k], k)) << k;
        SlabHeap::give(taken[k].at);
    }
    EXPECT_EQ(SlabHeap::liveSlabs(), before);
}

TEST(SlabHeap, ASlabGoesBackWhenItsLastBlockComesBackFromAnyThread) {
    const size_t before = SlabHeap::liveSlabs();
    SlabHeap heap;
    // Every block back before the owner moves on: the slab stays for it.
    void* first = heap.take(64);
    SlabHeap::give(first);
    EXPECT_EQ(SlabHeap::liveSlabs(), before + 1);
    heap.retire();
    EXPECT_EQ(SlabHeap::liveSlabs(), before);

    // Blocks of several slabs given back by other threads while the owner keeps taking.
    std::vector<void*> blocks;
    for (int k = 0; k < 4000; ++k) blocks.push_back(heap.take(48));
    std::vector<std::thread> givers;
    for (int t = 0; t < 4; ++t) {
        givers.emplace_back([&blocks, t] {
            for (size_t k = size_t(t); k < blocks.size(); k += 4) SlabHeap::give(blocks[k]);
        });
    }
    for (int k = 0; k < 2000; ++k) SlabHeap::give(heap.take(48));
    for (auto& g : givers) g.join();
    EXPECT_EQ(SlabHeap::liveSlabs(), before + 1);  // the owner's current slab
    heap.retire();
    EXPECT_EQ(SlabHeap::liveSlabs(), before);
}

}  // namespace
}  // namespace keld
