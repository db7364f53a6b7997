// The engine's locks and the thread signal under contention, for
// ThreadSanitizer: the guarded counters are plain ints, so a lock that fails
// to order its holders shows up as a race or a wrong total.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/os/Mutex.h"
#include "engine/core/os/ThreadSignal.h"

namespace {

template <class Lock>
void hammer(Lock& lock, long& counter, int threads, int rounds) {
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                lock.lock();
                lock.lock();  // recursive take
                ++counter;
                lock.unlock();
                ++counter;
                lock.unlock();
            }
        });
    }
    for (auto& w : workers) w.join();
}

TEST(LockStress, LocksKeepHoldersApart) {
    constexpr int kThreads = 4, kRounds = 50'000;
    keld::Mutex mutex;
    long mutexCounter = 0;
    hammer(mutex, mutexCounter, kThreads, kRounds);
    EXPECT_EQ(mutexCounter, 2L * kThreads * kRounds);

    keld::ThreadLock threadLock;
    long threadLockCounter = 0;
    hammer(threadLock, threadLockCounter, kThreads, kRounds);
    EXPECT_EQ(threadLockCounter, 2L * kThreads * kRounds);
}

TEST(LockStress, SignalsPingPongInOrder) {
    constexpr int kRounds = 20'000;
    keld::ThreadSignal ping, pong;
    int shared = 0;  // handed back and forth, never touched by both at once
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            const int v = ping.wait();
            if (v != i) ADD_FAILURE() << "expected " << i << " got " << v;
            shared += 1;
            pong.post(v);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ping.post(i);
        EXPECT_EQ(pong.wait(), i);
        shared += 1;
    }
    other.join();
    EXPECT_EQ(shared, 2 * kRounds);
}

}  // namespace
