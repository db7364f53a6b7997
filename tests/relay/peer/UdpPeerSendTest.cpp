// The UDP engine's sending side over a scripted connection and the fake
// clock: the connect datagram byte for byte, sizes of sends and fragments,
// resend intervals and both time-outs, pings, disconnects and the queue
// warnings.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "relay/peer/StatusCode.h"
#include "relay/peer/UdpScript.h"

using RelayKit::Transport::Internal::UdpCommand;
namespace UW = RelayKit::Transport::Internal::UdpWire;
namespace US = RelayKit::Transport::Internal::PeerState;
namespace UStatus = RelayKit::Transport::StatusCode;

namespace {

const std::vector<uint8_t> kFirstDatagram = {
    0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xE8,  // header
    0x02, 0xFF, 0x01, 0x04, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x01,  // CONNECT
    0x00, 0x00, 0x04, 0xB0, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x14,  // MTU, 32768, channels
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // zeros
    0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00, 0x13};

// The times (peerTime) at which datagrams carrying a command of `type` were sent.
std::vector<uint32_t> sendTimesOf(UdpScript& s, uint8_t type) {
    std::vector<uint32_t> times;
    for (size_t i = 0; i < s.sends().size(); ++i) {
        const UdpDatagram d = s.sent(i);
        for (const UdpCommand& c : d.commands)
            if (c.commandType == type) times.push_back(d.header.sentTime);
    }
    return times;
}

std::vector<uint8_t> payloadOf(int size) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7);
    bytes[0] = 0xF3;
    bytes[1] = 0x02;
    return bytes;
}

}  // namespace

TEST(UdpPeerSend, TheFirstDatagramIsTheConnectByteForByte) {
    UdpScript s;
    s.open();
    EXPECT_EQ(s.peer.getState(), US::CONNECTING);
    s.service();
    ASSERT_EQ(s.sends().size(), 1u);
    EXPECT_EQ(s.sends()[0], kFirstDatagram);
}

TEST(UdpPeerSend, WithCrcTheConnectCarriesItsChecksum) {
    UdpScript s;
    s.data.setUseCrc(true);
    s.open();
    s.service();
    ASSERT_EQ(s.sends().size(), 1u);
    const std::vector<uint8_t>& d = s.sends()[0];
    ASSERT_EQ(d.size(), 60u);
    EXPECT_EQ(d[2], 0xCC);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 12, d.begin() + 16), (std::vector<uint8_t>{0x70, 0xD4, 0x82, 0x3A}));
    std::vector<uint8_t> rest(d.begin() + 16, d.end());
    EXPECT_EQ(rest, std::vector<uint8_t>(kFirstDatagram.begin() + 12, kFirstDatagram.end()));
}

TEST(UdpPeerSend, VerifyConnectOpensTheConnectionAndSendsTheInitRequest) {
    UdpScript s;
    s.open();
    s.service();
    s.deliver({UdpScript::verify(7)});
    EXPECT_EQ(s.peer.getState(), US::CONNECTED);
    EXPECT_EQ(s.peer.getPeerId(), 7);
    s.service();
    const UdpDatagram d = s.lastSent();
    EXPECT_EQ(s.sends().back()[0], 0x00);
    EXPECT_EQ(s.sends().back()[1], 0x07);
    // The VERIFYCONNECT's ACK first, then the init request on channel 0.
    ASSERT_GE(d.commands.size(), 2u);
    EXPECT_EQ(d.commands[0].commandType, UW::CommandType::ACK);
    EXPECT_EQ(d.commands[0].channelId, 255);
    const auto init = std::find_if(d.commands.begin(), d.commands.end(), [](const UdpCommand& c) { return c.commandType == 6; });
    ASSERT_NE(init, d.commands.end());
    EXPECT_EQ(init->channelId, 0);
    EXPECT_EQ(init->reliableSequenceNumber, 1u);
    EXPECT_EQ(init->payload, s.peer.getInitRequest());
}

