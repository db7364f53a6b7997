// Producers queue work for the main thread while it drains: every piece runs
// exactly once, on the main thread, and a producer's pieces keep their order.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/os/WorkQueues.h"

namespace {

TEST(WorkQueuesStress, ProducersAndADrainingMainThread) {
    constexpr int kProducers = 4, kPieces = 5000;
    keld::resetWorkQueues();
    keld::recordMainThread();
    const std::thread::id main = std::this_thread::get_id();
    std::vector<int> lastSeen(kProducers, -1);  // touched by the main thread only
    long ran = 0;
    bool ordered = true, onMain = true;
    std::atomic<int> producing{kProducers};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPieces; ++i) {
                keld::runOnThread(keld::kWorkMainThread, [&, p, i] {
                    ordered = ordered && lastSeen[p] == i - 1;
                    onMain = onMain && std::this_thread::get_id() == main;
                    lastSeen[p] = i;
                    ++ran;
                });
            }
            producing.fetch_sub(1);
        });
    }
    while (producing.load() > 0) keld::drainThreadQueue(keld::kWorkMainThread);
    for (auto& t : producers) t.join();
    keld::drainThreadQueue(keld::kWorkMainThread);
    EXPECT_EQ(ran, long{kProducers} * kPieces);
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(onMain);
    keld::resetWorkQueues();
}

}  // namespace
