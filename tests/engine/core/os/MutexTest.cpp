#include "engine/core/os/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/BoundedWait.h"

namespace {

using keld::Mutex;
using keld::ScopedLock;
using keld::ThreadLock;

template <class Lock>
class RecursiveLockTest : public ::testing::Test {};
using LockTypes = ::testing::Types<Mutex, ThreadLock>;
TYPED_TEST_SUITE(RecursiveLockTest, LockTypes);

// The owner may take the lock again; another thread gets it only after every
// take has been given back.
TYPED_TEST(RecursiveLockTest, FreeOnlyWhenEveryTakeIsGivenBack) {
    TypeParam lock;
    EXPECT_EQ(lock.holdCount(), 0);
    EXPECT_FALSE(lock.isHeldByCurrentThread());
    for (int n = 1; n <= 3; ++n) {
        lock.lock();
        EXPECT_EQ(lock.holdCount(), n);
    }
    EXPECT_TRUE(lock.isHeldByCurrentThread());

    std::atomic<bool> started{false}, acquired{false};
    std::thread other([&] {
        started = true;
        lock.lock();
        acquired = true;
        EXPECT_EQ(lock.holdCount(), 1);
        EXPECT_TRUE(lock.isHeldByCurrentThread());
        lock.unlock();
    });
    ASSERT_TRUE(eventually([&] { return started.load(); }));

    for (int n = 2; n >= 1; --n) {
        lock.unlock();
        EXPECT_EQ(lock.holdCount(), n);
        EXPECT_TRUE(lock.isHeldByCurrentThread());
        EXPECT_FALSE(acquired);
    }
    lock.unlock();
    EXPECT_FALSE(lock.isHeldByCurrentThread());
    other.join();
    EXPECT_TRUE(acquired);
    EXPECT_EQ(lock.holdCount(), 0);
}

TEST(Mutex, CountsWaitersAndScopedLockReleases) {
    Mutex mutex;
    std::atomic<bool> acquired{false};
    std::thread other;
    {
        ScopedLock outer(mutex);
        ScopedLock inner(mutex);
        EXPECT_EQ(mutex.holdCount(), 2);
        other = std::thread([&] {
            ScopedLock guard(mutex);
            acquired = true;
        });
        ASSERT_TRUE(eventually([&] { return mutex.waitingCount() == 1; }));
        EXPECT_FALSE(acquired);
    }
    other.join();
    EXPECT_TRUE(acquired);
    EXPECT_EQ(mutex.waitingCount(), 0);
    EXPECT_EQ(mutex.holdCount(), 0);
}

TEST(MutexDeathTest, UnlockWithoutHoldingStops) {
    EXPECT_DEATH(
        {
            Mutex mutex;
            mutex.unlock();
        },
        "fatal assertion failed");
    EXPECT_DEATH(
        {
            ThreadLock lock;
            lock.unlock();
        },
        "fatal assertion failed");
    // Held by another thread is not held by the caller.
    EXPECT_DEATH(
        {
            Mutex mutex;
            std::thread([&] { mutex.lock(); }).join();
            mutex.unlock();
        },
        "fatal assertion failed");
}

}  // namespace
