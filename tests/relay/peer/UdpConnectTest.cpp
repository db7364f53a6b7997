// The UDP connection over real loopback sockets: resolution on its thread,
// connect, send with its report from the next poll, reading a bounded batch
// or until the socket would block, refusals, restarts and who destroys it.

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "relay/peer/UdpConnect.h"
#include "relay/support/SocketFixtures.h"
#include "relay/peer/RecordingConnectListener.h"

using namespace RelayKit::Transport::Internal;
using RelayKit::Common::RelayString;

namespace {

// Holds the owner's reference; stops and lets go at the end of a test.
template <class T>
struct OwnedUdpConnection {
    explicit OwnedUdpConnection(TransportConnectListener* listener) : connection(new T(listener)) {}
    ~OwnedUdpConnection() {
        if (!connection) return;
        connection->stopConnection();
        connection->release();
    }
    T* operator->() const { return connection; }
    T* connection;
};

RelayString relayText(const std::string& s) { return RelayString(s.c_str()); }

bool connectUdp(OwnedUdpConnection<UdpConnect>& udp, RecordingConnectListener& listener, const std::string& address) {
    if (!udp->startConnection(relayText(address))) return false;
    return serviceUntil(*udp.connection, [&] { return listener.count(ConnectReport::CONNECT) > 0; });
}

// Keeps every resolution job instead of starting a thread, so a test runs
// them in the order it wants.
class HeldResolutionUdpConnect : public UdpConnect {
public:
    using UdpConnect::UdpConnect;
    struct Job {
        void (*function)(void*);
        void* argument;
    };
    std::vector<Job> jobs;
    bool refuseThreads = false;

protected:
    bool startResolution(void (*function)(void*), void* argument) override {
        if (refuseThreads) return false;
        jobs.push_back({function, argument});
        return true;
    }
};

// Counts its own destruction.
class CountedUdpConnect : public HeldResolutionUdpConnect {
public:
    CountedUdpConnect(TransportConnectListener* listener, std::atomic<int>* destroyed)
        : HeldResolutionUdpConnect(listener), destroyed_(destroyed) {}
    ~CountedUdpConnect() override { destroyed_->fetch_add(1); }

private:
    std::atomic<int>* destroyed_;
};

}  // namespace

TEST(UdpConnect, ConnectsToLoopbackOnBothFamilies) {
    for (bool ipv6 : {false, true}) {
        SCOPED_TRACE(ipv6 ? "::1" : "127.0.0.1");
        UdpFixture fixture(ipv6);
        RecordingConnectListener listener;
        OwnedUdpConnection<UdpConnect> udp(&listener);
        ASSERT_TRUE(connectUdp(udp, listener, fixture.address()));
        ASSERT_EQ(listener.reports.size(), 1u);
        EXPECT_EQ(listener.reports[0].error, 0);
        EXPECT_EQ(udp->getState(), ConnectState::CONNECTED);
        EXPECT_EQ(udp->isIPv6(), ipv6);
        EXPECT_EQ(udp->getPort(), fixture.port());
        EXPECT_EQ(udp->getError(), 0);
    }
}

TEST(UdpConnect, SendIsReportedByTheNextPollAndASecondSendWaits) {
    UdpFixture fixture(false, UdpFixture::SILENT);
    RecordingConnectListener listener;
    OwnedUdpConnection<UdpConnect> udp(&listener);
    ASSERT_TRUE(connectUdp(udp, listener, fixture.address()));
    const std::vector<unsigned char> first(100, 0xAB);
    const std::vector<unsigned char> second(50, 0xCD);
    EXPECT_EQ(udp->send(first.data(), 100), 0);
    EXPECT_EQ(listener.count(ConnectReport::SEND), 0);
    // The first send's report is still to come: nothing of this one goes out.
    EXPECT_EQ(udp->send(second.data(), 50), 32);
    EXPECT_EQ(udp->bytesSent(), 100);
    udp->service();
    ASSERT_EQ(listener.count(ConnectReport::SEND), 1);
    EXPECT_EQ(listener.last(ConnectReport::SEND)->error, 0);
    const auto got = fixture.pump(1000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], first);
    // Once reported, the next send goes.
    EXPECT_EQ(udp->send(second.data(), 50), 0);
    EXPECT_EQ(udp->bytesSent(), 150);
    // A send without a socket.
    udp->stopConnection();
    EXPECT_EQ(udp->send(second.data(), 50), 10);
}

