// The client's connect flow: addresses with their default ports, the
// transport statuses and answers fed as the peer delivers them in the
// states they name, region choice by pinging, and the hops from the name
// server to a master's lobby against our relay server on 127.0.0.1.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "relay/client/ClientHarness.h"
#include "relay/client/OperationCode.h"
#include "relay/client/ParameterCode.h"
#include "relay/client/ServerAddress.h"
#include "relay/peer/PeerBase.h"
#include "relay/server/RelayServer.h"
#include "relay/support/RelayFakeClock.h"
#include "relay/support/UdpResponder.h"

namespace {

using namespace client_harness;
using RC::nByte;
using RC::Object;
using RC::OperationResponse;
using RC::RelayString;
namespace CS = LB::ClientState;
namespace OC = LB::OperationCode;
namespace PC = LB::ParameterCode;

TEST(RelayClientAddress, DefaultPortsAndLiterals) {
    const int name = LB::ServerType::NameServer, master = LB::ServerType::MasterServer;
    struct Case {
        const char* address;
        int type;
        nByte protocol;
        bool alternative;
        const char* expected;
    } cases[] = {
        {"relay.lan", master, 0, false, "relay.lan:5055"},     {"relay.lan", master, 0, true, "relay.lan:27001"},
        {"relay.lan", master, 1, false, "relay.lan:4530"},     {"relay.lan", master, 1, true, "relay.lan:4530"},
        {"relay.lan:6000", master, 0, true, "relay.lan:6000"}, {"relay.lan:6000", name, 1, false, "relay.lan:6000"},
        {"localhost", name, 0, false, "localhost:5058"},       {"localhost", name, 0, true, "localhost:27000"},
        {"localhost", name, 1, false, "localhost:4533"},       {"::1", name, 0, false, "[::1]:5058"},
        {"[::1]:7000", name, 0, false, "[::1]:7000"},          {"[::1]", name, 0, false, "[::1]:5058"},
        {"relayhost", name, 0, false, "relayhost:5058"},       {"relayhost:6000", name, 0, false, "relayhost:6000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrow(LB::buildServerAddress(c.address, c.type, c.protocol, c.alternative)), c.expected)
            << c.address << " type " << c.type << " protocol " << int(c.protocol) << " alt " << c.alternative;

    struct Received {
        const char* address;
        int type;
        nByte protocol;
        bool alternative;
        const char* expected;
    } received[] = {
        {"10.1.1.1:5055", master, 0, true, "10.1.1.1:27001"},
        {"10.1.1.1:5056", LB::ServerType::GameServer, 0, true, "10.1.1.1:27002"},
        {"10.1.1.1:5055", master, 1, true, "10.1.1.1:5055"},
        {"10.1.1.1:5056", LB::ServerType::GameServer, 1, true, "10.1.1.1:5056"},
        {"10.1.1.1:5055", master, 0, false, "10.1.1.1:5055"},
    };
    for (const Received& c : received)
        EXPECT_EQ(narrow(LB::receivedServerAddress(c.address, c.type, c.protocol, c.alternative)), c.expected)
            << c.address;
}

// An answer with its parameters, put in order.
struct Answer {
    Answer(nByte code, short returnCode, const char* message = "") : response(code, returnCode) {
        response.setMessage(message);
    }
    template <class V>
    Answer& with(nByte key, const V& value) {
        response.addParameter(key, Object(RC::Helpers::toObject(value)));
        return *this;
    }
    Answer& withStrings(nByte key, const std::vector<RelayString>& values) {
        response.addParameter(key, Object(RC::ValueObject<const RelayString*>(values.data(), int(values.size()))));
        return *this;
    }
    Answer& withBools(nByte key, std::initializer_list<bool> values) {
        const std::vector<char> copy(values.begin(), values.end());
        bool flags[8] = {};
        for (size_t i = 0; i < copy.size() && i < 8; ++i) flags[i] = copy[i];
        response.addParameter(key, Object(flags, RC::TypeCode::BOOLEAN, 0, int(copy.size()), true));
        return *this;
    }
    template <class V>
    Answer& withArray(nByte key, const std::vector<V>& values) {
        response.addParameter(key, Object(RC::ValueObject<const V*>(values.data(), int(values.size()))));
        return *this;
    }
    operator const OperationResponse&() const { return response; }
    OperationResponse response;
};

class RelayClientFlow : public ::testing::Test {
protected:
    RecordingListener listener;
    TestClient client{listener};
};

TEST_F(RelayClientFlow, StatusesInTheirStates) {
    struct Case {
        int state;
        int status;
        int state_after;
        std::vector<std::string> calls;
        int cause;
    } cases[] = {
        {CS::Disconnecting, 1025, CS::Idle, {"disconnected"}, 0},
        // No address to go on to: reported as a failed connect.
        {CS::LeavingNameServer, 1025, CS::Idle, {"connectionError 1023"}, 2},
        {CS::LeavingMasterForGame, 1025, CS::Idle, {"connectionError 1023"}, 2},
        {CS::LeavingGameServer, 1025, CS::Idle, {"connectionError 1023"}, 2},
        {CS::InLobby, 1040, CS::Idle, {"connectionError 1040"}, 5},
        {CS::InLobby, 1042, CS::Idle, {"connectionError 1042"}, 1},
        {CS::InLobby, 1039, CS::Idle, {"connectionError 1039"}, 6},
        {CS::ConnectedToNameServer, 1049, CS::Disconnecting, {"connect 1049 Encryption failed to establish||"}, 0},
        {CS::InRoom, 1027, CS::InRoom, {"warning 1027"}, 0},
        {CS::InRoom, 1030, CS::InRoom, {"clientError 1030"}, 0},
        {CS::InRoom, -1, CS::InRoom, {"serverError -1"}, 0},
        {CS::InRoom, 7, CS::InRoom, {}, 0},
    };
    for (const Case& c : cases) {
        RecordingListener seen;
        TestClient fresh(seen);
        fresh.setState(c.state);
        fresh.onStatusChanged(c.status);
        EXPECT_EQ(fresh.getState(), c.state_after) << c.status << " in " << c.state;
        EXPECT_EQ(seen.calls, c.calls) << c.status << " in " << c.state;
        EXPECT_EQ(fresh.getDisconnectedCause(), c.cause) << c.status << " in " << c.state;
    }
    client.setState(CS::InRoom);
    client.onStatusChanged(7);
    EXPECT_TRUE(listener.hasLine(1, "received unknown status-code from server"));
}

TEST_F(RelayClientFlow, EncryptionFailureOnTheGameServerWaitsForTheMaster) {
    client.setState(CS::ConnectedToGameServer);
    client.onStatusChanged(1049);
    EXPECT_EQ(client.getState(), CS::LeavingGameServer);
    EXPECT_EQ(client.pendingJoinErrorCode(), 1049);
    EXPECT_EQ(narrow(client.pendingJoinErrorText()), "Encryption failed to establish");
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(RelayClientFlow, FollowUpConnectOpensTheNextServer) {
    // A loopback port: the connect starts whether or not anyone answers.
    client.setMasterAddress("127.0.0.1:9");
    client.setState(CS::LeavingNameServer);
    client.onStatusChanged(1025);
    EXPECT_EQ(client.getState(), CS::ConnectingToMaster);
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(RelayClientFlow, FollowUpConnectReachesTheMasterThenATimeoutDisconnects) {
    // The master stand-in only acknowledges: what reaches it shows the
    // address the client chose.
    UdpResponder master;
    master.lean = true;
    client.setMasterAddress(master.address().c_str());
    client.setState(CS::LeavingNameServer);
    client.onStatusChanged(1025);
    EXPECT_EQ(client.getState(), CS::ConnectingToMaster);
    EXPECT_TRUE(listener.calls.empty());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!master.connected && std::chrono::steady_clock::now() < end) {
        client.service();
        master.pump();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(master.connected) << "the CONNECT went to the master's address";
    EXPECT_EQ(client.getState(), CS::ConnectingToMaster);
    EXPECT_TRUE(listener.calls.empty());
    // Now answering the init request: the peer is connected.
    master.lean = false;
    while (client.getPeer().getPeerState() != RelayKit::Transport::Internal::PeerState::CONNECTED &&
           std::chrono::steady_clock::now() < end) {
        client.service();
        master.pump();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(client.getPeer().getPeerState(), RelayKit::Transport::Internal::PeerState::CONNECTED);
    EXPECT_EQ(client.getState(), CS::ConnectedToMaster);
    EXPECT_TRUE(listener.calls.empty());

    // A time-out with the peer still connected: it is disconnected first.
    client.onStatusChanged(1040);
    EXPECT_EQ(client.getState(), CS::Disconnecting);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"connectionError 1040"});
    EXPECT_EQ(client.getDisconnectedCause(), 5);
    while (client.getState() != CS::Idle && std::chrono::steady_clock::now() < end + std::chrono::seconds(1)) {
        client.service();
        master.pump();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(master.disconnected);
    EXPECT_EQ(client.getState(), CS::Idle);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"connectionError 1040", "disconnected"}));
}

TEST_F(RelayClientFlow, AuthenticationRefusalsSetTheCause) {
    const struct {
        short code;
        int cause;
    } cases[] = {{32767, 7}, {32757, 8}, {32756, 9}, {-3, 10}, {32755, 11}, {3, 0}};
    for (const auto& c : cases) {
        RecordingListener seen;
        TestClient fresh(seen);
        fresh.setState(CS::ConnectedToNameServer);
        fresh.onOperationResponse(Answer(OC::AUTHENTICATE, c.code, "no"));
        EXPECT_EQ(fresh.getDisconnectedCause(), c.cause) << c.code;
        EXPECT_EQ(fresh.getState(), CS::Disconnecting) << c.code;
        EXPECT_EQ(seen.calls, std::vector<std::string>{"connect " + std::to_string(c.code) + " no||"});
        EXPECT_TRUE(seen.hasLine(1, "authentication failed with errorcode " + std::to_string(c.code) + ": no"));
    }
}

TEST_F(RelayClientFlow, AuthenticationAnswers) {
    // Outside the name server and the masters' first answers user ids are
    // not taken; the token is, in every state.
    client.setState(CS::Authenticated);
    client.onOperationResponse(
        Answer(OC::AUTHENTICATE, 0).with(PC::USER_ID, RelayString("u9")).with(PC::TOKEN, RelayString("t1")));
    EXPECT_EQ(client.getState(), CS::Authenticated);
    EXPECT_EQ(narrow(client.getAuthenticationValues().getUserID()), "");
    EXPECT_EQ(narrow(client.getAuthenticationValues().getToken()), "t1");
    EXPECT_EQ(listener.calls, std::vector<std::string>{"token t1"});
    EXPECT_FALSE(listener.anyLineHas("t1")) << "the token is masked in the answer's line";

    listener.calls.clear();
    EXPECT_FALSE(client.sendAuthenticationStep(LB::AuthenticationValues()));
    client.setState(CS::ConnectedToNameServer);
    client.onOperationResponse(
        Answer(OC::AUTHENTICATE, 0).with(PC::USER_ID, RelayString("u9")).with(PC::AUTHENTICATION_DATA, 1));
    EXPECT_EQ(client.getState(), CS::AwaitingAuthenticationStep);
    EXPECT_EQ(narrow(client.getLocalPlayer().getUserID()), "u9");
    EXPECT_EQ(listener.calls, std::vector<std::string>{"authStep"});
    client.sendAuthenticationStep(LB::AuthenticationValues());
    EXPECT_EQ(client.getState(), CS::ConnectedToNameServer);
    EXPECT_FALSE(client.sendAuthenticationStep(LB::AuthenticationValues())) << "one step per request";
    EXPECT_EQ(client.getState(), CS::ConnectedToNameServer);

    // Final: on to the master the answer names.
    client.onOperationResponse(Answer(OC::AUTHENTICATE, 0)
                                   .with(PC::ADDRESS, RelayString("10.0.0.2:5055"))
                                   .with(PC::CLUSTER, RelayString("c1")));
    EXPECT_EQ(client.getState(), CS::LeavingNameServer);
    EXPECT_EQ(narrow(client.getMasterserverAddress()), "10.0.0.2:5055");
    EXPECT_EQ(narrow(client.getCluster()), "c1");
}

TEST_F(RelayClientFlow, NameServerEncryptionData) {
    struct Case {
        nByte mode;
        int secretBytes;
        const char* line;
    } cases[] = {
        {10, 0, "UDP packet encryption is not supported on this platform."},
        {3, 0, "Unsupported encryption mode!"},
        {0, 16, "encryption secret refused"},
        {0, 32, nullptr},
    };
    for (const Case& c : cases) {
        RecordingListener seen;
        TestClient fresh(seen);
        ASSERT_TRUE(fresh.setLogLevel(4));
        fresh.setState(CS::ConnectedToNameServer);
        RC::Dictionary<nByte, Object> data;
        data.put(0, Object(RC::ValueObject<nByte>(c.mode)));
        const std::vector<nByte> secret(static_cast<size_t>(c.secretBytes), 0x5a);
        if (c.secretBytes) data.put(1, Object(RC::ValueObject<const nByte*>(secret.data(), c.secretBytes)));
        fresh.onOperationResponse(Answer(OC::AUTHENTICATE, 0)
                                      .with(PC::ENCRYPTION_DATA, data)
                                      .with(PC::ADDRESS, RelayString("10.0.0.2:5055")));
        EXPECT_EQ(fresh.getState(), CS::LeavingNameServer) << "the connect goes on";
        if (c.line) EXPECT_TRUE(seen.hasLine(1, c.line)) << int(c.mode);
        EXPECT_TRUE(seen.anyLineHas("192=" + narrow(LB::AuthenticationValues::MASK))) << "the key masked";
        EXPECT_EQ(seen.anyLineHas("encryption secret refused"), c.secretBytes == 16);
    }
}

TEST_F(RelayClientFlow, LobbyAnswersAndOthers) {
    client.setState(CS::Authenticated);
    client.onOperationResponse(Answer(OC::JOIN_LOBBY, 0));
    EXPECT_EQ(client.getState(), CS::InLobby);
    client.onOperationResponse(Answer(OC::LEAVE_LOBBY, 0));
    EXPECT_EQ(client.getState(), CS::Authenticated);
    client.onOperationResponse(Answer(OC::WEB_RPC, 5, "down").with(PC::WEB_RPC_PATH, RelayString("p")));
    client.onOperationResponse(Answer(OC::SET_PROPERTIES, 0));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"joinLobby", "leaveLobby", "webRpc 5 p 0", "operation 252"}));
    EXPECT_TRUE(listener.hasLine(1, "WebRpc failed with errorcode 5: down."));
}

