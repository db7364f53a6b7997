// Detached threads: the function runs once and the start block goes back.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "relay/common/DetachedThread.h"
#include "relay/common/MemoryPoolManager.h"

using RelayKit::Common::MemoryManagement::Internal::MemoryPoolManager;

namespace {

void countDetachedCall(void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }

// A bounded wait for another thread: a thread that never runs fails the
// test instead of hanging it.
template <class Done>
bool awaitDetached(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

TEST(RelayDetachedThread, RunsTheFunctionOnceAndReleasesItsStartBlock) {
    const size_t before = MemoryPoolManager::instance().liveBlockCount();
    std::atomic<int> calls{0};
    ASSERT_TRUE(RelayKit::Common::startDetachedThread(&countDetachedCall, &calls));
    EXPECT_TRUE(awaitDetached([&] { return calls.load() == 1; }));
    EXPECT_TRUE(awaitDetached([&] { return MemoryPoolManager::instance().liveBlockCount() == before; }));
    EXPECT_EQ(calls.load(), 1);
}

TEST(RelayDetachedThread, WithoutAFunctionStartsNothing) {
    const size_t before = MemoryPoolManager::instance().liveBlockCount();
    EXPECT_FALSE(RelayKit::Common::startDetachedThread(nullptr, nullptr));
    EXPECT_EQ(MemoryPoolManager::instance().liveBlockCount(), before);
}
