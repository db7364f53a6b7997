// The region ping thread against real loopback sockets, timed on a faked
// relay clock: answers, silence, refusals and names that never resolve.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "relay/peer/RegionPing.h"
#include "relay/peer/TConnect.h"
#include "relay/peer/UdpConnect.h"
#include "relay/support/RelayFakeClock.h"
#include "relay/support/SocketFixtures.h"

using namespace RelayKit::Transport::Internal;
using RelayKit::Common::RelayString;

namespace {

// Starts a UDP ping as an engine's pingServer would: the listener and the
// connection made on the caller's thread.
bool startUdpPing(const std::shared_ptr<PingResults>& results, const std::string& address, int attempts) {
    auto* listener = new PingListener;
    auto* connection = new UdpConnect(listener);
    return startPingThread(results, RelayString(address.c_str()), attempts, PING_BYTES, PING_BYTES_LENGTH,
                           connection, listener);
}

// Waits (bounded) until `count` results arrived; the results, in order.
std::vector<int> awaitPingResults(PingResults& results, size_t count, int limitMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (results.size() < count && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<int> times;
    for (const auto& r : results.takeAll()) times.push_back(r.time);
    return times;
}

// Lets go of the test's hold on the list and waits (bounded) until the ping
// threads freed theirs: nothing of them outlives the test.
bool awaitPingThreadsDone(std::shared_ptr<PingResults>& results, int limitMs = 5000) {
    std::weak_ptr<PingResults> watch = results;
    results.reset();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!watch.expired() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return watch.expired();
}

}  // namespace

TEST(RegionPing, ThePingBytes) {
    ASSERT_EQ(PING_BYTES_LENGTH, 13);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(PING_BYTES[i], 0x7D);
    EXPECT_EQ(PING_BYTES[12], 0x00);
}

TEST(RegionPing, AnEchoAnswersEveryAttemptInOrder) {
    RelayFakeClock clock(5000);
    UdpFixture fixture(false, UdpFixture::ECHO);
    std::vector<std::vector<uint8_t>> seen;
    std::mutex seenLock;
    fixture.onDatagram = [&](const std::vector<uint8_t>& d) {
        std::lock_guard<std::mutex> lock(seenLock);
        seen.push_back(d);
    };
    fixture.startThread();
    auto results = std::make_shared<PingResults>();
    ASSERT_TRUE(startUdpPing(results, fixture.address(), 3));
    const auto times = awaitPingResults(*results, 3);
    EXPECT_EQ(times, (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(awaitPingThreadsDone(results));
    fixture.stopThread();
    std::lock_guard<std::mutex> lock(seenLock);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::vector<uint8_t>(PING_BYTES, PING_BYTES + PING_BYTES_LENGTH));
}

TEST(RegionPing, AnAddressThatNeverResolvesGivesTheTimeoutPerAttempt) {
    RelayFakeClock clock(5000);
    auto results = std::make_shared<PingResults>();
    ASSERT_TRUE(startUdpPing(results, "relay-test.invalid", 2));
    EXPECT_EQ(awaitPingResults(*results, 2), (std::vector<int>{800, 800}));
    EXPECT_TRUE(awaitPingThreadsDone(results));
}

TEST(RegionPing, SilenceLastsUntilTheTimeoutHasPassed) {
    RelayFakeClock clock(5000);
    UdpFixture fixture(true, UdpFixture::SILENT);
    // The clock moves on only once a ping has arrived, so the attempt waits
    // for it and then runs out.
    fixture.onDatagram = [&](const std::vector<uint8_t>&) { clock.step(801); };
    fixture.startThread();
    auto results = std::make_shared<PingResults>();
    ASSERT_TRUE(startUdpPing(results, fixture.address(), 2));
    EXPECT_EQ(awaitPingResults(*results, 2), (std::vector<int>{801, 801}));
    EXPECT_TRUE(awaitPingThreadsDone(results));
    fixture.stopThread();
}

TEST(RegionPing, AnAnswerCountsForItsOwnAttemptOnly) {
    RelayFakeClock clock(5000);
    UdpFixture fixture(false, UdpFixture::SILENT);
    std::atomic<int> pings{0};
    // Answers the first ping only; the second runs out.
    fixture.onDatagram = [&](const std::vector<uint8_t>& d) {
        if (pings.fetch_add(1) == 0)
            fixture.sendToPeer(d);
        else
            clock.step(900);
    };
    fixture.startThread();
    auto results = std::make_shared<PingResults>();
    ASSERT_TRUE(startUdpPing(results, fixture.address(), 2));
    EXPECT_EQ(awaitPingResults(*results, 2), (std::vector<int>{0, 900}));
    EXPECT_TRUE(awaitPingThreadsDone(results));
    fixture.stopThread();
}

TEST(RegionPing, ARefusalCountsAsTheAnswer) {
    RelayFakeClock clock(5000);
    UdpFixture fixture(false, UdpFixture::CLOSED);
    auto results = std::make_shared<PingResults>();
    ASSERT_TRUE(startUdpPing(results, fixture.address(), 1));
    EXPECT_EQ(awaitPingResults(*results, 1), (std::vector<int>{0}));
    EXPECT_TRUE(awaitPingThreadsDone(results));
}

TEST(RegionPing, OverTcpToAnEchoingListener) {
    RelayFakeClock clock(5000);
    TcpFixture fixture;
    auto results = std::make_shared<PingResults>();
    auto* listener = new PingListener;
    ASSERT_TRUE(startPingThread(results, RelayString(fixture.address().c_str()), 1, PING_BYTES, PING_BYTES_LENGTH,
                                new TConnect(listener), listener));
    ASSERT_TRUE(fixture.accept(3000));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (fixture.bytes.size() < 13 && std::chrono::steady_clock::now() < end) fixture.read(10);
    ASSERT_EQ(fixture.bytes.size(), 13u);
    ASSERT_TRUE(fixture.write(fixture.bytes));
    EXPECT_EQ(awaitPingResults(*results, 1), (std::vector<int>{0}));
    EXPECT_TRUE(awaitPingThreadsDone(results));
}

TEST(RegionPing, ResultsOfAPeerThatLetGoAreDroppedWithTheList) {
    RelayFakeClock clock(5000);
    UdpFixture fixture(false, UdpFixture::ECHO);
    fixture.startThread();
    auto results = std::make_shared<PingResults>();
    ASSERT_TRUE(startUdpPing(results, fixture.address(), 3));
    // The thread finishes on its own and, the last holder, frees the list.
    EXPECT_TRUE(awaitPingThreadsDone(results));
    fixture.stopThread();
}