TEST_F(RelayClientFlow, RegionChoiceByMode) {
    const std::vector<RelayString> codes{"eu", "us"};
    const std::vector<RelayString> servers{"127.0.0.1:9", "127.0.0.1:10"};
    {
        RecordingListener seen;
        TestClient first(seen, LB::RegionSelectionMode::FIRST);
        first.setState(CS::ConnectedToNameServer);
        first.onOperationResponse(
            Answer(OC::GET_REGIONS, 0).withStrings(PC::REGION_CODES, codes).withStrings(PC::ADDRESS, servers));
        EXPECT_EQ(narrow(first.getRegion()), "eu");
        EXPECT_TRUE(seen.calls.empty());
        EXPECT_FALSE(first.selectRegion("us"));
        EXPECT_TRUE(seen.hasLine(1,
                                 "this function should only be called, when you have explicitly specified in "
                                 "the constructor to use RegionSelectionMode::SELECT."));
    }
    {
        RecordingListener seen;
        TestClient select(seen, LB::RegionSelectionMode::SELECT);
        select.setState(CS::ConnectedToNameServer);
        // Three codes, two servers: paired up to the shorter.
        select.onOperationResponse(Answer(OC::GET_REGIONS, 0)
                                       .withStrings(PC::REGION_CODES, {"eu", "us", "asia"})
                                       .withStrings(PC::ADDRESS, servers));
        EXPECT_EQ(seen.calls, std::vector<std::string>{"regions eu us /2"});
        EXPECT_EQ(narrow(select.getRegion()), "");
        select.onOperationResponse(Answer(OC::GET_REGIONS, 7, "x"));
        EXPECT_EQ(select.getRegions().getSize(), 2u) << "a failed answer changes nothing";
    }
    for (nByte mode : {LB::RegionSelectionMode::FIRST, LB::RegionSelectionMode::LOWEST_PING}) {
        // No region at all: the connect fails rather than read past the list.
        RecordingListener seen;
        TestClient none(seen, mode);
        none.setState(CS::ConnectedToNameServer);
        none.onOperationResponse(Answer(OC::GET_REGIONS, 0));
        EXPECT_EQ(seen.calls, std::vector<std::string>{"connect -100 no region offered||"}) << int(mode);
        EXPECT_EQ(none.getState(), CS::Disconnecting);
    }
}

