// The UDP engine over real loopback sockets against the scripted responder:
// the connect, traffic and disconnect over IPv4 and IPv6, the socket
// restart after a receive error, and runs through a lossy proxy that drops,
// duplicates, reorders and delays datagrams both ways.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "relay/common/MemoryPoolManager.h"
#include "relay/common/ValueObject.h"
#include "relay/peer/PeerHarness.h"
#include "relay/peer/StatusCode.h"
#include "relay/peer/UdpPeer.h"
#include "relay/support/LossyUdpProxy.h"
#include "relay/support/RelayFakeClock.h"
#include "relay/support/UdpResponder.h"

using RelayKit::Common::OperationRequest;
using RelayKit::Common::ValueObject;
using RelayKit::Transport::Internal::UdpPeer;
namespace LS = RelayKit::Transport::Internal::PeerState;
namespace LStatus = RelayKit::Transport::StatusCode;

namespace {

// Records each event's code and index only: whole events are costly to keep.
class IndexListener : public RecordingTransportListener {
public:
    void onEvent(const RelayKit::Common::EventData& event) override {
        indices.emplace_back(event.code(), ValueObject<int>(event.findParameter(1)).getValueCopy());
    }
    std::vector<std::pair<int, int>> indices;
};

// A peer with the built-in UDP engine, the responder and, when given, a
// proxy between them. Each turn services the peer, pumps the proxy and the
// responder and, once the socket is open, steps the clock by 1 ms.
struct UdpLink {
    explicit UdpLink(bool ipv6 = false) : responder(ipv6) {
        RelayKit::Transport::TransportPeer::setEngineMaker(nullptr);
        peer = std::make_unique<RelayKit::Transport::TransportPeer>(&listener, 0);
    }
    UdpPeer& engine() { return static_cast<UdpPeer&>(*peer->getEngine()); }
    bool socketOpen() {
        auto* connection = engine().getConnection();
        return connection && connection->getState() == RelayKit::Transport::Internal::ConnectState::CONNECTED;
    }
    void turn() {
        const size_t moved = proxy ? proxy->delivered + proxy->dropped : 0;
        peer->service(true);
        if (proxy) proxy->pump();
        responder.pump();
        if (!socketOpen()) return;
        // While nothing crosses the proxy, only timers run: a longer step
        // brings the next one sooner in real time.
        const bool idle = proxy && proxy->delivered + proxy->dropped == moved && proxy->idle();
        clock.step(idle ? idleStepMs : 1);
    }
    // Turns until `done`, at most `turns` of them and five seconds.
    bool runUntil(const std::function<bool()>& done, int turns = 20000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int i = 0; i < turns && !done(); ++i) {
            turn();
            if (!socketOpen() && std::chrono::steady_clock::now() > deadline) return false;
            if (!socketOpen()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return done();
    }
    bool connect() {
        const std::string address = proxy ? proxy->address() : responder.address();
        return peer->connect(RelayKit::Common::RelayString(address.c_str()), RelayKit::Common::RelayString(L"app")) &&
               runUntil([&] { return engine().isInitialised(); });
    }
    int count(int status) const {
        int n = 0;
        for (int s : listener.statuses) n += s == status;
        return n;
    }

    RelayFakeClock clock{1000};
    IndexListener listener;
    UdpResponder responder;
    std::unique_ptr<LossyUdpProxy> proxy;
    std::unique_ptr<RelayKit::Transport::TransportPeer> peer;
    uint32_t idleStepMs = 1;
};

OperationRequest indexedOperation(uint8_t code, int index) {
    OperationRequest::Parameters parameters;
    parameters.put(1, ValueObject<int>(index));
    return OperationRequest(code, parameters);
}

// A message of `type` (2 operation, 4 event) with the index as parameter 1
// and `padding` bytes behind its parameters, which readers pass over.
std::vector<uint8_t> indexedMessage(uint8_t type, uint8_t code, int index, int padding) {
    UdpResponder::Parameters parameters;
    parameters.put(1, ValueObject<int>(index));
    std::vector<uint8_t> m = type == 2 ? UdpResponder::operation(code, parameters) : UdpResponder::event(code, parameters);
    m.resize(m.size() + static_cast<size_t>(padding), 0x5B);
    return m;
}


}  // namespace

TEST(UdpPeerLink, ConnectsTalksAndDisconnectsOverBothFamilies) {
    for (bool ipv6 : {false, true}) {
        SCOPED_TRACE(ipv6);
        UdpLink link(ipv6);
        link.responder.peerIdToAssign = 0x0102;
        ASSERT_TRUE(link.connect());
        EXPECT_EQ(link.engine().getPeerId(), 0x0102);
        EXPECT_EQ(link.responder.clientChallenge, link.engine().getChallenge());
        EXPECT_EQ(link.listener.statuses, (std::vector<int>{LStatus::CONNECTED}));
        OperationRequest::Parameters big;
        big.put(1, ValueObject<int>(41));
        const std::vector<uint8_t> filler(2000, 0x11);
        big.put(2, ValueObject<const uint8_t*>(filler.data(), 2000));
        ASSERT_TRUE(link.peer->opCustom(OperationRequest(4, big), true, 1));
        link.responder.sendReliable(2, indexedMessage(4, 6, 42, 0));
        link.responder.sendReliable(2, link.responder.response(9, 0, UdpResponder::Parameters()));
        ASSERT_TRUE(link.runUntil([&] { return link.responder.messages.size() >= 2 && link.listener.responses.size() == 1; }));
        EXPECT_EQ(UdpResponder::operationInt(link.responder.messages.back().second, 1), 41);
        EXPECT_EQ(link.responder.messages.back().first, 1);
        EXPECT_EQ(link.listener.indices, (std::vector<std::pair<int, int>>{{6, 42}}));
        EXPECT_EQ(link.listener.responses[0].operationCode(), 9);
        ASSERT_TRUE(link.runUntil([&] { return link.engine().isServerTimeKnown(); }));
        link.peer->disconnect();
        ASSERT_TRUE(link.runUntil([&] { return link.count(LStatus::DISCONNECTED) == 1; }));
        EXPECT_TRUE(link.responder.disconnected);
        EXPECT_EQ(link.responder.disconnectReason, 4);
    }
}

TEST(UdpPeerLink, TheResponderCanSendWithACrcAndRefusesWrongOnes) {
    UdpLink link;
    link.responder.useCrc = true;
    ASSERT_TRUE(link.connect());
    link.responder.wrongCrc = true;
    link.responder.sendReliable(0, indexedMessage(4, 6, 1, 0));
    for (int i = 0; i < 50; ++i) link.turn();
    EXPECT_TRUE(link.listener.indices.empty());
    link.responder.wrongCrc = false;
    ASSERT_TRUE(link.runUntil([&] { return link.listener.indices.size() == 1; }));
}

TEST(UdpPeerLink, AReceiveErrorRestartsTheSocketOnceThenEndsTheConnection) {
    UdpLink link;
    ASSERT_TRUE(link.connect());
    link.responder.close();
    ASSERT_TRUE(link.peer->opCustom(indexedOperation(4, 1), true, 0));
    bool restarted = false;
    ASSERT_TRUE(link.runUntil([&] {
        if (link.engine().getState() == LS::CONNECTED && !link.socketOpen()) restarted = true;
        return link.count(LStatus::DISCONNECTED) == 1;
    }));
    EXPECT_TRUE(restarted);
    EXPECT_EQ(link.count(LStatus::RECEIVE_FAILED), 1);
    EXPECT_EQ(link.listener.statuses.back(), LStatus::DISCONNECTED);
}

TEST(UdpPeerLink, TheResponderDisconnectsWithAReason) {
    UdpLink link;
    ASSERT_TRUE(link.connect());
    link.responder.sendDisconnect(3);
    ASSERT_TRUE(link.runUntil([&] { return link.count(LStatus::DISCONNECTED) == 1; }));
    EXPECT_EQ(link.listener.statuses, (std::vector<int>{LStatus::CONNECTED, LStatus::DISCONNECTED_BY_SERVER_USER_LIMIT,
                                                        LStatus::DISCONNECTED}));
}

namespace {

struct LossCounts {
    int operations;
    int events;
};

// Reliable traffic both ways on channels 0-3 (one in five a 3,000-byte
// fragment set) with unreliable messages between, through the proxy.
void runThroughLoss(uint32_t seed, LossCounts counts) {
    const size_t liveBefore = RelayKit::Common::MemoryManagement::Internal::MemoryPoolManager::instance().liveBlockCount();
    {
        UdpLink link;
        link.proxy = std::make_unique<LossyUdpProxy>(link.responder.port(), seed, LossyUdpProxy::Settings());
        link.responder.resendMs = 80;
        link.idleStepMs = 10;
        auto& data = link.peer->getPeerData();
        data.setSendCountLimit(30);
        data.setDisconnectTimeout(600000);
        data.setWarningLimit(RelayKit::Transport::Internal::PeerData::INCOMING_UNRELIABLE, 2000);
        ASSERT_TRUE(link.connect());
        int unreliableOperations = 0;
        for (int i = 0; i < counts.operations; ++i) {
            const uint8_t channel = static_cast<uint8_t>(i % 4);
            const std::vector<uint8_t> operation = indexedMessage(2, channel, i, i % 5 == 4 ? 3000 : 0);
            ASSERT_TRUE(link.engine().send(6, operation.data(), static_cast<int>(operation.size()), channel));
            if (i % 3 == 0) {
                const std::vector<uint8_t> unreliable = indexedMessage(2, static_cast<uint8_t>(10 + channel), i, 0);
                ASSERT_TRUE(link.engine().send(7, unreliable.data(), static_cast<int>(unreliable.size()), channel));
                ++unreliableOperations;
            }
        }
        for (int i = 0; i < counts.events; ++i) {
            const uint8_t channel = static_cast<uint8_t>(i % 4);
            link.responder.sendReliable(channel, indexedMessage(4, channel, i, i % 5 == 4 ? 3000 : 0));
            if (i % 3 == 0) link.responder.sendUnreliable(channel, indexedMessage(4, static_cast<uint8_t>(10 + channel), i, 0));
        }
        const auto reliableOperations = [&] {
            int n = 0;
            for (const auto& m : link.responder.messages) n += m.second.size() > 2 && m.second[1] == 2 && m.second[2] < 10;
            return n;
        };
        const auto reliableEvents = [&] {
            int n = 0;
            for (const auto& e : link.listener.indices) n += e.first < 10;
            return n;
        };
        const bool finished = link.runUntil(
            [&] {
                // The cheap tests first: the counts walk every message.
                return link.engine().getSentCommands().empty() && link.responder.unacknowledged() == 0 &&
                       reliableOperations() >= counts.operations && reliableEvents() >= counts.events;
            },
            400000);
        ASSERT_TRUE(finished) << "operations " << reliableOperations() << " events " << reliableEvents();
        EXPECT_GT(link.proxy->dropped, 0u);
        EXPECT_GT(link.proxy->duplicated, 0u);
        EXPECT_GT(link.proxy->reordered, 0u);
        EXPECT_EQ(link.count(LStatus::TIMEOUT), 0);
        EXPECT_EQ(link.engine().getState(), LS::CONNECTED);

        // Reliable: each exactly once, in order per channel; unreliable: at
        // most once, in order.
        std::map<int, std::vector<int>> reliable;
        std::map<int, std::vector<int>> unreliable;
        for (const auto& [code, index] : link.listener.indices) (code < 10 ? reliable : unreliable)[code % 10].push_back(index);
        for (int channel = 0; channel < 4; ++channel) {
            std::vector<int> expected;
            for (int i = channel; i < counts.events; i += 4) expected.push_back(i);
            EXPECT_EQ(reliable[channel], expected) << "events on channel " << channel;
            EXPECT_TRUE(std::is_sorted(unreliable[channel].begin(), unreliable[channel].end()));
            EXPECT_EQ(std::adjacent_find(unreliable[channel].begin(), unreliable[channel].end()), unreliable[channel].end());
        }
        std::map<int, std::vector<int>> operations;
        std::map<int, std::vector<int>> unreliableOps;
        for (const auto& [channel, message] : link.responder.messages) {
            if (message.size() < 3 || message[1] != 2) continue;
            (message[2] < 10 ? operations : unreliableOps)[channel].push_back(UdpResponder::operationInt(message, 1));
        }
        for (int channel = 0; channel < 4; ++channel) {
            std::vector<int> expected;
            for (int i = channel; i < counts.operations; i += 4) expected.push_back(i);
            EXPECT_EQ(operations[channel], expected) << "operations on channel " << channel;
            EXPECT_TRUE(std::is_sorted(unreliableOps[channel].begin(), unreliableOps[channel].end()));
            EXPECT_EQ(std::adjacent_find(unreliableOps[channel].begin(), unreliableOps[channel].end()),
                      unreliableOps[channel].end());
        }
        EXPECT_GT(unreliableOperations, 0);
        link.listener.responses.clear();
    }
    EXPECT_EQ(RelayKit::Common::MemoryManagement::Internal::MemoryPoolManager::instance().liveBlockCount(), liveBefore);
}

}  // namespace

TEST(UdpPeerLoss, EverythingArrivesOnceAndInOrderThroughALossyLink) {
    // Small counts keep the sanitized run short; the benchmark sends more.
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        runThroughLoss(seed, LossCounts{1000, 1000});
    }
}
