// The TCP connection over real loopback sockets: connect once writable, a
// refusal seen as readable with nothing to read, the other side closing,
// and a large send kept and finished by later polls.

#include <gtest/gtest.h>

#include <vector>

#include "relay/peer/RecordingConnectListener.h"
#include "relay/peer/TConnect.h"
#include "relay/support/SocketFixtures.h"

using namespace RelayKit::Transport::Internal;
using RelayKit::Common::RelayString;

namespace {

struct OwnedTcpConnection {
    explicit OwnedTcpConnection(TransportConnectListener* listener, TConnect* made = nullptr)
        : connection(made ? made : new TConnect(listener)) {}
    ~OwnedTcpConnection() {
        connection->stopConnection();
        connection->release();
    }
    TConnect* operator->() const { return connection; }
    TConnect* connection;
};

bool connectTcp(OwnedTcpConnection& tcp, RecordingConnectListener& listener, const std::string& address) {
    if (!tcp->startConnection(RelayString(address.c_str()))) return false;
    return serviceUntil(*tcp.connection, [&] { return listener.count(ConnectReport::CONNECT) > 0; });
}

// A connection whose socket never turns writable while connecting.
class NeverWritableTConnect : public TConnect {
public:
    using TConnect::TConnect;
    bool isWritable() override { return false; }
};

}  // namespace

TEST(TConnect, ConnectsToAListenerOnBothFamilies) {
    for (bool ipv6 : {false, true}) {
        SCOPED_TRACE(ipv6 ? "::1" : "127.0.0.1");
        TcpFixture fixture(ipv6);
        RecordingConnectListener listener;
        OwnedTcpConnection tcp(&listener);
        ASSERT_TRUE(connectTcp(tcp, listener, fixture.address()));
        ASSERT_EQ(listener.reports.size(), 1u);
        EXPECT_EQ(listener.reports[0].error, 0);
        EXPECT_EQ(tcp->getState(), ConnectState::CONNECTED);
        EXPECT_EQ(tcp->isIPv6(), ipv6);
        ASSERT_TRUE(fixture.accept(1000));
        const unsigned char hello[] = {1, 2, 3, 4};
        ASSERT_EQ(tcp->send(hello, 4), 0);
        tcp->service();
        EXPECT_EQ(listener.count(ConnectReport::SEND), 1);
        EXPECT_EQ(fixture.read(1000), 4u);
        // Reads are cut into frames: the message comes without its header.
        ASSERT_TRUE(fixture.write({0xFB, 0, 0, 0, 10, 0, 1, 0xF3, 8, 7}));
        ASSERT_TRUE(serviceUntil(*tcp.connection, [&] { return listener.count(ConnectReport::RECEIVE) > 0; }));
        EXPECT_EQ(listener.last(ConnectReport::RECEIVE)->bytes, (std::vector<unsigned char>{0xF3, 8, 7}));
        EXPECT_EQ(listener.last(ConnectReport::RECEIVE)->error, 0);
    }
}

TEST(TConnect, ARefusedConnectionFailsFromAPoll) {
    TcpFixture fixture;
    fixture.closeListener();
    RecordingConnectListener listener;
    OwnedTcpConnection tcp(&listener);
    ASSERT_TRUE(connectTcp(tcp, listener, fixture.address()));
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0].error, -1);
    EXPECT_EQ(tcp->getState(), ConnectState::CLOSED);
    EXPECT_EQ(tcp->getSocket(), -1);
    EXPECT_NE(tcp->getError(), 0);
}

TEST(TConnect, TheOtherSideClosingIsReported) {
    TcpFixture fixture;
    RecordingConnectListener listener;
    OwnedTcpConnection tcp(&listener);
    ASSERT_TRUE(connectTcp(tcp, listener, fixture.address()));
    ASSERT_TRUE(fixture.accept(1000));
    fixture.closeClient();
    ASSERT_TRUE(serviceUntil(*tcp.connection, [&] { return listener.count(ConnectReport::RECEIVE) > 0; }));
    EXPECT_EQ(listener.last(ConnectReport::RECEIVE)->error, 540);
    EXPECT_EQ(tcp->getError(), 540);
    // The loop ended at the report.
    EXPECT_EQ(listener.count(ConnectReport::RECEIVE), 1);
}