TEST_F(RelayClientFlow, LowestAveragePingWins) {
    struct Case {
        unsigned int pings;
        std::vector<unsigned int> first, second;
        const char* region;
    } cases[] = {
        {3, {40, 50, 60}, {30, 70, 50}, "eu"},
        {3, {10, 10, 10}, {9, 9, 9}, "us"},
        {3, {10, 10, 10}, {9, 9, 12}, "eu"},
        {0, {20}, {}, "eu"},
    };
    for (const Case& c : cases) {
        RecordingListener seen;
        TestClient pinging(seen, LB::RegionSelectionMode::LOWEST_PING);
        pinging.setState(CS::ConnectedToNameServer);
        pinging.onOperationResponse(Answer(OC::GET_REGIONS, 0)
                                        .withStrings(PC::REGION_CODES, {"eu", "us"})
                                        .withStrings(PC::ADDRESS, {"127.0.0.1:9", "127.0.0.1:10"}));
        pinging.pingBestRegion(c.pings);
        // A stranger's answer counts for nobody.
        pinging.onPingResponse("127.0.0.1:11", 1);
        for (size_t i = 0; i < std::max(c.first.size(), c.second.size()); ++i) {
            if (i < c.first.size()) pinging.onPingResponse("127.0.0.1:9", c.first[i]);
            if (i < c.second.size()) pinging.onPingResponse("127.0.0.1:10", c.second[i]);
        }
        EXPECT_EQ(narrow(pinging.getRegion()), c.region) << c.pings << " " << c.first[0];
        EXPECT_EQ(narrow(pinging.getBestRegion()), c.region);
        // After the choice the lists are gone: late answers are ignored.
        pinging.onPingResponse("127.0.0.1:10", 0);
        pinging.onPingResponse("127.0.0.1:9", 0);
        EXPECT_EQ(narrow(pinging.getRegion()), c.region);
        EXPECT_TRUE(seen.calls.empty());
    }
}

