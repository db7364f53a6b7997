// The relay game network against our relay server on 127.0.0.1 (free
// ports, four regions, real UDP): automatic matches by group, the relay
// start and the match's beginning, kicks, a named game whose host leaves,
// and connections that fail or drop.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RelayNetworkProbe.h"
#include "SessionProbe.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/network/KeldRelayListener.h"
#include "engine/network/RelaySettings.h"
#include "relay/client/NameServerAddress.h"
#include "relay/server/RelayServer.h"

namespace keld {
namespace {

namespace RC = RelayKit::Common;
using test::LoopbackOnlyReachability;
using test::RelayNetworkProbe;
using test::RelaySettingsScope;
using test::SessionWorld;

using Relay = GenericOSPluginRelayGameNetwork;

// Every event of a network with its "reason".
struct RelayEventLog : ReferenceObject {
    std::vector<std::pair<int, int>> events;
    GameNetwork* network = nullptr;
    // The link quality as the lobby reads it on 299.
    int32_t startQuality = -1;
    void listenTo(GameNetwork& to) {
        network = &to;
        to.addEventListenerForAll(SpecificFunctor(this, &RelayEventLog::onEvent));
    }
    void onEvent(Event* event) {
        if (event->type == IGameNetwork::GAME_NETWORK_START_DONE) startQuality = network->getLinkQuality();
        auto* data = dynamic_cast<DataEvent*>(event);
        events.emplace_back(event->type, data ? data->getInt("reason") : 0);
    }
    int count(int type) const {
        int n = 0;
        for (const auto& e : events) n += e.first == type;
        return n;
    }
    bool has(int type, int reason) const {
        for (const auto& e : events)
            if (e.first == type && e.second == reason) return true;
        return false;
    }
};

// A UDP port nothing listens on.
uint16_t closedRelayPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

class RelayNetworkOnServer : public ::testing::Test {
protected:
    struct Device {
        std::unique_ptr<RelayNetworkProbe> network;
        RelayEventLog log;
    };