TEST(UdpPeerSend, TheInitResponseRaisesConnectedAndAsksTheServerTime) {
    UdpScript s;
    s.establish();
    EXPECT_TRUE(s.peer.isInitialised());
    EXPECT_EQ(s.listener.statuses, (std::vector<int>{UStatus::CONNECTED}));
    const std::vector<uint8_t>& bytes = s.sends().back();
    const std::vector<uint8_t> request = {0x0C, 0x14, 0x01, 0x04, 0x00, 0x00, 0x00, 0x0C};
    const auto at = std::search(bytes.begin(), bytes.end(), request.begin(), request.end());
    ASSERT_NE(at, bytes.end());
    // The internal channel's second number: the CONNECT had the first.
    EXPECT_EQ(std::vector<uint8_t>(at + 8, at + 12), (std::vector<uint8_t>{0, 0, 0, 2}));
}

TEST(UdpPeerSend, PayloadSizesAroundTheFragmentLimit) {
    struct Case {
        int payload;
        bool reliable;
        std::vector<uint32_t> sizes;
        uint8_t type;
    };
    const Case cases[] = {
        {1151, true, {1163}, UW::CommandType::SEND_RELIABLE},
        {1152, true, {1183, 33}, UW::CommandType::FRAGMENT},
        {3000, false, {1183, 1183, 730}, UW::CommandType::FRAGMENT},
        {100, false, {116}, UW::CommandType::SEND_UNRELIABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        UdpScript s;
        s.establish();
        s.acknowledgeFrom(0);
        const size_t before = s.sends().size();
        const std::vector<uint8_t> payload = payloadOf(c.payload);
        ASSERT_TRUE(s.peer.send(c.reliable ? 6 : 7, payload.data(), c.payload, 2));
        int expectedBytes = 0;
        for (uint32_t size : c.sizes) expectedBytes += static_cast<int>(size);
        EXPECT_EQ(s.peer.getLastOperationBytes(), expectedBytes);
        s.serviceFor(static_cast<int>(c.sizes.size()) + 1);
        std::vector<UdpCommand> got;
        for (size_t i = before; i < s.sends().size(); ++i)
            for (const UdpCommand& command : s.sent(i).commands)
                if (command.channelId == 2) got.push_back(command);
        ASSERT_EQ(got.size(), c.sizes.size());
        std::vector<uint8_t> joined;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].commandLength, c.sizes[i]);
            EXPECT_EQ(got[i].commandType, c.type);
            if (c.type == UW::CommandType::FRAGMENT) {
                EXPECT_EQ(got[i].startSequenceNumber, got[0].reliableSequenceNumber);
                EXPECT_EQ(got[i].reliableSequenceNumber, got[0].reliableSequenceNumber + i);
                EXPECT_EQ(got[i].fragmentNumber, i);
                EXPECT_EQ(got[i].fragmentCount, c.sizes.size());
                EXPECT_EQ(got[i].totalLength, static_cast<uint32_t>(c.payload));
                EXPECT_EQ(got[i].fragmentOffset, joined.size());
                EXPECT_TRUE(got[i].isReliable());
            }
            joined.insert(joined.end(), got[i].payload.begin(), got[i].payload.end());
        }
        EXPECT_EQ(joined, payload);
    }
}

TEST(UdpPeerSend, AnUnansweredConnectIsResentThenTimesOut) {
    UdpScript s;
    s.open();
    int lineAt = -1;
    s.listener.onStatus = [&](int status) {
        if (status == UStatus::TIMEOUT) lineAt = static_cast<int>(s.peer.getPeerTime());
    };
    for (int i = 0; i < 10002 && s.peer.getState() != US::DISCONNECTED; ++i) s.service();
    EXPECT_EQ(sendTimesOf(s, UW::CommandType::CONNECT), (std::vector<uint32_t>{0, 301, 902, 2103, 4504, 9305}));
    EXPECT_EQ(lineAt, 10001);
    EXPECT_TRUE(s.listener.has(3, L"retry timeout (max retry time)"));
    const UdpDatagram last = s.lastSent();
    ASSERT_EQ(last.commands.size(), 1u);
    EXPECT_EQ(last.commands[0].commandType, UW::CommandType::DISCONNECT);
    EXPECT_EQ(last.commands[0].commandFlags, 2);
    EXPECT_EQ(last.commands[0].detail, 2);
    EXPECT_EQ(s.listener.statuses, (std::vector<int>{UStatus::TIMEOUT, UStatus::DISCONNECTED}));
}