TEST_F(RelayClientFlow, ConnectAndRejoinThatCannotStartChangeNothing) {
    EXPECT_FALSE(client.reconnectAndRejoin());
    EXPECT_TRUE(listener.hasLine(1, "No gameserver address known."));
    // A peer still connecting opens no second connection.
    ASSERT_TRUE(client.connect(LB::AuthenticationValues().setUserID("u1"), "name", "127.0.0.1:9"));
    EXPECT_EQ(client.getState(), CS::ConnectingToNameServer);
    EXPECT_EQ(narrow(client.getAuthenticationValues().getUserID()), "u1");
    EXPECT_EQ(narrow(client.getLocalPlayer().getName()), "name");
    client.setState(CS::InLobby);
    client.setGameServerAddress("127.0.0.1:10");
    EXPECT_FALSE(client.reconnectAndRejoin());
    EXPECT_EQ(client.getState(), CS::InLobby);
    EXPECT_FALSE(client.rejoining());
    EXPECT_FALSE(client.connect(LB::AuthenticationValues().setUserID("u2"), "other", "127.0.0.1:9", 1));
    EXPECT_EQ(client.getState(), CS::InLobby);
    EXPECT_EQ(narrow(client.getAuthenticationValues().getUserID()), "u1");
    EXPECT_EQ(narrow(client.getMasterserverAddress()), "");
    // A follow-up connect that cannot start: reported, not waited on.
    client.setState(CS::LeavingGameServer);
    client.setMasterAddress("127.0.0.1:11");
    client.onStatusChanged(1025);
    EXPECT_NE(std::find(listener.calls.begin(), listener.calls.end(), "connectionError 1023"), listener.calls.end());
    EXPECT_NE(client.getState(), CS::ReconnectingToMaster);
    EXPECT_EQ(client.getDisconnectedCause(), 2);
}

TEST_F(RelayClientFlow, RoomAnswersOnTheMaster) {
    struct Case {
        nByte op;
        bool withName;
        const char* name;
        const char* room;
    } cases[] = {
        {OC::CREATE_ROOM, true, "", "asked"},           {OC::CREATE_ROOM, false, "", "asked"},
        {OC::CREATE_ROOM, true, "server", "server"},    {OC::JOIN_RANDOM_ROOM, false, "", ""},
        {OC::JOIN_RANDOM_ROOM, true, "found", "found"},
    };
    for (const Case& c : cases) {
        RecordingListener seen;
        TestClient fresh(seen, 0);
        fresh.setState(CS::InLobby);
        // Only the name matters: fed as the create would have left it.
        fresh.opCreateRoom("asked");
        Answer answer(c.op, 0);
        answer.with(PC::ADDRESS, RelayString("10.0.0.3:5056"));
        if (c.withName) answer.with(PC::ROOM_NAME, RelayString(c.name));
        fresh.onOperationResponse(answer);
        EXPECT_EQ(narrow(fresh.getRoomName()), c.room) << int(c.op) << " " << c.name;
        EXPECT_EQ(fresh.getState(), CS::LeavingMasterForGame);
        EXPECT_EQ(narrow(fresh.getGameServerAddress()), "10.0.0.3:5056");
    }
}

