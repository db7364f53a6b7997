// The TCP engine over real loopback sockets and the relay fake clock:
// framing, the init handshake, pings, round trip and server time, the
// silence time-out, the send queue and frame reassembly.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "relay/common/MemoryPoolManager.h"
#include "relay/common/ValueToObject.h"
#include "relay/peer/PeerHarness.h"
#include "relay/peer/TConnect.h"
#include "relay/peer/TPeer.h"
#include "relay/support/RelayFakeClock.h"
#include "relay/support/TcpResponder.h"

using RelayKit::Common::nByte;
using RelayKit::Common::OperationRequest;
using RelayKit::Common::ValueObject;
using RelayKit::Transport::Internal::TConnect;
using RelayKit::Transport::Internal::TPeer;
namespace TS = RelayKit::Transport::Internal::PeerState;
namespace TStatus = RelayKit::Transport::StatusCode;

namespace {

// A connection that records what is handed to it and answers from a script
// (0 once the script runs out).
class TcpScriptedConnection : public RelayKit::Transport::Internal::TransportConnect {
public:
    using TransportConnect::TransportConnect;
    void service() override {}
    bool startConnection(const RelayKit::Common::RelayString&) override { return true; }
    int stopConnection() override {
        ++stops;
        return 0;
    }
    int send(const nByte* bytes, int length) override {
        sends.emplace_back(bytes, bytes + length);
        if (answers.empty()) return 0;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    int bytesSent() const override { return 0; }
    int bytesReceived() const override { return 0; }
    bool isIPv6() const override { return false; }

    std::vector<int> answers;
    std::vector<std::vector<nByte>> sends;
    int stops = 0;
};

// A TPeer over a scripted connection, its state open to the test.
class TcpScriptedPeer : public TPeer {
public:
    TcpScriptedPeer(RelayKit::Transport::Internal::PeerData& data, RelayKit::Common::Logger& logger)
        : TPeer(data, logger) {
        connection_ = fake = new TcpScriptedConnection(this);
    }
    void setState(int state) { state_ = state; }
    TcpScriptedConnection* fake;
};

std::vector<nByte> tcpFrameOf(std::vector<nByte> message) {
    message.insert(message.begin(), 7, 0);
    return message;
}

// A TransportPeer with the built-in TCP engine, a responder and the fake
// clock; every turn of the loop services the peer and pumps the responder.
struct TcpSession {
    explicit TcpSession(bool ipv6 = false) : responder(ipv6) {
        peer = std::make_unique<RelayKit::Transport::TransportPeer>(&listener, 1);
        peer->setLogLevel(4);
    }
    TPeer& engine() { return static_cast<TPeer&>(*peer->getEngine()); }
    TConnect& connection() { return static_cast<TConnect&>(*engine().getConnection()); }

    // Real time bounds the wait: sockets and the resolution run for real.
    bool serviceUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            peer->service(true);
            responder.pump(0);
            if (done()) break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }
    // Lets bytes written by the responder arrive and be read.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            peer->serviceBasic();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    bool connectAndInitialise() {
        return peer->connect(RelayKit::Common::RelayString(responder.address().c_str()), RelayKit::Common::RelayString(L"app")) &&
               serviceUntil([&] { return engine().getState() == TS::CONNECTED && engine().isServerTimeKnown(); });
    }

    RelayFakeClock clock{50000};
    RecordingTransportListener listener;
    TcpResponder responder;
    std::unique_ptr<RelayKit::Transport::TransportPeer> peer;
};

}  // namespace

TEST(TcpPeer, TheBuiltInMakerGivesTheTcpEngine) {
    RecordingTransportListener listener;
    RelayKit::Transport::TransportPeer peer(&listener, 1);
    ASSERT_NE(dynamic_cast<TPeer*>(peer.getEngine().get()), nullptr);
    EXPECT_EQ(peer.getEngine()->getIncomingStats().getPackageHeaderSize(), 0);
    EXPECT_EQ(std::wstring(RelayKit::Transport::Internal::Operation(nullptr, 0).toString().data()), L"{Operation. Size=0}");
    const nByte three[3] = {1, 2, 3};
    EXPECT_EQ(std::wstring(RelayKit::Transport::Internal::Operation(three, 3).toString().data()), L"{Operation. Size=3}");
}