TEST(UdpPeerSend, ACommandSentTooOftenEndsTheConnection) {
    UdpScript s;
    s.establish();
    s.acknowledgeFrom(0);
    const RelayKit::Common::OperationRequest op(5);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(s.peer.opCustom(op, true, 0, false, 2));
    const size_t start = s.sends().size();
    s.service();
    s.serviceFor(3);
    s.acknowledgeFrom(start);
    ASSERT_TRUE(s.peer.getSentCommands().empty());
    ASSERT_TRUE(s.peer.opCustom(op, true, 0, false, 2));
    const uint32_t number = s.peer.getChannels()[0].outgoingReliableSequenceNumber;
    const size_t from = s.sends().size();
    for (int i = 0; i < 20000 && s.peer.getState() != US::DISCONNECTED; ++i) s.service();
    int sends = 0;
    for (size_t i = from; i < s.sends().size(); ++i)
        for (const UdpCommand& c : s.sent(i).commands) sends += c.channelId == 0 && c.reliableSequenceNumber == number;
    EXPECT_EQ(sends, 6);
    EXPECT_TRUE(s.listener.has(3, L"disconnect due to retry timeout (max retry count)"));
    EXPECT_EQ(std::vector<int>(s.listener.statuses.end() - 2, s.listener.statuses.end()),
              (std::vector<int>{UStatus::TIMEOUT, UStatus::DISCONNECTED}));
}

TEST(UdpPeerSend, FastResendsDelayTheDoubling) {
    for (int fast : {0, 2}) {
        SCOPED_TRACE(fast);
        UdpScript s;
        s.data.setFastResends(static_cast<uint8_t>(fast));
        s.data.setSendCountLimit(30);
        s.data.setDisconnectTimeout(600000);
        s.open();
        s.serviceFor(9400);
        const std::vector<uint32_t> times = sendTimesOf(s, UW::CommandType::CONNECT);
        ASSERT_GE(times.size(), 6u);
        std::vector<uint32_t> gaps;
        for (size_t i = 1; i < 6; ++i) gaps.push_back(times[i] - times[i - 1]);
        // The first interval is the initial round trip (300): a gap is the
        // interval plus the millisecond that passes it.
        if (fast == 0)
            EXPECT_EQ(gaps, (std::vector<uint32_t>{301, 601, 1201, 2401, 4801}));
        else
            EXPECT_EQ(gaps, (std::vector<uint32_t>{301, 301, 301, 601, 1201}));
    }
}

TEST(UdpPeerSend, SendAcksOnlyGivesOverdueCommandsAFreshStart) {
    UdpScript s;
    s.establish();
    s.acknowledgeFrom(0);
    ASSERT_TRUE(s.peer.opCustom(RelayKit::Common::OperationRequest(5), true, 0, false, 2));
    s.service();
    const size_t from = s.sends().size();
    // 15 s without a send call: the command is overdue and past the retry time.
    s.clock.step(15000);
    s.peer.serviceBasic();
    s.peer.sendAcksOnly();
    EXPECT_EQ(s.sends().size(), from);
    EXPECT_EQ(s.peer.getSentCommands().front().firstSentTime, RelayKit::Transport::Internal::UdpPeer::UNSET_TIME);
    s.clock.step(1);
    s.peer.serviceBasic();
    s.peer.sendOutgoingCommands();
    ASSERT_EQ(s.sends().size(), from + 1);
    EXPECT_EQ(s.lastSent().commands.at(0).commandType, UW::CommandType::SEND_RELIABLE);
    EXPECT_EQ(std::count(s.listener.statuses.begin(), s.listener.statuses.end(), UStatus::TIMEOUT), 0);
    EXPECT_EQ(s.peer.getState(), US::CONNECTED);
}