TEST_F(RelayClientFlow, RefusedRequests) {
    client.enterRoom();
    EXPECT_FALSE(client.opCreateRoom("x"));
    EXPECT_TRUE(listener.hasLine(1, "already in a gameroom"));
    client.setState(CS::ConnectedToGameServer);
    EXPECT_FALSE(client.opLobbyStats());
    EXPECT_TRUE(listener.hasLine(1, "lobby stats can't be retrieved while being inside a game room"));
    const RelayString ids[] = {"B"};
    EXPECT_FALSE(client.opFindFriends(ids, 1));
    client.setState(CS::InLobby);
    EXPECT_FALSE(client.opLeaveRoom());
    EXPECT_TRUE(listener.hasLine(1, "no gameroom is currently joined"));
    EXPECT_FALSE(client.opJoinRoom(""));
    EXPECT_FALSE(client.opJoinOrCreateRoom(""));
    EXPECT_FALSE(client.opJoinLobby());
    EXPECT_TRUE(listener.hasLine(1, "already in a room"));

    // Not connected: the peer sends nothing; the name is kept, the room and
    // the pending kind stay.
    LB::MutableRoom* room = &client.getCurrentRoom();
    EXPECT_FALSE(client.opCreateRoom("unsent"));
    EXPECT_EQ(narrow(client.getRoomName()), "unsent");
    EXPECT_EQ(&client.getCurrentRoom(), room);
    EXPECT_FALSE(client.opFindFriends(ids, 1));
    EXPECT_FALSE(client.reconnectAndRejoin());
}

TEST_F(RelayClientFlow, FriendsStatisticsAndLeaveAnswers) {
    // Four asked, three flags, two rooms: two entries.
    client.setState(CS::InLobby);
    const RelayString ids[] = {"B", "Z", "Y", "X"};
    client.opFindFriends(ids, 4);
    client.onOperationResponse(
        Answer(OC::FIND_FRIENDS, 0).withBools(1, {true, false, true}).withStrings(2, {"r1", ""}));
    ASSERT_EQ(client.getFriendList().getSize(), 2u);
    EXPECT_EQ(narrow(client.getFriendList()[0].getUserID()), "B");
    EXPECT_TRUE(client.getFriendList()[0].getIsOnline());
    EXPECT_EQ(narrow(client.getFriendList()[0].getRoom()), "r1");
    EXPECT_FALSE(client.getFriendList()[1].getIsOnline());

    // Shorter type and count arrays read 0.
    client.onOperationResponse(Answer(OC::LOBBY_STATS, 0)
                                   .withStrings(PC::LOBBY_NAMES, {"a", "b"})
                                   .withArray<nByte>(PC::LOBBY_TYPES, {2})
                                   .withArray<int>(PC::PLAYER_COUNT, {5})
                                   .withArray<int>(PC::ROOM_COUNT, {}));
    client.onOperationResponse(Answer(OC::LOBBY_STATS, 4, "no"));
    EXPECT_TRUE(listener.hasLine(1, "opLobbyStats failed with errorcode 4: no."));

    EXPECT_EQ(listener.calls,
              (std::vector<std::string>{"friends", "lobbyStatsResult " +
                                                       narrow(LB::LobbyStatsResponse("a", 2, 5, 0).toString()) + " " +
                                                       narrow(LB::LobbyStatsResponse("b", 0, 0, 0).toString())}));
    client.enterRoom();
    client.onOperationResponse(Answer(OC::LEAVE_ROOM, 0));
    EXPECT_EQ(client.getState(), CS::LeavingGameServer);
    EXPECT_EQ(client.getLocalPlayer().getNumber(), -1);
}

