// The relay connection's operations over a recording engine: the whole
// message each queues, with its command type (6 reliable, 7 unreliable),
// channel and encryption; what is refused sends nothing; the authenticate
// requests' log lines never show a secret. One test sends over the TCP
// engine to a scripted server on loopback.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "relay/client/Peer.h"
#include "relay/client/RequestText.h"
#include "relay/support/RecordingEngine.h"
#include "relay/support/TcpResponder.h"

namespace {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;
namespace TI = RelayKit::Transport::Internal;
using RC::nByte;
using RC::RelayString;
using Bytes = std::vector<nByte>;

class PeerOpsListener : public RelayKit::Transport::TransportListener {
public:
    void debugOutput(int level, const RelayString& line) override {
        lines.emplace_back(level, relay_request_text::narrow(line));
    }
    void onOperationResponse(const RC::OperationResponse&) override {}
    void onStatusChanged(int) override {}
    void onEvent(const RC::EventData&) override {}

    bool anyLineHas(const std::string& text) const {
        for (const auto& entry : lines)
            if (entry.second.find(text) != std::string::npos) return true;
        return false;
    }
    bool lineHas(int level, const std::string& text) const {
        for (const auto& [l, line] : lines)
            if (l == level && line.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::pair<int, std::string>> lines;
};

// A Peer over a RecordingEngine that counts as connected, with a key
// installed so encrypted requests can be queued.
class PeerOps : public ::testing::Test {
protected:
    void SetUp() override {
        RelayKit::Transport::TransportPeer::setEngineMaker(&RecordingEngine::make);
        peer = std::make_unique<LB::Peer>(&listener, 0);
        RelayKit::Transport::TransportPeer::setEngineMaker(nullptr);
        engine().setState(TI::PeerState::CONNECTED);
        nByte key[32];
        for (int i = 0; i < 32; ++i) key[i] = static_cast<nByte>(i);
        peer->getPeerData().setKey(key, false);
        peer->getPeerData().setEncryptionAvailable(true);
    }

    RecordingEngine& engine() { return static_cast<RecordingEngine&>(*peer->getEngine()); }

    PeerOpsListener listener;
    std::unique_ptr<LB::Peer> peer;
};

LB::AuthenticationValues secretUser() {
    LB::AuthenticationValues values;
    RC::RelayVector<nByte> data;
    for (nByte b : {201, 202, 203}) data.append(b);
    values.setUserID(L"ann").setType(1).setParameters(L"hidden-params").setData(data);
    return values;
}

struct SendCase {
    const char* name;
    std::function<bool(LB::Peer&)> call;
    nByte commandType;
    nByte channel;
    bool encrypted;
    Bytes whole;  // the whole message when given
};

const nByte kEventBytes[3] = {1, 2, 3};

const SendCase kSendCases[] = {
    {"default lobby", [](LB::Peer& p) { return p.opJoinLobby(L"", 3); }, 6, 0, false, {0xF3, 0x02, 0xE5, 0x00, 0x00}},
    {"leave lobby", [](LB::Peer& p) { return p.opLeaveLobby(); }, 6, 0, false, {0xF3, 0x02, 0xE4, 0x00, 0x00}},
    {"create with defaults", [](LB::Peer& p) { return p.opCreateRoom(L""); }, 6, 0, false,
     {0xF3, 0x02, 0xE3, 0x00, 0x04, 0xFA, 0x6F, 0x01, 0xF8, 0x68, 0x00, 0x01, 0x62, 0xFA, 0x79, 0x00,
      0x00, 0x73, 0xF1, 0x6F, 0x01, 0xE8, 0x6F, 0x01}},
    {"join", [](LB::Peer& p) { return p.opJoinRoom(L"r"); }, 6, 0, false, {}},
    {"random join", [](LB::Peer& p) { return p.opJoinRandomRoom(); }, 6, 0, false, {}},
    {"leave room", [](LB::Peer& p) { return p.opLeaveRoom(true); }, 6, 0, false, {}},
    {"authenticate with a token, asked encrypted",
     [](LB::Peer& p) {
         LB::AuthenticationValues values = secretUser();
         values.setToken(L"t");
         return p.opAuthenticate(L"app", L"1.0", true, values, true);
     },
     6, 0, false, {0xF3, 0x02, 0xE6, 0x00, 0x02, 0xD3, 0x6F, 0x01, 0xDD, 0x73, 0x00, 0x01, 0x74}},
    {"authenticate encrypted",
     [](LB::Peer& p) { return p.opAuthenticate(L"app", L"1.0", true, secretUser()); }, 6, 0, true, {}},
    {"authenticate in the clear",
     [](LB::Peer& p) { return p.opAuthenticate(L"app", L"1.0", false, secretUser()); }, 6, 0, false, {}},
    {"authenticate once",
     [](LB::Peer& p) { return p.opAuthenticateOnce(L"app", L"1.0", 0, 0, secretUser(), true); }, 6, 0, true, {}},
    {"find friends",
     [](LB::Peer& p) {
         const RelayString ids[1] = {L"a"};
         return p.opFindFriends(ids, 1);
     },
     6, 0, false, {}},
    {"lobby statistics", [](LB::Peer& p) { return p.opLobbyStats(); }, 6, 0, false, {}},
    {"interest groups", [](LB::Peer& p) { return p.opChangeInterestGroups(nullptr, nullptr); }, 6, 0, false, {}},
    {"regions encrypted", [](LB::Peer& p) { return p.opGetRegions(true, L"app"); }, 6, 0, true, {}},
    {"regions in the clear", [](LB::Peer& p) { return p.opGetRegions(false, L"app"); }, 6, 0, false, {}},
    {"player properties", [](LB::Peer& p) { return p.opSetPlayerProperties(1, RC::Hashtable()); }, 6, 0, false, {}},
    {"room properties", [](LB::Peer& p) { return p.opSetRoomProperties(RC::Hashtable()); }, 6, 0, false, {}},
    {"event",
     [](LB::Peer& p) { return p.opRaiseEvent(true, RC::ValueObject<const nByte*>(kEventBytes, 3), 1); }, 6, 0, false,
     {0xF3, 0x02, 0xFD, 0x00, 0x02, 0xF5, 0x78, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03, 0xF4, 0x62, 0x01}},
    {"event from a plain array, unreliable on channel 3",
     [](LB::Peer& p) { return p.opRaiseEvent(false, kEventBytes, 3, 1, LB::RaiseEventOptions(3)); }, 7, 3, false,
     {0xF3, 0x02, 0xFD, 0x00, 0x02, 0xF5, 0x78, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03, 0xF4, 0x62, 0x01}},
    {"cache slice 10 asked unreliably",
     [](LB::Peer& p) { return p.opRaiseEvent(false, RC::Object(), 1, LB::RaiseEventOptions(2, 10)); }, 6, 2, false,
     {}},
    {"cache slice 13 asked unreliably",
     [](LB::Peer& p) { return p.opRaiseEvent(false, RC::Object(), 1, LB::RaiseEventOptions(1, 13)); }, 6, 1, false,
     {}},
    {"event caching 14, unreliable",
     [](LB::Peer& p) { return p.opRaiseEvent(false, RC::Object(), 1, LB::RaiseEventOptions(1, 14)); }, 7, 1, false,
     {}},
    {"web call", [](LB::Peer& p) { return p.opWebRpc(L"p"); }, 6, 0, false, {}},
};

TEST_F(PeerOps, EachOperationQueuesItsMessageWithItsFlags) {
    for (const SendCase& c : kSendCases) {
        SCOPED_TRACE(c.name);
        engine().sent.clear();
        ASSERT_TRUE(c.call(*peer));
        ASSERT_EQ(engine().sent.size(), 1u);
        const RecordingEngine::Sent& sent = engine().sent[0];
        EXPECT_EQ(sent.commandType, c.commandType);
        EXPECT_EQ(sent.channelId, c.channel);
        ASSERT_GE(sent.payload.size(), 2u);
        EXPECT_EQ(sent.payload[1], c.encrypted ? 0x82 : 0x02);
        if (!c.whole.empty()) EXPECT_EQ(sent.payload, c.whole);
    }
}

TEST_F(PeerOps, RefusedOperationsSendNothing) {
    const RelayString ids[2] = {L"a", L"b"};
    const int negative = -1;
    const struct {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"join without a name", [&] { return peer->opJoinRoom(L"", LB::RoomOptions(), RC::Hashtable(), true); }},
        {"friends, null array", [&] { return peer->opFindFriends(nullptr, 2); }},
        {"friends, count 0", [&] { return peer->opFindFriends(ids, 0); }},
        {"friends, negative count", [&] { return peer->opFindFriends(ids, -1); }},
        {"event, no array", [&] { return peer->opRaiseEvent(true, static_cast<const int*>(nullptr), 2, 1); }},
        {"event, negative size", [&] { return peer->opRaiseEvent(true, &negative, -1, 1); }},
        {"event on a channel the peer lacks",
         [&] { return peer->opRaiseEvent(true, RC::Object(), 1, LB::RaiseEventOptions(200)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
        EXPECT_TRUE(engine().sent.empty());
    }
}

TEST_F(PeerOps, AValueTheEncodingCannotCarryIsRefusedWhole) {
    const std::string longText(40000, 'x');
    EXPECT_FALSE(peer->opRaiseEvent(true, RC::ValueObject<RelayString>(RelayString(longText.c_str())), 1));
    EXPECT_TRUE(engine().sent.empty());
    EXPECT_TRUE(listener.lineHas(1, "failed due to a data type, not supported by protocol"));

    // An int array's count is 16 bits on the wire: 40,000 would wrap.
    const std::vector<int> many(40000, 7);
    EXPECT_FALSE(peer->opRaiseEvent(true, many.data(), static_cast<int>(many.size()), 1));
    EXPECT_TRUE(engine().sent.empty());

    const std::string longest(32767, 'x');
    EXPECT_TRUE(peer->opRaiseEvent(true, RC::ValueObject<RelayString>(RelayString(longest.c_str())), 1));
    EXPECT_EQ(engine().sent.size(), 1u);
}

TEST_F(PeerOps, AuthenticateLogLinesMaskTheSecretsAtEveryLevel) {
    peer->setLogLevel(RC::DebugLevel::ALL);
    LB::AuthenticationValues values = secretUser();
    ASSERT_TRUE(peer->opAuthenticate(L"app", L"1.0", false, values, true, L"eu"));
    EXPECT_TRUE(listener.lineHas(3, "opAuthenticate"));
    EXPECT_TRUE(listener.lineHas(3, "216=***, 214=***"));
    EXPECT_TRUE(listener.lineHas(3, "225=\"ann\""));
    ASSERT_TRUE(peer->opAuthenticateOnce(L"app", L"1.0", 0, 0, values, false, L"eu"));
    EXPECT_TRUE(listener.lineHas(3, "opAuthenticateOnce"));
    values.setToken(L"hidden-token");
    ASSERT_TRUE(peer->opAuthenticate(L"app", L"1.0", true, values, false));
    EXPECT_TRUE(listener.lineHas(3, "{221=***}"));
    for (const auto& [level, line] : listener.lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find("hidden"), std::string::npos);
        EXPECT_EQ(line.find("201, 202, 203"), std::string::npos);
    }
}

// Over the built-in TCP engine to a scripted server: the messages arrive
// whole and in order, behind the frame header.
TEST(RelayPeerOverTcp, OperationsArriveAsTheirMessages) {
    PeerOpsListener listener;
    TcpResponder responder;
    LB::Peer peer(&listener, 1);
    ASSERT_TRUE(peer.connect(RelayString(responder.address().c_str()), RelayString(L"app")));
    const auto serviceUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            peer.service(true);
            responder.pump(0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    };
    ASSERT_TRUE(serviceUntil([&] { return peer.getPeerState() == TI::PeerState::CONNECTED; }));
    ASSERT_TRUE(peer.opJoinLobby());
    ASSERT_TRUE(peer.opRaiseEvent(false, kEventBytes, 3, 1));
    ASSERT_TRUE(serviceUntil([&] { return responder.messages.size() >= 3; }));
    const Bytes lobby = {0xF3, 0x02, 0xE5, 0x00, 0x00};
    const Bytes event = {0xF3, 0x02, 0xFD, 0x00, 0x02, 0xF5, 0x78, 0x00, 0x00, 0x00,
                         0x03, 0x01, 0x02, 0x03, 0xF4, 0x62, 0x01};
    // The init request first, then each operation as one frame.
    ASSERT_EQ(responder.messages.size(), 3u);
    EXPECT_EQ(responder.messages[1], lobby);
    EXPECT_EQ(responder.messages[2], event);
}

}  // namespace