TEST(UdpPeerSend, AnIdleConnectionPings) {
    UdpScript s;
    s.establish();
    s.acknowledgeFrom(0);
    const size_t from = s.sends().size();
    s.serviceFor(2003);
    ASSERT_GT(s.sends().size(), from);
    const std::vector<uint8_t>& bytes = s.sends().back();
    const std::vector<uint8_t> ping = {0x05, 0xFF, 0x01, 0x04, 0x00, 0x00, 0x00, 0x0C};
    const auto at = std::search(bytes.begin(), bytes.end(), ping.begin(), ping.end());
    ASSERT_NE(at, bytes.end());
    EXPECT_EQ(UW::readUint32(&*(at + 8)), s.peer.getChannels().back().outgoingReliableSequenceNumber);
    EXPECT_EQ(s.sends().size(), from + 1);
}

TEST(UdpPeerSend, DisconnectWaitsForItsAcknowledgement) {
    UdpScript s;
    s.logger.setDebugLevel(4);
    s.establish();
    s.acknowledgeFrom(0);
    s.peer.disconnect();
    EXPECT_EQ(s.peer.getState(), US::DISCONNECTING);
    s.service();
    const UdpDatagram d = s.lastSent();
    ASSERT_EQ(d.commands.size(), 1u);
    EXPECT_EQ(d.commands[0].commandType, UW::CommandType::DISCONNECT);
    EXPECT_EQ(d.commands[0].commandFlags, 1);
    EXPECT_EQ(d.commands[0].detail, 4);
    s.listener.statuses.clear();
    s.deliver({UdpScript::ackOf(d.commands[0], d.header.sentTime)});
    EXPECT_TRUE(s.listener.has(4, L"DISCONNECT COMPLETE"));
    EXPECT_EQ(s.listener.statuses, (std::vector<int>{UStatus::DISCONNECTED}));
    EXPECT_EQ(s.peer.getState(), US::DISCONNECTED);
    EXPECT_FALSE(s.peer.hasChannels());
}

TEST(UdpPeerSend, OutgoingWarningsComeOnceAtTheLimit) {
    UdpScript s;
    s.establish();
    // The last datagram's send is still to be reported: nothing leaves.
    ASSERT_TRUE(s.peer.isWaitingForSend());
    s.listener.statuses.clear();
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(s.peer.opCustom(RelayKit::Common::OperationRequest(5), true, 1, false, 2));
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(s.peer.opCustom(RelayKit::Common::OperationRequest(5), false, 1, false, 2));
    EXPECT_EQ(s.listener.statuses, (std::vector<int>{UStatus::OUTGOING_RELIABLE_WARNING, UStatus::OUTGOING_UNRELIABLE_WARNING}));
    EXPECT_EQ(s.peer.getQueuedOutgoingCommands(), 300);
}

TEST(UdpPeerSend, TheConnectTimesOutAtTheSameStepAcrossTheClockWrap) {
    for (uint32_t start : {1000u, 0xFFFFFFFFu - 4999u}) {
        SCOPED_TRACE(start);
        UdpScript s;
        s.clock.set(start);
        s.open();
        int steps = 0;
        while (s.peer.getState() != US::DISCONNECTED && steps < 12000) {
            s.service();
            ++steps;
        }
        EXPECT_EQ(steps, 10002);
        EXPECT_EQ(sendTimesOf(s, UW::CommandType::CONNECT).size(), 6u);
    }
}

TEST(UdpPeerSend, QueueOperationsWithoutChannelsDropTheCommand) {
    UdpScript s;
    const std::vector<uint8_t> payload = payloadOf(40);
    EXPECT_FALSE(s.peer.send(6, payload.data(), 40, 0));
    EXPECT_FALSE(s.peer.send(7, payload.data(), 40, 0));
    const std::vector<uint8_t> big = payloadOf(2000);
    EXPECT_FALSE(s.peer.send(6, big.data(), 2000, 0));
    EXPECT_TRUE(s.listener.has(1, L"channels are NULL"));
    EXPECT_EQ(s.peer.getQueuedOutgoingCommands(), -1);
}

