// Eight threads allocating and releasing mixed blocks through the relay
// client's pools at once. Run under ThreadSanitizer; a block handed to two
// threads shows up as a race and as a stamp overwritten by the other thread,
// and every block must be back when they finish.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "relay/common/MemoryManagement.h"
#include "relay/common/MemoryPoolManager.h"
#include "relay/common/RelayString.h"

namespace MM = RelayKit::Common::MemoryManagement;

namespace {

struct RelayStressStamp {
    uint32_t thread;
    uint32_t serial;
};

}  // namespace

TEST(RelayPoolStress, EightThreadsMixedAllocationsShareNoBlockAndReturnAll) {
    constexpr int kThreads = 8;
    constexpr int kAllocations = 2000;
    constexpr int kHeld = 16;
    auto& pools = MM::Internal::MemoryPoolManager::instance();
    const size_t before = pools.liveBlockCount();
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &faults] {
            void* held[kHeld] = {};
            uint32_t x = 2654435761u * static_cast<uint32_t>(t + 1);
            for (int i = 0; i < kAllocations; ++i) {
                x = x * 1664525u + 1013904223u;
                void*& slot = held[(x >> 4) % kHeld];
                if (slot) {
                    RelayStressStamp s;
                    std::memcpy(&s, slot, sizeof s);
                    if (s.thread != static_cast<uint32_t>(t)) faults.fetch_add(1);
                    MM::deallocate(slot);
                }
                // Mostly pooled sizes, now and then a block for the system.
                const size_t size = (x >> 12) % 64 == 0 ? 40000 : 8 + (x >> 12) % 2000;
                slot = MM::reallocate(MM::allocate(size / 2 + 8), size);
                const RelayStressStamp s{static_cast<uint32_t>(t), static_cast<uint32_t>(i)};
                std::memcpy(slot, &s, sizeof s);
                if (i % 1000 == 0) {
                    RelayKit::Common::RelayString text(L"thread ");
                    text += t;
                    text += text;
                }
            }
            for (void* p : held) MM::deallocate(p);
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(pools.liveBlockCount(), before);
}