TEST(TcpPeer, ConnectSendsTheInitFrameAndItsAnswerConnects) {
    TcpSession s;
    s.responder.answerInit = false;
    ASSERT_TRUE(s.peer->connect(RelayKit::Common::RelayString(s.responder.address().c_str()), RelayKit::Common::RelayString(L"app")));
    ASSERT_TRUE(s.serviceUntil([&] { return s.responder.messages.size() == 1; }));
    EXPECT_EQ(s.engine().getState(), TS::CONNECTING);
    const std::vector<nByte>& init = s.responder.messages[0];
    EXPECT_EQ(init, s.engine().getInitRequest());
    ASSERT_EQ(init.size(), 41u);
    const std::vector<nByte> head = {0xFB, 0x00, 0x00, 0x00, 0x30, 0x00, 0x01};
    ASSERT_EQ(s.responder.received.size(), 48u);
    EXPECT_EQ(std::vector<nByte>(s.responder.received.begin(), s.responder.received.begin() + 7), head);
    EXPECT_TRUE(s.listener.statuses.empty());

    ASSERT_TRUE(s.responder.sendFramed({0xF3, 0x01}));
    ASSERT_TRUE(s.serviceUntil([&] { return !s.responder.pings.empty(); }));
    EXPECT_EQ(s.engine().getState(), TS::CONNECTED);
    EXPECT_EQ(s.listener.statuses, std::vector<int>{TStatus::CONNECTED});
    // Then a ping: F0 and the clock, 5 bytes, unframed.
    ASSERT_EQ(s.responder.received.size(), 48u + 5u);
    EXPECT_EQ(s.responder.received[48], 0xF0);
    EXPECT_EQ(s.responder.pings, std::vector<uint32_t>{50000});
}

TEST(TcpPeer, OutgoingFramesCarryTheirLength) {
    RecordingTransportListener listener;
    RelayKit::Transport::Internal::PeerData data(&listener, 0);
    RelayKit::Common::Logger logger;
    TcpScriptedPeer peer(data, logger);
    peer.setState(TS::CONNECTED);
    std::vector<nByte> message(20);
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<nByte>(0xA0 + i);
    ASSERT_TRUE(peer.send(6, tcpFrameOf(message).data(), 27, 3));
    peer.sendOutgoingCommands();
    ASSERT_EQ(peer.fake->sends.size(), 1u);
    std::vector<nByte> expected = {0xFB, 0x00, 0x00, 0x00, 0x1B, 0x00, 0x01};
    expected[0] = 0x00;  // send fills bytes 1-6; byte 0 is the serializer's
    expected.insert(expected.end(), message.begin(), message.end());
    EXPECT_EQ(peer.fake->sends[0], expected);

    // The serializer puts 0xFB in front and counts the header in.
    std::vector<nByte> out;
    OperationRequest::Parameters parameters;
    parameters.put(1, ValueObject<int>(7));
    ASSERT_TRUE(peer.serializeOperation(OperationRequest(9, parameters), out, false, 2));
    const std::vector<nByte> framed = {0xFB, 0, 0, 0, 0, 0, 0, 0xF3, 0x02, 0x09, 0x00, 0x01, 0x01, 0x69, 0, 0, 0, 7};
    EXPECT_EQ(out, framed);
    EXPECT_EQ(peer.getLastOperationBytes(), 18);
    // Empty or headerless frames are not queued.
    EXPECT_FALSE(peer.send(6, framed.data(), 0, 0));
    EXPECT_FALSE(peer.send(6, framed.data(), 6, 0));
    EXPECT_EQ(peer.getQueuedOutgoingCommands(), 0);
}