TEST(UdpConnect, APollReadsEveryWaitingDatagramThenStops) {
    UdpFixture fixture(true, UdpFixture::SILENT);
    RecordingConnectListener listener;
    OwnedUdpConnection<UdpConnect> udp(&listener);
    ASSERT_TRUE(connectUdp(udp, listener, fixture.address()));
    const unsigned char hello[] = {1, 2, 3};
    ASSERT_EQ(udp->send(hello, 3), 0);
    udp->service();
    ASSERT_EQ(fixture.pump(1000).size(), 1u);
    for (unsigned char i = 0; i < 3; ++i) ASSERT_TRUE(fixture.sendToPeer({i, static_cast<unsigned char>(i + 10)}));
    // An empty datagram in between is nothing received, not a closed connection.
    ASSERT_TRUE(fixture.sendToPeer({}));
    ASSERT_TRUE(fixture.sendToPeer({9}));
    listener.reports.clear();
    // Each poll reads until the socket would block: no report but the data.
    ASSERT_TRUE(serviceUntil(*udp.connection, [&] { return listener.reports.size() >= 5; }));
    ASSERT_EQ(listener.reports.size(), 5u);
    for (unsigned char i = 0; i < 3; ++i) {
        EXPECT_EQ(listener.reports[i].kind, ConnectReport::RECEIVE);
        EXPECT_EQ(listener.reports[i].error, 0);
        EXPECT_EQ(listener.reports[i].bytes, (std::vector<unsigned char>{i, static_cast<unsigned char>(i + 10)}));
    }
    EXPECT_TRUE(listener.reports[3].bytes.empty());
    EXPECT_EQ(listener.reports[3].error, 0);
    EXPECT_EQ(listener.reports[4].bytes, std::vector<unsigned char>{9});
    EXPECT_EQ(udp->bytesReceived(), 7);
    EXPECT_EQ(udp->getState(), ConnectState::CONNECTED);
}

TEST(UdpConnect, AFloodIsReadABoundedBatchAtATime) {
    UdpFixture fixture(false, UdpFixture::SILENT);
    RecordingConnectListener listener;
    OwnedUdpConnection<UdpConnect> udp(&listener);
    ASSERT_TRUE(connectUdp(udp, listener, fixture.address()));
    const unsigned char hello[] = {1};
    ASSERT_EQ(udp->send(hello, 1), 0);
    udp->service();
    ASSERT_EQ(fixture.pump(1000).size(), 1u);
    // Within what the socket's default receive buffer holds.
    const int flood = 2 * SocketConnect::kReadsPerService + 5;
    for (int i = 0; i < flood; ++i)
        ASSERT_TRUE(fixture.sendToPeer({static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8)}));
    // Loopback delivers within the send: every datagram waits in the kernel.
    pollfd readable{udp->getSocket(), POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 1000), 1);
    listener.reports.clear();
    std::vector<size_t> perPoll;
    size_t seen = 0;
    for (int poll = 0; poll < 200 && seen < static_cast<size_t>(flood); ++poll) {
        udp->service();
        perPoll.push_back(listener.reports.size() - seen);
        seen = listener.reports.size();
    }
    ASSERT_EQ(seen, static_cast<size_t>(flood));
    for (size_t n : perPoll) EXPECT_LE(n, static_cast<size_t>(SocketConnect::kReadsPerService));
    EXPECT_EQ(perPoll.front(), static_cast<size_t>(SocketConnect::kReadsPerService));
    // In order, each once.
    for (int i = 0; i < flood; ++i)
        EXPECT_EQ(listener.reports[static_cast<size_t>(i)].bytes,
                  (std::vector<unsigned char>{static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8)}));
}

TEST(UdpConnect, AnOversizedDatagramFillsOnlyItsBuffer) {
    UdpFixture fixture(false, UdpFixture::SILENT);
    RecordingConnectListener listener;
    OwnedUdpConnection<UdpConnect> udp(&listener);
    ASSERT_TRUE(connectUdp(udp, listener, fixture.address()));
    const unsigned char hello[] = {1};
    ASSERT_EQ(udp->send(hello, 1), 0);
    udp->service();
    ASSERT_EQ(fixture.pump(1000).size(), 1u);
    ASSERT_TRUE(fixture.sendToPeer(std::vector<uint8_t>(5000, 7)));
    listener.reports.clear();
    ASSERT_TRUE(serviceUntil(*udp.connection, [&] { return listener.count(ConnectReport::RECEIVE) > 0; }));
    EXPECT_EQ(listener.reports[0].bytes.size(), static_cast<size_t>(UdpConnect::DATAGRAM_CAPACITY));
}

TEST(UdpConnect, AClosedPortIsReportedAsAReceiveFailure) {
    UdpFixture fixture(false, UdpFixture::CLOSED);
    RecordingConnectListener listener;
    OwnedUdpConnection<UdpConnect> udp(&listener);
    ASSERT_TRUE(connectUdp(udp, listener, fixture.address()));
    const unsigned char ping[] = {1, 2};
    ASSERT_EQ(udp->send(ping, 2), 0);
    ASSERT_TRUE(serviceUntil(*udp.connection, [&] { return listener.count(ConnectReport::RECEIVE) > 0; }));
    const ConnectReport* failure = listener.last(ConnectReport::RECEIVE);
    EXPECT_EQ(failure->error, -1);
    EXPECT_EQ(udp->getError(), 534);
}