// Our relay server on free loopback ports, serviced between the client's
// services until a condition holds or two seconds pass.
class RelayClientServerFlow : public ::testing::Test {
protected:
    static RelayKit::Server::RelayServerConfig config(bool tcp) {
        RelayKit::Server::RelayServerConfig c;
        c.namePort = c.masterPort = c.gamePort = 0;
        c.tcpNamePort = c.tcpMasterPort = c.tcpGamePort = 0;
        c.tcp = tcp;
        c.appId = "skarnveld";
        c.logLevel = 0;
        return c;
    }
    template <class Done>
    bool pumpUntil(LB::Client& client, RelayKit::Server::RelayServer& server, Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            server.serviceOnce(0);
            client.service();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
};

TEST_F(RelayClientServerFlow, ConnectsToTheLobbyOfTheChosenRegion) {
    struct Case {
        nByte mode;
        nByte protocol;
    } cases[] = {{LB::RegionSelectionMode::SELECT, 0},
                 {LB::RegionSelectionMode::FIRST, 0},
                 {LB::RegionSelectionMode::LOWEST_PING, 0},
                 {LB::RegionSelectionMode::FIRST, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " protocol " + std::to_string(c.protocol));
        RelayKit::Server::RelayServer server(config(c.protocol == 1));
        std::string error;
        ASSERT_TRUE(server.open(error)) << error;
        RecordingListener seen;
        LB::Client client(seen, "skarnveld", "1.0", c.protocol, false, c.mode);
        // Every line kept: none may show the token.
        ASSERT_TRUE(client.setLogLevel(4));
        const auto ports = server.ports();
        const std::string address = "127.0.0.1:" + std::to_string(c.protocol ? ports.tcpName : ports.name);
        ASSERT_TRUE(client.connect(LB::AuthenticationValues(), "Al", address.c_str()));
        EXPECT_EQ(client.getState(), CS::ConnectingToNameServer);
        if (c.mode == LB::RegionSelectionMode::SELECT) {
            ASSERT_TRUE(pumpUntil(client, server, [&] { return !seen.calls.empty(); }));
            EXPECT_EQ(seen.calls, std::vector<std::string>{"regions us usw eu asia /4"});
            seen.calls.clear();
            ASSERT_TRUE(client.selectRegion("eu"));
        }
        ASSERT_TRUE(pumpUntil(client, server, [&] { return client.getState() == CS::InLobby; }))
            << "state " << client.getState();
        // The token first; app statistics and the room list come as events.
        std::vector<std::string> results;
        for (const std::string& call : seen.calls)
            if (call != "appStats" && call != "roomList") results.push_back(call);
        ASSERT_EQ(results.size(), 2u) << ::testing::PrintToString(seen.calls);
        EXPECT_EQ(results[0].rfind("token ", 0), 0u);
        const std::string region = narrow(client.getRegion());
        if (c.mode == LB::RegionSelectionMode::SELECT) EXPECT_EQ(region, "eu");
        if (c.mode == LB::RegionSelectionMode::FIRST) EXPECT_EQ(region, "us");
        if (c.mode == LB::RegionSelectionMode::LOWEST_PING) {
            EXPECT_EQ(narrow(client.getBestRegion()), region);
            EXPECT_NE(std::string("us usw eu asia").find(region), std::string::npos);
        }
        EXPECT_EQ(results[1], "connect 0 |" + region + "|");
        const std::string token = narrow(client.getAuthenticationValues().getToken());
        ASSERT_FALSE(token.empty());
        EXPECT_FALSE(seen.anyLineHas(token));
        EXPECT_TRUE(seen.anyLineHas("221=" + narrow(LB::AuthenticationValues::MASK)));

        client.disconnect();
        EXPECT_TRUE(pumpUntil(client, server, [&] { return client.getState() == CS::Idle; }));
        EXPECT_EQ(seen.calls.back(), "disconnected");
    }
}

TEST_F(RelayClientServerFlow, SilentServerTimesTheClientOut) {
    RelayFakeClock clock;
    RelayKit::Server::RelayServer server(config(false));
    std::string error;
    ASSERT_TRUE(server.open(error)) << error;
    RecordingListener seen;
    LB::Client client(seen, "skarnveld", "1.0");
    const std::string address = "127.0.0.1:" + std::to_string(server.ports().name);
    ASSERT_TRUE(client.connect(LB::AuthenticationValues(), "Al", address.c_str()));
    ASSERT_TRUE(pumpUntil(client, server, [&] {
        clock.step(1);
        return client.getState() == CS::InLobby;
    }));
    // The server's sockets stay open but nobody reads them: an idle ping
    // after 2 s, resent as its interval doubles, and the peer gives up at
    // its sixth send, well before the ping is 10 s old (12.1 s).
    seen.calls.clear();
    int stepped = 0;
    while (seen.calls.empty() && stepped < 200) {
        clock.step(100);
        ++stepped;
        client.service();
    }
    EXPECT_EQ(seen.calls.empty() ? "" : seen.calls.front(), "connectionError 1040");
    EXPECT_GT(stepped, 21) << "not before the idle ping";
    EXPECT_LE(stepped, 122) << "at the latest when the ping is 10 s old";
    EXPECT_EQ(client.getState(), CS::Idle);
    EXPECT_EQ(client.getDisconnectedCause(), 5);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"connectionError 1040", "disconnected"}));
}

// Players at region "us"'s lobby of one server, serviced together.
class RelayClientRooms : public RelayClientServerFlow {
protected:
    struct Player {
        RecordingListener seen;
        std::unique_ptr<LB::Client> client;
    };
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.open(error)) << error;
    }
    Player& join(const char* name, nByte protocol = 0) {
        players.push_back(std::make_unique<Player>());
        Player& p = *players.back();
        p.client = std::make_unique<LB::Client>(p.seen, "skarnveld", "1.0", protocol);
        const auto ports = server.ports();
        const std::string address = "127.0.0.1:" + std::to_string(protocol ? ports.tcpName : ports.name);
        EXPECT_TRUE(p.client->connect(LB::AuthenticationValues().setUserID(name), name, address.c_str()));
        EXPECT_TRUE(until([&] { return p.client->getState() == CS::InLobby; }));
        p.seen.calls.clear();
        return p;
    }
    template <class Done>
    bool until(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            server.serviceOnce(0);
            for (auto& p : players) p->client->service();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    static bool has(const Player& p, const std::string& call) {
        return std::find(p.seen.calls.begin(), p.seen.calls.end(), call) != p.seen.calls.end();
    }

    RelayKit::Server::RelayServer server{config(true)};
    std::vector<std::unique_ptr<Player>> players;
};

