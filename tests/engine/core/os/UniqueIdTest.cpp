#include "engine/core/os/UniqueId.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

using keld::nextUniqueId;

TEST(UniqueIdDeathTest, FirstIdIsOne) {
    // A fresh process, whatever other tests drew before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(nextUniqueId() == 1 && nextUniqueId() == 2 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(UniqueId, NeverRepeatsAcrossThreads) {
    constexpr int kThreads = 4, kEach = 5000;
    std::vector<std::vector<int32_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kEach; ++i) drawn[t].push_back(nextUniqueId());
        });
    for (std::thread& thread : threads) thread.join();

    std::vector<int32_t> all;
    for (const auto& ids : drawn) {
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        all.insert(all.end(), ids.begin(), ids.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // No gaps either: every id handed out in the run is one of these.
    EXPECT_EQ(all.back() - all.front() + 1, kThreads * kEach);
}
