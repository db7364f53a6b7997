// Many threads taking and returning blocks of one pool at once, with bursts
// that force the pool to grow while the others keep going. Run under
// ThreadSanitizer; a block handed to two threads shows up both as a race and
// as a stamp overwritten by the other thread.

#include "engine/core/os/MemoryPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Stamp {
    uint32_t thread;
    uint32_t serial;
    uint64_t check;
};

uint64_t checkOf(uint32_t thread, uint32_t serial) {
    return (static_cast<uint64_t>(thread) << 32 | serial) * 0x9E3779B97F4A7C15ull;
}

class Worker {
public:
    Worker(keld::MemoryPool& pool, uint32_t id, std::atomic<int>& faults) : pool_(pool), id_(id), faults_(faults) {}

    void* take() {
        auto* s = static_cast<Stamp*>(pool_.allocate());
        ++serial_;
        *s = Stamp{id_, serial_, checkOf(id_, serial_)};
        return s;
    }

    void giveBack(void* block) {
        const auto* s = static_cast<Stamp*>(block);
        if (s->thread != id_ || s->check != checkOf(s->thread, s->serial)) faults_.fetch_add(1);
        pool_.release(block);
    }

private:
    keld::MemoryPool& pool_;
    uint32_t id_;
    uint32_t serial_ = 0;
    std::atomic<int>& faults_;
};

TEST(MemoryPoolStress, EightThreadsNeverShareABlockAndLoseNone) {
    constexpr int kThreads = 8;
    constexpr int kIterations = 200'000;  // one take and one return each
    constexpr int kHeld = 8;                // blocks each thread keeps out in turn
    constexpr int kBurstEvery = 1 << 15;
    constexpr int kBurst = 256;  // extra blocks held at once, so the pool must grow

    keld::MemoryPool pool("StressPool", sizeof(Stamp), 32, 16);
    std::atomic<int> faults{0};
    std::atomic<int> ready{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Worker w(pool, static_cast<uint32_t>(t + 1), faults);
            void* ring[kHeld] = {};
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int i = 0; i < kIterations; ++i) {
                void*& slot = ring[i % kHeld];
                if (slot) w.giveBack(slot);
                slot = w.take();
                // Threads burst at different moments, so growth overlaps
                // plain takes and returns of the others.
                if (i % kBurstEvery == t * (kBurstEvery / kThreads)) {
                    std::vector<void*> burst;
                    for (int k = 0; k < kBurst; ++k) burst.push_back(w.take());
                    for (void* b : burst) w.giveBack(b);
                }
            }
            for (void* b : ring)
                if (b) w.giveBack(b);
        });
    }
    for (auto& th : threads) th.join();

    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(pool.inUse(), 0);

    // Every block of every chunk is back on the free list exactly once.
    const size_t chunks = pool.chunkCount();
    ASSERT_GE(chunks, 2u);
    const size_t capacity = 32 + (chunks - 1) * 16;
    std::set<void*> free;
    while (pool.hasFreeBlocks()) free.insert(pool.allocate());
    EXPECT_EQ(pool.chunkCount(), chunks);
    EXPECT_EQ(free.size(), capacity);
    EXPECT_EQ(pool.inUse(), static_cast<int32_t>(capacity));
    for (void* b : free) pool.release(b);
}

}  // namespace