TEST_F(RelayClientRooms, CreateJoinPlayLeave) {
    Player& a = join("A");
    Player& b = join("B");
    Player& c = join("C");
    LB::RoomOptions options;
    RC::Hashtable custom;
    custom.put(RelayString("ver"), RelayString("1.0"));
    options.setMaxPlayers(2).setCustomRoomProperties(custom).setPropsListedInLobby(LB::Strings());
    LB::Strings listed;
    listed.append("ver");
    options.setPropsListedInLobby(listed);
    ASSERT_TRUE(a.client->opCreateRoom("r1", options));
    ASSERT_TRUE(until([&] { return a.client->getState() == CS::InRoom; }));
    EXPECT_TRUE(has(a, "create 1 0")) << ::testing::PrintToString(a.seen.calls);
    EXPECT_EQ(narrow(a.client->getCurrentRoom().getName()), "r1");

    ASSERT_TRUE(b.client->opJoinRoom("r1"));
    ASSERT_TRUE(until([&] { return b.client->getState() == CS::InRoom && has(a, "joined 2 [1,2] 2"); }));
    EXPECT_TRUE(has(b, "join 2 0")) << ::testing::PrintToString(b.seen.calls);
    EXPECT_EQ(narrow(a.seen.lastJoined->getName()), "B");
    EXPECT_EQ(b.client->getCurrentRoom().getPlayers().getSize(), 2u) << "no second entry of the local player";

    // Full: refused on the master, C stays in its lobby.
    ASSERT_TRUE(c.client->opJoinRoom("r1"));
    ASSERT_TRUE(until([&] { return !c.seen.calls.empty() && c.seen.calls.back().rfind("join", 0) == 0; }));
    EXPECT_EQ(c.seen.calls.back(), "join 0 3001");
    EXPECT_EQ(c.client->getState(), CS::InLobby);
    RC::Hashtable wanted;
    wanted.put(RelayString("ver"), RelayString("2.0"));
    ASSERT_TRUE(c.client->opJoinRandomRoom(wanted));
    ASSERT_TRUE(until([&] { return c.seen.calls.back().rfind("random", 0) == 0; }));
    EXPECT_EQ(c.seen.calls.back(), "random 0 32760");
    EXPECT_TRUE(c.seen.anyLineHas("Client is therefore staying on masterserver!"));

    const std::vector<nByte> bytes{7, 8, 9};
    ASSERT_TRUE(a.client->opRaiseEvent(true, bytes.data(), 3, 1));
    ASSERT_TRUE(until([&] { return b.seen.calls.back().rfind("custom 1 1", 0) == 0; }));
    EXPECT_EQ(b.seen.calls.back(), "custom 1 1 " + relay_request_text::of(Object(
                                                        RC::ValueObject<const nByte*>(bytes.data(), 3))));

    // Closing and renaming reach B: the closed flag alone is no custom key.
    b.seen.calls.clear();
    a.client->getCurrentRoom().setIsOpen(false);
    ASSERT_TRUE(until([&] { return !b.client->getCurrentRoom().getIsOpen(); }));
    EXPECT_EQ(b.seen.calls, std::vector<std::string>{"roomProps {}"});
    a.client->getLocalPlayer().setName("Al");
    ASSERT_TRUE(until([&] { return has(b, "playerProps 1 {}"); })) << ::testing::PrintToString(b.seen.calls);
    const LB::Player* first = b.client->getCurrentRoom().findPlayer(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(narrow(first->getName()), "Al");

    b.seen.calls.clear();
    ASSERT_TRUE(a.client->opLeaveRoom());
    EXPECT_EQ(a.client->getState(), CS::LeavingRoom);
    EXPECT_FALSE(a.client->opLeaveRoom()) << "one leave at a time";
    ASSERT_TRUE(until([&] { return a.client->getState() == CS::InLobby && has(b, "left 1"); }));
    EXPECT_TRUE(has(a, "leaveRoom 0 ")) << ::testing::PrintToString(a.seen.calls);
    EXPECT_TRUE(has(b, "master 2 1")) << ::testing::PrintToString(b.seen.calls);
    EXPECT_FALSE(a.client->opLeaveRoom());
    EXPECT_TRUE(a.seen.hasLine(1, "no gameroom is currently joined"));
}

TEST_F(RelayClientRooms, RefusalOnTheGameServerReportedBackOnTheMaster) {
    // A closes or leaves r2 once C has its master's answer, before C's game
    // join: C hears of the refusal once, back in its lobby.
    const struct {
        bool close;
        const char* expected;
    } cases[] = {{true, "join 0 3002"}, {false, "join 0 3003"}};
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.expected);
        const std::string name = "r" + std::to_string(2 + n++);
        Player& a = join(("A" + name).c_str());
        Player& c = join(("C" + name).c_str());
        LB::RoomOptions options;
        options.setMaxPlayers(4);
        ASSERT_TRUE(a.client->opCreateRoom(name.c_str(), options));
        ASSERT_TRUE(until([&] { return a.client->getState() == CS::InRoom; }));
        ASSERT_TRUE(c.client->opJoinRoom(name.c_str()));
        ASSERT_TRUE(until([&] { return c.client->getState() == CS::ConnectingToGameServer; }));
        // C waits while the server takes A's change.
        a.seen.calls.clear();
        if (k.close)
            a.client->getCurrentRoom().setIsOpen(false);
        else
            ASSERT_TRUE(a.client->opLeaveRoom());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!(k.close ? has(a, "roomProps {}") : a.client->getState() == CS::InLobby) &&
               std::chrono::steady_clock::now() < end) {
            a.client->service();
            server.serviceOnce(0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(until([&] { return c.client->getState() == CS::InLobby && !c.seen.calls.empty(); }))
            << c.client->getState() << ::testing::PrintToString(c.seen.calls);
        EXPECT_TRUE(has(c, k.expected)) << ::testing::PrintToString(c.seen.calls);
        EXPECT_EQ(std::count_if(c.seen.calls.begin(), c.seen.calls.end(),
                                [](const std::string& s) { return s.rfind("join ", 0) == 0; }),
                  1);
        if (k.close) EXPECT_EQ(a.client->getCurrentRoom().getPlayers().getSize(), 1u);
    }
}

