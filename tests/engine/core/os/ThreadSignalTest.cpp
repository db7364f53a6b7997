#include "engine/core/os/ThreadSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "support/BoundedWait.h"
#include "support/TestClock.h"

namespace {

using keld::ThreadSignal;

void awaitWaiter(const ThreadSignal& signal) {
    ASSERT_TRUE(eventually([&] { return signal.isWaiting(); })) << "no thread came to wait";
}

TEST(ThreadSignal, HandsValuesOverOldestFirst) {
    ThreadSignal signal;
    signal.post(7);
    signal.post(9);
    EXPECT_EQ(signal.wait(), 7);
    EXPECT_EQ(signal.wait(), 9);

    // Across threads: the waiter blocks first, then receives both in order.
    std::vector<int> received;
    std::thread waiter([&] {
        received.push_back(signal.wait());
        received.push_back(signal.wait());
    });
    awaitWaiter(signal);
    signal.post(7);
    signal.post(9);
    waiter.join();
    EXPECT_EQ(received, (std::vector<int>{7, 9}));
    EXPECT_FALSE(signal.isWaiting());
}

TEST(ThreadSignal, ResetDropsEarlierPosts) {
    ThreadSignal signal;
    signal.post(1);  // stale: posted before the waiter arrived
    int got = -1;
    std::thread waiter([&] { got = signal.wait(true); });
    awaitWaiter(signal);
    signal.post(2);
    waiter.join();
    EXPECT_EQ(got, 2);

    signal.post(3);
    EXPECT_EQ(signal.waitFor(0.0, true), std::nullopt);
}

TEST(ThreadSignal, BoundedWaitFollowsTheProcessClock) {
    FakeClockScope fake;
    ThreadSignal signal;

    // Nothing posted: the wait ends only when the fake clock passes the bound,
    // however much real time goes by.
    std::atomic<bool> done{false};
    std::optional<int> result = 5;
    std::thread waiter([&] {
        result = signal.waitFor(0.001);
        done = true;
    });
    awaitWaiter(signal);
    fake.awaitPolls(5, done);  // several real milliseconds of polling
    EXPECT_FALSE(done);
    fake.clock.advance(0.0005);
    fake.awaitPolls(3, done);
    EXPECT_FALSE(done);
    fake.clock.advance(0.0006);
    waiter.join();
    EXPECT_EQ(result, std::nullopt);
    EXPECT_FALSE(signal.isWaiting());

    // A post inside the bound wins.
    std::thread second([&] { result = signal.waitFor(5.0); });
    awaitWaiter(signal);
    fake.clock.advance(4.9);
    signal.post(3);
    second.join();
    EXPECT_EQ(result, 3);

    // A bound of 0 or less takes only what is there already.
    signal.post(4);
    EXPECT_EQ(signal.waitFor(0.0), 4);
    EXPECT_EQ(signal.waitFor(-1.0), std::nullopt);
}

TEST(ThreadSignal, BoundedWaitOnTheRealClockIsNeverEarly) {
    ThreadSignal signal;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(signal.waitFor(0.02), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
