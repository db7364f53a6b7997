// The relay transport's threads under ThreadSanitizer: ping threads
// appending results while their owner drains them, and connections started
// and stopped again and again while their resolution threads still run.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "relay/common/MemoryPoolManager.h"
#include "relay/peer/RecordingConnectListener.h"
#include "relay/peer/RegionPing.h"
#include "relay/peer/UdpConnect.h"
#include "relay/support/SocketFixtures.h"

using namespace RelayKit::Transport::Internal;
using RelayKit::Common::RelayString;

TEST(RelayPeerStress, FourPingThreadsAppendWhileTheOwnerDrains) {
    constexpr int kThreads = 4;
    constexpr int kAttempts = 5;
    UdpFixture fixture(false, UdpFixture::ECHO);
    fixture.startThread();
    auto results = std::make_shared<PingResults>();
    for (int i = 0; i < kThreads; ++i) {
        auto* listener = new PingListener;
        ASSERT_TRUE(startPingThread(results, RelayString(fixture.address().c_str()), kAttempts, PING_BYTES,
                                    PING_BYTES_LENGTH, new UdpConnect(listener), listener));
    }
    std::vector<PingResult> drained;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (drained.size() < kThreads * kAttempts && std::chrono::steady_clock::now() < end) {
        for (auto& r : results->takeAll()) drained.push_back(std::move(r));
        std::this_thread::yield();
    }
    ASSERT_EQ(drained.size(), static_cast<size_t>(kThreads * kAttempts));
    for (const auto& r : drained) {
        EXPECT_GE(r.time, 0);
        EXPECT_TRUE(r.address == RelayString(fixture.address().c_str()));
    }
    // Each thread lets go of the list last: wait until all have finished.
    std::weak_ptr<PingResults> watch = results;
    results.reset();
    const auto done = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!watch.expired() && std::chrono::steady_clock::now() < done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(watch.expired());
    fixture.stopThread();
}

// Resolution threads end on their own time, each freeing its own blocks:
// waited for, so no later test sees their blocks come back.
namespace {
void waitForRelayPoolBlocks(size_t count) {
    auto& pools = RelayKit::Common::MemoryManagement::Internal::MemoryPoolManager::instance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pools.liveBlockCount() > count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
}  // namespace

TEST(RelayPeerStress, RestartsRaceTheirResolutions) {
    auto& pools = RelayKit::Common::MemoryManagement::Internal::MemoryPoolManager::instance();
    const size_t before = pools.liveBlockCount();
    UdpFixture first(false, UdpFixture::SILENT);
    UdpFixture second(true, UdpFixture::SILENT);
    RecordingConnectListener listener;
    auto* udp = new UdpConnect(&listener);
    const unsigned char hello[] = {7};
    constexpr int kCycles = 200;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        listener.reports.clear();
        ASSERT_TRUE(udp->startConnection(RelayString(first.address().c_str())));
        // Sometimes the first attempt's thread is already done, sometimes not.
        if (cycle % 2) udp->service();
        udp->stopConnection();
        ASSERT_TRUE(udp->startConnection(RelayString(second.address().c_str())));
        ASSERT_TRUE(serviceUntil(*udp, [&] { return listener.count(ConnectReport::CONNECT) > 0; }, 10000));
        ASSERT_EQ(listener.reports[0].error, 0) << "cycle " << cycle;
        ASSERT_TRUE(udp->isIPv6());
        ASSERT_EQ(udp->send(hello, 1), 0);
        udp->service();
        udp->stopConnection();
    }
    udp->release();
    int reached = 0;
    for (int i = 0; i < 200 && reached < kCycles; ++i) reached += static_cast<int>(second.pump(10).size());
    EXPECT_EQ(reached, kCycles);
    EXPECT_EQ(first.pump(0).size(), 0u);
    // A stopped attempt's thread may still be resolving.
    waitForRelayPoolBlocks(before);
    EXPECT_EQ(pools.liveBlockCount(), before);
}

TEST(RelayPeerStress, OwnersLetGoWhileTheirThreadsResolve) {
    auto& pools = RelayKit::Common::MemoryManagement::Internal::MemoryPoolManager::instance();
    const size_t before = pools.liveBlockCount();
    UdpFixture fixture;
    RecordingConnectListener listener;
    for (int i = 0; i < 50; ++i) {
        auto* udp = new UdpConnect(&listener);
        ASSERT_TRUE(udp->startConnection(RelayString(fixture.address().c_str())));
        udp->release();
    }
    // No report ever comes: nobody polls them; each thread frees its own.
    EXPECT_TRUE(listener.reports.empty());
    // The pool test after counts them.
    waitForRelayPoolBlocks(before);
    EXPECT_EQ(pools.liveBlockCount(), before);
}