TEST_F(RelayClientRooms, TwoTcpClientsShareARoom) {
    Player& a = join("A", 1);
    Player& b = join("B", 1);
    const auto ports = server.ports();
    EXPECT_EQ(narrow(a.client->getMasterserverAddress()), "127.0.0.1:" + std::to_string(ports.tcpMasters[0]));
    ASSERT_TRUE(a.client->opCreateRoom("t1"));
    ASSERT_TRUE(until([&] { return a.client->getState() == CS::InRoom; }));
    EXPECT_EQ(narrow(a.client->getGameServerAddress()), "127.0.0.1:" + std::to_string(ports.tcpGame));
    ASSERT_TRUE(b.client->opJoinRoom("t1"));
    ASSERT_TRUE(until([&] { return b.client->getState() == CS::InRoom && has(a, "joined 2 [1,2] 2"); }));
    EXPECT_TRUE(has(b, "join 2 0")) << ::testing::PrintToString(b.seen.calls);
    const std::vector<nByte> bytes{1, 2};
    ASSERT_TRUE(a.client->opRaiseEvent(true, bytes.data(), 2, 4));
    ASSERT_TRUE(until([&] { return !b.seen.calls.empty() && b.seen.calls.back().rfind("custom 1 4", 0) == 0; }));
    ASSERT_TRUE(b.client->opLeaveRoom());
    ASSERT_TRUE(until([&] { return b.client->getState() == CS::InLobby && has(a, "left 2"); }));
    EXPECT_TRUE(has(b, "leaveRoom 0 "));
}

TEST_F(RelayClientRooms, RandomJoinReportedAsRandom) {
    Player& a = join("A");
    Player& b = join("B");
    ASSERT_TRUE(a.client->opCreateRoom("r3"));
    ASSERT_TRUE(until([&] { return a.client->getState() == CS::InRoom; }));
    ASSERT_TRUE(b.client->opJoinRandomRoom());
    ASSERT_TRUE(until([&] { return b.client->getState() == CS::InRoom; }));
    EXPECT_TRUE(has(b, "random 2 0")) << ::testing::PrintToString(b.seen.calls);
    EXPECT_EQ(narrow(b.client->getRoomName()), "r3");
}

TEST_F(RelayClientRooms, RejoinFriendsAndStatistics) {
    Player& a = join("A");
    Player& b = join("B");
    LB::RoomOptions options;
    options.setPlayerTtl(60000);
    ASSERT_TRUE(a.client->opCreateRoom("r1", options));
    ASSERT_TRUE(until([&] { return a.client->getState() == CS::InRoom; }));
    ASSERT_TRUE(b.client->opJoinRoom("r1"));
    ASSERT_TRUE(until([&] { return b.client->getState() == CS::InRoom && has(a, "joined 2 [1,2] 2"); }));

    b.client->disconnect();
    ASSERT_TRUE(until([&] { return has(a, "left 2 inactive") && b.client->getState() == CS::Idle; }));
    a.seen.calls.clear();
    ASSERT_TRUE(b.client->reconnectAndRejoin());
    EXPECT_EQ(b.client->getState(), CS::ConnectingToGameServer);
    ASSERT_TRUE(until([&] { return b.client->getState() == CS::InRoom && has(a, "joined 2 [1,2] 2"); }))
        << b.client->getState() << ::testing::PrintToString(b.seen.calls);
    EXPECT_TRUE(has(b, "join 2 0"));

    Player& c = join("C");
    const RelayString ids[] = {"B", "Z"};
    ASSERT_TRUE(c.client->opFindFriends(ids, 2));
    EXPECT_FALSE(c.client->opFindFriends(ids, 2)) << "one request at a time";
    ASSERT_TRUE(until([&] { return has(c, "friends"); }));
    ASSERT_EQ(c.client->getFriendList().getSize(), 2u);
    EXPECT_TRUE(c.client->getFriendList()[0].getIsOnline());
    EXPECT_EQ(narrow(c.client->getFriendList()[0].getRoom()), "r1");
    EXPECT_FALSE(c.client->getFriendList()[1].getIsOnline());
    ASSERT_TRUE(c.client->opLobbyStats());
    ASSERT_TRUE(until([&] {
        return std::any_of(c.seen.calls.begin(), c.seen.calls.end(),
                           [](const std::string& s) { return s.rfind("lobbyStatsResult", 0) == 0; });
    }));
}

}  // namespace

TEST_F(RelayClientRooms, WhatWasAskedBeforeADisconnectStillGoesOut) {
    Player& a = join("A");
    Player& b = join("B");
    ASSERT_TRUE(a.client->opCreateRoom("r2", LB::RoomOptions().setMaxPlayers(2)));
    ASSERT_TRUE(until([&] { return a.client->getState() == CS::InRoom; }));
    ASSERT_TRUE(b.client->opJoinRoom("r2"));
    ASSERT_TRUE(until([&] { return b.client->getState() == CS::InRoom && has(a, "joined 2 [1,2] 2"); }));
    a.client->getCurrentRoom().setIsOpen(false);
    ASSERT_TRUE(until([&] { return !b.client->getCurrentRoom().getIsOpen(); }));
    // A failed start: B reopens the room and leaves in the same breath.
    b.client->getCurrentRoom().setIsOpen(true);
    b.client->disconnect();
    EXPECT_TRUE(until([&] { return a.client->getCurrentRoom().getIsOpen() && has(a, "left 2"); }))
        << ::testing::PrintToString(a.seen.calls);
}