TEST(TcpPeer, PingAnswersSetTheRoundTripAndTheServerTimeOnce) {
    RelayFakeClock clock(70000);
    RecordingTransportListener listener;
    RelayKit::Transport::Internal::PeerData data(&listener, 0);
    RelayKit::Common::Logger logger;
    TcpResponder wire;
    auto receive = [](TPeer& peer, std::vector<nByte> bytes) {
        peer.onReceiveData(bytes.data(), static_cast<int>(bytes.size()), 0);
    };

    TcpScriptedPeer peer(data, logger);
    receive(peer, TcpResponder::pingAnswer(1000000, 70000 - 40));
    EXPECT_EQ(peer.getRoundTripTime(), 40);
    EXPECT_EQ(peer.getRoundTripTimeVariance(), 0);
    EXPECT_EQ(peer.getServerTimeOffset(), 1000020 - 70000);
    EXPECT_EQ(peer.getServerTime(), 1000020);
    clock.step(100);
    EXPECT_EQ(peer.getServerTime(), 1000120);
    receive(peer, TcpResponder::pingAnswer(5, 70100 - 60));
    EXPECT_EQ(peer.getRoundTripTime(), 42);
    EXPECT_EQ(peer.getRoundTripTimeVariance(), 4);
    EXPECT_EQ(peer.getServerTimeOffset(), 1000020 - 70000);
    // An echo ahead of the clock changes nothing.
    receive(peer, TcpResponder::pingAnswer(5, 70100 + 5));
    EXPECT_EQ(peer.getRoundTripTime(), 42);
    EXPECT_EQ(peer.getRoundTripTimeVariance(), 4);

    // The same on a fresh connection: neither round trip nor offset.
    TcpScriptedPeer fresh(data, logger);
    receive(fresh, TcpResponder::pingAnswer(1000000, 70100 + 5));
    EXPECT_EQ(fresh.getRoundTripTime(), 300);
    EXPECT_FALSE(fresh.isServerTimeKnown());
    EXPECT_EQ(fresh.getServerTime(), 0);
    // A short ping answer is no time.
    receive(fresh, {0xF0, 0, 0, 0, 1, 0, 1});
    EXPECT_FALSE(fresh.isServerTimeKnown());

    // The internal server-time response feeds the same update.
    OperationRequest::Parameters parameters;
    parameters.put(2, ValueObject<int>(5000));
    parameters.put(1, ValueObject<int>(70100 - 10));
    const std::vector<nByte> answer = wire.response(1, 0, parameters, 7);
    ASSERT_TRUE(fresh.deserializeOperation(answer.data(), static_cast<int>(answer.size())));
    EXPECT_EQ(fresh.getRoundTripTime(), 10);
    EXPECT_EQ(fresh.getServerTimeOffset(), 5000 + 5 - 70100);
}