    RelayNetworkOnServer() : server(config()) {
        IReachability::setInstance(new LoopbackOnlyReachability);
        std::string error;
        opened = server.open(error);
        EXPECT_TRUE(opened) << error;
        RelayKit::LoadBalancing::setDefaultNameServerAddress(
            ("127.0.0.1:" + std::to_string(server.ports().name)).c_str());
    }
    ~RelayNetworkOnServer() override {
        for (auto& device : devices) globalDelayObject().cancelDelayedCallsOf(device->network.get());
        devices.clear();
    }
    static RelayKit::Server::RelayServerConfig config() {
        RelayKit::Server::RelayServerConfig c;
        c.namePort = c.masterPort = c.gamePort = 0;
        c.tcp = false;
        c.appId = relayApplicationId();
        c.logLevel = 0;
        return c;
    }
    // A guest device with its own id, region "us".
    Device& device(const std::string& id) {
        devices.push_back(std::make_unique<Device>());
        Device& d = *devices.back();
        d.network = std::make_unique<RelayNetworkProbe>();
        d.network->guestPlayer_ = true;
        d.network->localPlayer().playerId = id;
        d.network->relayClient().getLocalPlayer().setName(id.c_str());
        d.network->setRegion("us");
        d.log.listenTo(*d.network);
        return d;
    }
    // The server and every device serviced, the delayed calls run fast,
    // until the condition holds (false after ten seconds).
    template <class Done>
    bool until(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (serverRunning) server.serviceOnce(0);
            for (auto& d : devices) {
                d->network->update();
                d->network->tick();
            }
            if (advanceDelays) globalDelayObject().advance(0.05f);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    static std::string roomOf(Device& d) {
        return KeldRelayListener::utf8(d.network->relayClient().getCurrentRoom().getName());
    }

    SessionWorld world;
    RelaySettingsScope settings;
    RelayKit::Server::RelayServer server;
    bool opened = false;
    bool serverRunning = true;
    bool advanceDelays = true;
    std::vector<std::unique_ptr<Device>> devices;
};

TEST_F(RelayNetworkOnServer, DevicesOfOneGroupMeetInOneRoomAndBeginTheMatch) {
    ASSERT_TRUE(opened);
    Device& a = device("ann");
    Device& b = device("bo");
    ASSERT_TRUE(a.network->requestMatch(2, 2, 5, 0.0f));
    ASSERT_TRUE(until([&] { return a.network->isInRoom(); }));
    // The random join found nothing and made the room: the filter is its
    // properties, listed in the lobby.
    const auto& room = a.network->relayClient().getCurrentRoom();
    EXPECT_EQ(room.getMaxPlayers(), 2);
    EXPECT_TRUE(room.getIsVisible());
    EXPECT_EQ(room.getCustomProperties().getSize(), 4u);
    for (const char* key : {"ver", "gId", "mPl", "grN"}) EXPECT_TRUE(room.getCustomProperties().contains(key)) << key;
    ASSERT_EQ(room.getPropsListedInLobby().getSize(), 4u);
    EXPECT_EQ(KeldRelayListener::utf8(room.getPropsListedInLobby()[0]), "ver");
    EXPECT_EQ(DataManager::getValue(Relay::kLastRegionKey), "us");

    ASSERT_TRUE(b.network->requestMatch(2, 2, 5, 0.0f));
    ASSERT_TRUE(until([&] { return a.log.count(299) && b.log.count(299); }));
    EXPECT_EQ(roomOf(a), roomOf(b));
    EXPECT_EQ(a.network->roomPlayerCount(), 2);
    EXPECT_EQ(b.network->otherPlayerCount(), 1);
    EXPECT_EQ(a.network->matchPlayerCount(), 1);
    EXPECT_EQ(b.network->matchPlayerCount(), 1);
    for (Device* d : {&a, &b}) {
        EXPECT_EQ(d->log.count(298), 0);
        EXPECT_EQ(d->log.count(300), 0);
        EXPECT_FALSE(d->network->relayClient().getCurrentRoom().getIsOpen());
        EXPECT_GT(d->log.startQuality, 50);
    }
    // The relay numbers are the roster's.
    EXPECT_EQ(a.network->localPlayer().platformNumber, 1);
    EXPECT_EQ(b.network->localPlayer().platformNumber, 2);
    EXPECT_EQ(a.network->findPlayerById("bo", false)->playerNumber, 2);
    // The lobby starts the match on 299.
    a.network->startMatch(false);
    b.network->startMatch(false);
    ASSERT_TRUE(until([&] { return a.log.count(288) && b.log.count(288); }));
    EXPECT_TRUE(a.network->isInMatch());
    EXPECT_TRUE(b.network->isInMatch());
}

TEST_F(RelayNetworkOnServer, APlayerWhoLeavesDuringTheStartFailsItWithoutTheStartSignal) {
    ASSERT_TRUE(opened);
    Device& a = device("ann");
    Device& b = device("bo");
    // The start's wait is held while the other leaves.
    advanceDelays = false;
    ASSERT_TRUE(a.network->requestMatch(2, 2, 5, 0.0f));
    ASSERT_TRUE(until([&] { return a.network->isInRoom(); }));
    ASSERT_TRUE(b.network->requestMatch(2, 2, 5, 0.0f));
    ASSERT_TRUE(until([&] { return a.network->getStartState() == GameNetwork::kStartSettling; }));
    b.network->leaveRoom(false);
    ASSERT_TRUE(until([&] { return a.network->roomPlayerCount() == 1; }));
    advanceDelays = true;
    ASSERT_TRUE(until([&] { return a.log.count(IGameNetwork::GAME_NETWORK_SESSION_ENDED) > 0; }));
    EXPECT_TRUE(a.log.has(IGameNetwork::GAME_NETWORK_SESSION_ENDED, GameNetwork::kReasonLinkTestFailed));
    EXPECT_EQ(a.log.count(IGameNetwork::GAME_NETWORK_START_DONE), 0);
}

TEST_F(RelayNetworkOnServer, DevicesOfTwoGroupsGetTwoRooms) {
    ASSERT_TRUE(opened);
    Device& a = device("ann");
    Device& b = device("bo");
    ASSERT_TRUE(a.network->requestMatch(2, 2, 5, 0.0f));
    ASSERT_TRUE(until([&] { return a.network->isInRoom(); }));
    ASSERT_TRUE(b.network->requestMatch(2, 2, 6, 0.0f));
    ASSERT_TRUE(until([&] { return b.network->isInRoom(); }));
    EXPECT_NE(roomOf(a), roomOf(b));
    EXPECT_EQ(a.network->roomPlayerCount(), 1);
    EXPECT_EQ(b.network->roomPlayerCount(), 1);
}

TEST_F(RelayNetworkOnServer, OnlyTheMasterClientsKickIsObeyed) {
    ASSERT_TRUE(opened);
    Device& a = device("ann");
    Device& b = device("bo");
    // Room for three: the two stay in the room without starting.
    ASSERT_TRUE(a.network->requestMatch(2, 3, 5, 0.0f));
    ASSERT_TRUE(until([&] { return a.network->isInRoom(); }));
    ASSERT_TRUE(b.network->requestMatch(2, 3, 5, 0.0f));
    ASSERT_TRUE(until([&] { return a.network->roomPlayerCount() == 2 && b.network->roomPlayerCount() == 2; }));
    ASSERT_EQ(a.network->relayClient().getCurrentRoom().getMasterClient(), 1);
    b.network->kickPlayer("ann");
    ASSERT_TRUE(until([&] { return a.network->relayDropCount(RelayEventDrop::ForgedKick) == 1; }));
    EXPECT_TRUE(a.network->isInRoom());
    a.network->kickPlayer("bo");
    ASSERT_TRUE(until([&] { return b.log.has(IGameNetwork::GAME_NETWORK_SESSION_ENDED, 53); }));
    EXPECT_EQ(a.log.count(IGameNetwork::GAME_NETWORK_SESSION_ENDED), 0);
}

TEST_F(RelayNetworkOnServer, TheHostOfANamedGameLeavingEndsItForTheOthers) {
    ASSERT_TRUE(opened);
    Device& a = device("ann");
    Device& b = device("bo");
    for (Device* d : {&a, &b}) {
        ASSERT_TRUE(d->network->findMatchWithCode("keep", 2, 3, 5));
        d->network->friendsRequest_ = true;
        ASSERT_TRUE(until([&] { return d->network->isInRoom(); }));
    }
    ASSERT_TRUE(until([&] { return b.network->roomPlayerCount() == 2; }));
    EXPECT_EQ(roomOf(a), "keep.v" + a.network->getMatchVersion() + ".g" +
                             std::to_string(static_cast<int>(a.network->requestedGroup())));
    EXPECT_TRUE(a.network->isRoomHost());
    EXPECT_FALSE(b.network->isRoomHost());
    a.network->leaveRoom(false);
    ASSERT_TRUE(until([&] { return b.log.has(IGameNetwork::GAME_NETWORK_SESSION_ENDED, 45); }));
}

TEST_F(RelayNetworkOnServer, ThreeConnectsToNoServerEndTheRequest) {
    RelayKit::LoadBalancing::setDefaultNameServerAddress(("127.0.0.1:" + std::to_string(closedRelayPort())).c_str());
    serverRunning = false;
    Device& a = device("ann");
    ASSERT_TRUE(a.network->requestMatch(2, 2, 5, 0.0f));
    ASSERT_TRUE(until([&] { return a.log.count(IGameNetwork::GAME_NETWORK_CONNECT_FAILED) > 0; }));
    EXPECT_EQ(a.network->relayClient().connectTries(), 3);
    EXPECT_EQ(a.log.count(IGameNetwork::GAME_NETWORK_CONNECT_FAILED), 1);
    EXPECT_TRUE(a.log.has(IGameNetwork::GAME_NETWORK_SESSION_ENDED, 54) ||
                a.log.count(IGameNetwork::GAME_NETWORK_SESSION_ENDED) == 0);
    EXPECT_EQ(a.network->relayClient().connectAttempts(), 0);
    EXPECT_EQ(a.network->relayClient().getState(), KeldRelayClient::kDisconnected);
    EXPECT_FALSE(a.network->isMatchRequestPending());
    EXPECT_FALSE(a.network->isMatchRequestActive());
}

TEST_F(RelayNetworkOnServer, AConnectionErrorWithThePeerStillUpReconnectsAndTheRequestGoesOn) {
    ASSERT_TRUE(opened);
    Device& a = device("ann");
    ASSERT_TRUE(a.network->relayClient().connectWithRetry());
    ASSERT_TRUE(until([&] { return a.network->relayClient().getState() == KeldRelayClient::kConnected; }));
    // A request waits while the transport reports a time-out, its peer not yet closed.
    ASSERT_TRUE(a.network->requestMatch(2, 2, 5, 0.0f));
    a.network->matchRequestPending_ = true;
    a.network->relayClient().onStatusChanged(1040);
    EXPECT_EQ(a.network->relayClient().getState(), KeldRelayClient::kDisconnected);
    ASSERT_TRUE(until([&] { return a.network->isInRoom(); }));
    EXPECT_EQ(a.log.count(IGameNetwork::GAME_NETWORK_CONNECT_FAILED), 0);
}

TEST_F(RelayNetworkOnServer, AServerGoneWhileInARoomEndsTheMatchWithoutReconnecting) {
    ASSERT_TRUE(opened);
    Device& a = device("ann");
    ASSERT_TRUE(a.network->requestMatch(2, 2, 5, 0.0f));
    ASSERT_TRUE(until([&] { return a.network->isInRoom(); }));
    server.disconnectAll();
    ASSERT_TRUE(until([&] { return a.log.count(IGameNetwork::GAME_NETWORK_CONNECT_FAILED) > 0; }));
    EXPECT_TRUE(a.log.has(IGameNetwork::GAME_NETWORK_SESSION_ENDED, 54));
    // No reconnect follows.
    int frames = 0;
    until([&] { return ++frames > 40; });
    EXPECT_EQ(a.network->relayClient().getState(), KeldRelayClient::kDisconnected);
    EXPECT_LE(a.network->relayClient().clientState(), RelayKit::LoadBalancing::ClientState::Idle);
}

}  // namespace
}  // namespace keld