TEST(TConnect, ALargeSendIsKeptUntilTheReaderCatchesUp) {
    TcpFixture fixture(false, 4096);
    RecordingConnectListener listener;
    OwnedTcpConnection tcp(&listener);
    ASSERT_TRUE(connectTcp(tcp, listener, fixture.address()));
    ASSERT_TRUE(fixture.accept(1000));
    std::vector<unsigned char> data(4 << 20);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + (i >> 12));
    ASSERT_EQ(tcp->send(data.data(), static_cast<int>(data.size())), 1);
    EXPECT_EQ(tcp->getPendingState(), PendingSend::WAITING);
    EXPECT_GT(tcp->getPendingLength(), 0);
    const unsigned char more[] = {1};
    EXPECT_EQ(tcp->send(more, 1), 32);
    // The reader stops: polls keep the remainder and report nothing.
    for (int i = 0; i < 5; ++i) tcp->service();
    EXPECT_EQ(listener.count(ConnectReport::SEND), 0);
    EXPECT_EQ(tcp->getPendingState(), PendingSend::WAITING);
    // The reader reads again: later polls finish it, reported once.
    ASSERT_TRUE(serviceUntil(*tcp.connection, [&] {
        fixture.read(0);
        return listener.count(ConnectReport::SEND) > 0;
    }, 10000));
    while (fixture.bytes.size() < data.size() && fixture.read(1000) > 0) {
    }
    EXPECT_EQ(listener.count(ConnectReport::SEND), 1);
    EXPECT_EQ(listener.last(ConnectReport::SEND)->error, 0);
    EXPECT_EQ(tcp->bytesSent(), static_cast<int>(data.size()));
    EXPECT_TRUE(fixture.bytes == data);
    for (int i = 0; i < 3; ++i) tcp->service();
    EXPECT_EQ(listener.count(ConnectReport::SEND), 1);
}

TEST(TConnect, StoppingDropsHalfASendForTheNextConnection) {
    TcpFixture fixture(false, 4096);
    RecordingConnectListener listener;
    OwnedTcpConnection tcp(&listener);
    ASSERT_TRUE(connectTcp(tcp, listener, fixture.address()));
    ASSERT_TRUE(fixture.accept(1000));
    std::vector<unsigned char> data(4 << 20, 5);
    ASSERT_EQ(tcp->send(data.data(), static_cast<int>(data.size())), 1);
    tcp->stopConnection();
    EXPECT_EQ(tcp->getPendingState(), PendingSend::NONE);
    EXPECT_EQ(tcp->getPendingLength(), 0);
}

TEST(TConnect, ASendWhileNotYetWritableTakesNothing) {
    TcpFixture fixture;
    RecordingConnectListener listener;
    auto* made = new NeverWritableTConnect(&listener);
    OwnedTcpConnection tcp(&listener, made);
    ASSERT_TRUE(tcp->startConnection(RelayString(fixture.address().c_str())));
    ASSERT_TRUE(serviceUntil(*tcp.connection, [&] { return tcp->getState() == ConnectState::CONNECTING; }));
    const unsigned char hello[] = {1, 2, 3};
    // Nothing is kept: the caller keeps its bytes and tries again.
    EXPECT_EQ(tcp->send(hello, 3), 32);
    EXPECT_EQ(tcp->getError(), 540);
    EXPECT_EQ(tcp->getPendingState(), PendingSend::NONE);
    EXPECT_EQ(tcp->bytesSent(), 0);
    EXPECT_TRUE(listener.reports.empty());
}