TEST(UdpPeerSend, TheBuiltInMakerGivesTheUdpEngineForUnknownProtocols) {
    for (uint8_t protocol : {0, 7}) {
        RecordingTransportListener listener;
        RelayKit::Transport::TransportPeer::setEngineMaker(nullptr);
        RelayKit::Transport::TransportPeer peer(&listener, protocol);
        auto* engine = dynamic_cast<RelayKit::Transport::Internal::UdpPeer*>(peer.getEngine().get());
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->getIncomingStats().getPackageHeaderSize(), 12);
        EXPECT_EQ(listener.has(1, L"Unknown ConnectionProtocol: 7. Falling back to UDP."), protocol == 7);
    }
}

TEST(UdpPeerSend, ThePingIntervalCountsFromTheLastAcknowledgement) {
    UdpScript s;
    s.establish();
    s.acknowledgeFrom(0);
    s.serviceFor(1500);
    ASSERT_TRUE(s.peer.opCustom(RelayKit::Common::OperationRequest(5), true, 0, false, 2));
    const size_t from = s.sends().size();
    s.service();
    s.service();
    s.acknowledgeFrom(from);
    const uint32_t ackedAt = s.peer.getPeerTime();
    s.serviceFor(2100);
    const std::vector<uint32_t> pings = sendTimesOf(s, UW::CommandType::PING);
    // Queued by the first send call more than 2,000 ms after the ACK, sent by the next.
    EXPECT_EQ(pings, (std::vector<uint32_t>{ackedAt + 2002}));
}

TEST(UdpPeerSend, TheOldestCommandIsResentAtItsOwnTime) {
    UdpScript s;
    s.establish();
    s.acknowledgeFrom(0);
    s.service();
    s.peer.setRoundTrip(200, 0);
    ASSERT_TRUE(s.peer.opCustom(RelayKit::Common::OperationRequest(5), true, 1, false, 2));
    s.service();
    const uint32_t first = s.lastSent().header.sentTime;
    s.serviceFor(50);
    ASSERT_TRUE(s.peer.opCustom(RelayKit::Common::OperationRequest(6), true, 2, false, 2));
    s.serviceFor(220);
    std::vector<uint32_t> channelOne;
    for (size_t i = 0; i < s.sends().size(); ++i) {
        const UdpDatagram d = s.sent(i);
        for (const UdpCommand& c : d.commands)
            if (c.channelId == 1 && c.commandType == UW::CommandType::SEND_RELIABLE) channelOne.push_back(d.header.sentTime);
    }
    EXPECT_EQ(channelOne, (std::vector<uint32_t>{first, first + 201}));
}

TEST(UdpPeerSend, OnATinyRoundTripTheLinkEndsNearItsTimeOut) {
    struct Case {
        int sendLimit;
        int timeout;
    };
    for (const Case c : {Case{5, 10000}, Case{3, 10000}, Case{5, 2000}, Case{0, 1000}}) {
        SCOPED_TRACE(c.sendLimit);
        SCOPED_TRACE(c.timeout);
        UdpScript s;
        s.data.setSendCountLimit(c.sendLimit);
        s.data.setDisconnectTimeout(c.timeout);
        s.establish();
        s.acknowledgeFrom(0);
        s.service();
        s.peer.setRoundTrip(1, 0);
        int endedAt = -1;
        s.listener.onStatus = [&](int status) {
            if (status == UStatus::TIMEOUT) endedAt = static_cast<int>(s.peer.getPeerTime());
        };
        ASSERT_TRUE(s.peer.opCustom(RelayKit::Common::OperationRequest(5), true, 0, false, 2));
        const int sentAt = static_cast<int>(s.peer.getPeerTime());
        for (int i = 0; i < 2 * c.timeout && s.peer.getState() != US::DISCONNECTED; ++i) s.service();
        ASSERT_GE(endedAt, 0);
        // Within a tenth of the time-out below it, and never far past it.
        EXPECT_GE(endedAt - sentAt, c.timeout * 9 / 10);
        EXPECT_LE(endedAt - sentAt, c.timeout + 10);
    }
}