TEST(UdpConnect, BadAddressesFail) {
    struct Row {
        const char* address;
        bool started;
        int error;
    } rows[] = {
        {"a.b:x", true, 14},
        {"a.b:70000", true, 14},
        {"a.b:0", true, 14},
        {"", false, 14},
        {"relay-test.invalid:5055", true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        RecordingConnectListener listener;
        OwnedUdpConnection<UdpConnect> udp(&listener);
        EXPECT_EQ(udp->startConnection(RelayString(row.address)), row.started);
        EXPECT_EQ(udp->getError(), row.started ? (row.error == 14 ? 14 : 0) : 14);
        ASSERT_TRUE(serviceUntil(*udp.connection, [&] { return listener.count(ConnectReport::CONNECT) > 0; }));
        EXPECT_EQ(listener.reports[0].error, -1);
        EXPECT_EQ(udp->getError(), row.error);
        EXPECT_EQ(udp->getState(), ConnectState::CLOSED);
        // Reported once.
        udp->service();
        EXPECT_EQ(listener.reports.size(), 1u);
    }
}

TEST(UdpConnect, ALateResolutionNeverWritesIntoTheNextAttempt) {
    UdpFixture first(false, UdpFixture::SILENT);
    UdpFixture second(false, UdpFixture::SILENT);
    RecordingConnectListener listener;
    OwnedUdpConnection<HeldResolutionUdpConnect> udp(&listener);
    ASSERT_TRUE(udp->startConnection(relayText(first.address())));
    udp->stopConnection();
    ASSERT_TRUE(udp->startConnection(relayText(second.address())));
    ASSERT_EQ(udp->jobs.size(), 2u);
    EXPECT_EQ(udp->referenceCount(), 3);
    // The first attempt's thread comes late, while the second still resolves.
    udp->jobs[0].function(udp->jobs[0].argument);
    EXPECT_EQ(udp->getState(), ConnectState::RESOLVING);
    udp->jobs[1].function(udp->jobs[1].argument);
    EXPECT_EQ(udp->getState(), ConnectState::RESOLVED);
    EXPECT_EQ(udp->referenceCount(), 1);
    ASSERT_TRUE(serviceUntil(*udp.connection, [&] { return listener.count(ConnectReport::CONNECT) > 0; }));
    const unsigned char hello[] = {42};
    ASSERT_EQ(udp->send(hello, 1), 0);
    udp->service();
    EXPECT_EQ(second.pump(1000).size(), 1u);
    EXPECT_EQ(first.pump(0).size(), 0u);
}

TEST(UdpConnect, AResolutionThreadThatNeverStartedFailsAtTheNextPoll) {
    UdpFixture fixture;
    RecordingConnectListener listener;
    OwnedUdpConnection<HeldResolutionUdpConnect> udp(&listener);
    udp->refuseThreads = true;
    EXPECT_TRUE(udp->startConnection(relayText(fixture.address())));
    EXPECT_EQ(udp->getState(), ConnectState::FAILED);
    EXPECT_EQ(udp->getError(), 1);
    EXPECT_EQ(udp->referenceCount(), 1);
    udp->service();
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0].kind, ConnectReport::CONNECT);
    EXPECT_EQ(listener.reports[0].error, -1);
}

TEST(UdpConnect, RestartsReachTheLatestAddress) {
    // Two resolution threads a cycle; the thread stress test runs 200 cycles.
    constexpr int kRestartCycles = 40;
    UdpFixture first(false, UdpFixture::SILENT);
    UdpFixture second(false, UdpFixture::SILENT);
    RecordingConnectListener listener;
    OwnedUdpConnection<UdpConnect> udp(&listener);
    const unsigned char hello[] = {7};
    for (int cycle = 0; cycle < kRestartCycles; ++cycle) {
        listener.reports.clear();
        ASSERT_TRUE(udp->startConnection(relayText(first.address())));
        udp->stopConnection();
        ASSERT_TRUE(udp->startConnection(relayText(second.address())));
        ASSERT_TRUE(serviceUntil(*udp.connection, [&] { return listener.count(ConnectReport::CONNECT) > 0; }));
        ASSERT_EQ(listener.reports[0].error, 0) << "cycle " << cycle;
        ASSERT_EQ(udp->send(hello, 1), 0);
        udp->service();
        udp->stopConnection();
    }
    int reached = 0;
    for (int i = 0; i < 100 && reached < kRestartCycles; ++i) reached += static_cast<int>(second.pump(10).size());
    EXPECT_EQ(reached, kRestartCycles);
    EXPECT_EQ(first.pump(0).size(), 0u);
}

TEST(UdpConnect, TheResolutionThreadDestroysAConnectionItsOwnerLetGo) {
    std::atomic<int> destroyed{0};
    RecordingConnectListener listener;
    auto* udp = new CountedUdpConnect(&listener, &destroyed);
    UdpFixture fixture;
    ASSERT_TRUE(udp->startConnection(relayText(fixture.address())));
    ASSERT_EQ(udp->jobs.size(), 1u);
    const auto job = udp->jobs[0];
    udp->release();
    EXPECT_EQ(destroyed.load(), 0);
    job.function(job.argument);
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_TRUE(listener.reports.empty());
}