TEST(TcpPeer, ReceivedBytesAreSortedByTheirFirstByte) {
    RelayFakeClock clock(9000);
    RecordingTransportListener listener;
    RelayKit::Transport::Internal::PeerData data(&listener, 0);
    RelayKit::Common::Logger logger(4);
    logger.setListener(&listener);
    TcpScriptedPeer peer(data, logger);
    struct Case {
        std::vector<nByte> bytes;
        int queued;
        bool timeKnown;
        const wchar_t* line;
    };
    const Case cases[] = {
        {{0xF3, 0x04, 0x01, 0x00, 0x00}, 1, false, nullptr},
        {TcpResponder::pingAnswer(10, 8990), 1, true, nullptr},
        {{0x41, 0x02}, 1, true, L"Magic number should be 0xF0 or 0xF3, but it is: 0x41"},
        {{0xF3, 0x03}, 2, true, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<nByte> bytes = c.bytes;
        clock.step(7);
        peer.onReceiveData(bytes.data(), static_cast<int>(bytes.size()), 0);
        EXPECT_EQ(peer.getQueuedIncomingCommands(), c.queued);
        EXPECT_EQ(peer.isServerTimeKnown(), c.timeKnown);
        if (c.line) {
            EXPECT_TRUE(listener.has(1, c.line));
        }
    }
    EXPECT_TRUE(listener.statuses.empty());
    // Dispatch takes them in order.
    EXPECT_TRUE(peer.dispatchIncomingCommands());
    EXPECT_EQ(peer.getQueuedIncomingCommands(), 1);
    EXPECT_TRUE(peer.dispatchIncomingCommands());
    EXPECT_FALSE(peer.dispatchIncomingCommands());

    // A read error ends the connection.
    peer.setState(TS::CONNECTED);
    peer.onReceiveData(nullptr, 0, -1);
    EXPECT_EQ(listener.statuses, (std::vector<int>{TStatus::RECEIVE_FAILED, TStatus::DISCONNECTED}));
    EXPECT_EQ(peer.getState(), TS::DISCONNECTED);
}

TEST(TcpPeer, QueuedFramesWaitWhileTheConnectionIsBusy) {
    RelayFakeClock clock(3000);
    RecordingTransportListener listener;
    RelayKit::Transport::Internal::PeerData data(&listener, 0);
    RelayKit::Common::Logger logger;
    TcpScriptedPeer peer(data, logger);
    peer.setState(TS::CONNECTED);
    for (nByte n = 1; n <= 3; ++n) {
        std::vector<nByte> frame = tcpFrameOf({0xF3, 0x02, n});
        ASSERT_TRUE(peer.send(6, frame.data(), static_cast<int>(frame.size()), 0));
    }
    peer.fake->answers = {0, 32};
    peer.sendOutgoingCommands();
    ASSERT_EQ(peer.fake->sends.size(), 2u);
    EXPECT_EQ(peer.fake->sends[0].back(), 1);
    EXPECT_EQ(peer.fake->sends[1].back(), 2);
    EXPECT_EQ(peer.getQueuedOutgoingCommands(), 2);
    EXPECT_TRUE(peer.isWaitingForSend());
    EXPECT_EQ(peer.getLastPingTime(), 3000u);
    // Nothing more until the send is reported.
    peer.sendOutgoingCommands();
    EXPECT_EQ(peer.fake->sends.size(), 2u);
    peer.onSendCompleted(0);
    peer.sendOutgoingCommands();
    ASSERT_EQ(peer.fake->sends.size(), 4u);
    EXPECT_EQ(peer.fake->sends[2].back(), 2);
    EXPECT_EQ(peer.fake->sends[3].back(), 3);
    EXPECT_EQ(peer.getQueuedOutgoingCommands(), 0);

    // The warning limit is reached once.
    std::vector<nByte> frame = tcpFrameOf({0xF3, 0x02});
    for (int i = 0; i < 150; ++i) peer.send(6, frame.data(), static_cast<int>(frame.size()), 0);
    EXPECT_EQ(listener.statuses, std::vector<int>{TStatus::OUTGOING_RELIABLE_WARNING});

    // A disconnect empties the queues and reports at once.
    listener.statuses.clear();
    peer.disconnect();
    EXPECT_EQ(peer.getQueuedOutgoingCommands(), 0);
    EXPECT_EQ(peer.fake->stops, 1);
    EXPECT_EQ(listener.statuses, std::vector<int>{TStatus::DISCONNECTED});
    peer.disconnect();
    EXPECT_EQ(listener.statuses.size(), 1u);
}

TEST(TcpPeer, IdlePingsSilencePingsAndTheTimeOut) {
    TcpSession s;
    ASSERT_TRUE(s.connectAndInitialise());
    s.settle();
    ASSERT_FALSE(s.engine().isWaitingForSend());
    const size_t pingsBefore = s.responder.pings.size();
    // Idle: one ping from the send step, lastPingTime set.
    s.clock.step(2001);
    s.engine().sendOutgoingCommands();
    EXPECT_TRUE(s.listener.has(4, L"adding PING"));
    EXPECT_EQ(s.engine().getLastPingTime(), s.clock.nowMs());
    s.engine().sendOutgoingCommands();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (s.responder.pings.size() < pingsBefore + 1 && std::chrono::steady_clock::now() < deadline) s.responder.pump(5);
    ASSERT_EQ(s.responder.pings.size(), pingsBefore + 1);
    // The answer is read before the silence is judged: no further ping.
    s.connection().waitForData(1000);
    s.peer->serviceBasic();
    EXPECT_EQ(s.engine().getLastReceiveTime(), s.clock.nowMs());

    // Silent server: a ping on every serviceBasic.
    s.responder.answerPings = false;
    const size_t base = s.responder.pings.size();
    const uint32_t lastHeard = s.clock.nowMs();
    s.clock.step(2001);
    for (size_t i = 1; i <= 3; ++i) {
        s.peer->serviceBasic();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (s.responder.pings.size() < base + i && std::chrono::steady_clock::now() < until) s.responder.pump(5);
        EXPECT_EQ(s.responder.pings.size(), base + i);
    }
    EXPECT_EQ(s.listener.statuses.size(), 1u);
    s.clock.step(8000);
    s.peer->serviceBasic();
    const std::wstring line = L"disconnect due to a timeout - time: " + std::to_wstring(lastHeard + 10001) +
                              L"   time of last receive: " + std::to_wstring(lastHeard);
    EXPECT_TRUE(s.listener.has(3, line));
    EXPECT_EQ(s.listener.statuses,
              (std::vector<int>{TStatus::CONNECTED, TStatus::TIMEOUT, TStatus::DISCONNECTED}));
    EXPECT_EQ(s.engine().getState(), TS::DISCONNECTED);
}

TEST(TcpPeer, SplitAndJoinedFramesAreReassembled) {
    TcpSession s;
    ASSERT_TRUE(s.connectAndInitialise());
    s.settle();
    s.peer->resetTrafficStats();
    auto writeInPieces = [&](const std::vector<nByte>& bytes, std::vector<size_t> cuts) {
        cuts.push_back(bytes.size());
        size_t from = 0;
        for (size_t cut : cuts) {
            ASSERT_TRUE(s.responder.writeRaw(std::vector<nByte>(bytes.begin() + from, bytes.begin() + cut)));
            from = cut;
            s.settle();
        }
    };
    // A ping answer in two pieces: handed over once.
    const int rttBefore = s.engine().getRoundTripTime();
    writeInPieces(TcpResponder::pingAnswer(1, s.clock.nowMs() - 16), {7});
    EXPECT_EQ(s.engine().getIncomingStats().getTotalPacketCount(), 1);
    EXPECT_EQ(s.engine().getIncomingStats().getControlCommandBytes(), 9);
    EXPECT_EQ(s.engine().getRoundTripTime(), rttBefore + (16 - rttBefore) / 8);

    // A frame over three reads: one message, beginning 0xF3.
    OperationRequest::Parameters parameters;
    parameters.put(1, RelayKit::Common::Helpers::ValueToObject::get("over three reads"));
    const std::vector<nByte> event = s.responder.event(11, parameters);
    writeInPieces(TcpResponder::frame(event), {3, 12});
    EXPECT_EQ(s.engine().getIncomingStats().getTotalPacketCount(), 2);
    ASSERT_EQ(s.engine().getQueuedIncomingCommands(), 1);

    // Two frames in one write: two messages, in order.
    std::vector<nByte> two = TcpResponder::frame(s.responder.event(12, parameters));
    const std::vector<nByte> second = TcpResponder::frame(s.responder.event(13, parameters));
    two.insert(two.end(), second.begin(), second.end());
    writeInPieces(two, {});
    EXPECT_EQ(s.engine().getIncomingStats().getTotalPacketCount(), 4);
    ASSERT_EQ(s.engine().getQueuedIncomingCommands(), 3);
    while (s.peer->dispatchIncomingCommands()) {
    }
    ASSERT_EQ(s.listener.events.size(), 3u);
    EXPECT_EQ(s.listener.events[0].code(), 11);
    EXPECT_EQ(s.listener.events[1].code(), 12);
    EXPECT_EQ(s.listener.events[2].code(), 13);

    // Counted without packet headers.
    const std::wstring stats(s.peer->vitalStatsToString(true).data());
    const int bytes = s.engine().getIncomingStats().getTotalCommandBytes();
    EXPECT_NE(stats.find(L"TotalPacketBytes: " + std::to_wstring(bytes) + L" TotalCommandBytes: " + std::to_wstring(bytes)),
              std::wstring::npos)
        << stats;
}

TEST(TcpPeer, AnEndedOrUnreadableStreamEndsTheConnection) {
    const char* const names[] = {"closed", "length 3", "length 2^31", "one above the limit"};
    const std::vector<nByte> heads[] = {
        {},
        {0xFB, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01},
        {0xFB, 0x80, 0x00, 0x00, 0x00, 0x00, 0x01},
        {0xFB, 0x00, 0x10, 0x00, 0x08, 0x00, 0x01},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        TcpSession s;
        ASSERT_TRUE(s.connectAndInitialise());
        s.settle();
        s.listener.statuses.clear();
        if (heads[i].empty()) {
            s.responder.closeClient();
        } else {
            std::vector<nByte> bytes = heads[i];
            // A whole frame behind: nothing after a refused length is handed over.
            const std::vector<nByte> after = TcpResponder::frame({0xF3, 0x04, 0x01, 0x00, 0x00});
            bytes.insert(bytes.end(), after.begin(), after.end());
            ASSERT_TRUE(s.responder.writeRaw(bytes));
        }
        ASSERT_TRUE(s.serviceUntil([&] { return s.listener.statuses.size() >= 2; }));
        EXPECT_EQ(s.listener.statuses, (std::vector<int>{TStatus::RECEIVE_FAILED, TStatus::DISCONNECTED}));
        EXPECT_EQ(s.engine().getQueuedIncomingCommands(), 0);
        EXPECT_TRUE(s.listener.events.empty());
        EXPECT_EQ(s.connection().frameReader().heldCapacity(), 0u);
    }
}

TEST(TcpPeer, OperationsAndEventsRoundTripPlainAndEncrypted) {
    struct Case {
        bool ipv6;
        bool encrypt;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.ipv6 ? "::1" : "127.0.0.1") + (c.encrypt ? " encrypted" : " plain"));
        const size_t blocksBefore = RelayKit::Common::MemoryManagement::Internal::MemoryPoolManager::instance().liveBlockCount();
        {
            TcpSession s(c.ipv6);
            ASSERT_TRUE(s.connectAndInitialise());
            if (c.encrypt) {
                ASSERT_TRUE(s.peer->establishEncryption());
                ASSERT_TRUE(s.serviceUntil([&] { return s.listener.statuses.size() >= 2; }));
                ASSERT_EQ(s.listener.statuses.back(), TStatus::ENCRYPTION_ESTABLISHED);
                ASSERT_EQ(s.responder.key.size(), 32u);
            }
            OperationRequest::Parameters parameters;
            parameters.put(1, ValueObject<int>(77));
            ASSERT_TRUE(s.peer->opCustom(OperationRequest(5, parameters), true, 0, c.encrypt));
            const size_t before = s.responder.messages.size();
            ASSERT_TRUE(s.serviceUntil([&] { return s.responder.messages.size() == before + 1; }));
            EXPECT_EQ(s.responder.messages.back()[1], c.encrypt ? 0x82 : 0x02);

            OperationRequest::Parameters answer;
            answer.put(3, RelayKit::Common::Helpers::ValueToObject::get("done"));
            const std::vector<nByte> response = s.responder.response(5, 0, answer, 3, c.encrypt);
            const std::vector<nByte> event = s.responder.event(9, answer, c.encrypt);
            EXPECT_EQ(response[1], c.encrypt ? 0x83 : 0x03);
            EXPECT_EQ(event[1], c.encrypt ? 0x84 : 0x04);
            ASSERT_TRUE(s.responder.sendFramed(response));
            ASSERT_TRUE(s.responder.sendFramed(event));
            ASSERT_TRUE(s.serviceUntil([&] { return !s.listener.events.empty(); }));
            ASSERT_EQ(s.listener.responses.size(), 1u);
            EXPECT_EQ(s.listener.responses[0].operationCode(), 5);
            EXPECT_EQ(std::wstring(ValueObject<RelayKit::Common::RelayString>(s.listener.responses[0].findParameter(3))
                                       .getValueCopy()
                                       .data()),
                      L"done");
            EXPECT_EQ(s.listener.events[0].code(), 9);
            s.peer->disconnect();
        }
        EXPECT_EQ(RelayKit::Common::MemoryManagement::Internal::MemoryPoolManager::instance().liveBlockCount(), blocksBefore);
    }
}
