// Requests and nearby sessions end to end over the loopback hub: two devices
// matched by group meet and begin with one seed, other groups do not meet, a
// named game puts its first device in as host candidate, and a nearby host
// with two clients begins on all three with one seed and one roster. As the
// lobby does, each device starts its match on 299.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MatchProbe.h"
#include "engine/core/math/Random.h"

namespace keld {
namespace {

using test::LoopbackGameNetwork;
using test::LoopbackHub;
using test::MatchEventLog;
using test::MatchWorld;
using test::SetReachability;

// Starts the match on 299, as the lobby does, and keeps the seed of 288.
struct LobbyWatch : MatchEventLog {
    GameNetwork* network = nullptr;
    int32_t seed = 0;
    int began = 0;
    void watch(GameNetwork& target) {
        network = &target;
        MatchEventLog::listenTo(target);
        target.addEventListenerForAll(SpecificFunctor(this, &LobbyWatch::onLobbyEvent));
    }
    void onLobbyEvent(Event* event) {
        if (event->type == IGameNetwork::GAME_NETWORK_START_DONE) network->startMatch(false);
        if (event->type == IGameNetwork::GAME_NETWORK_MATCH_BEGAN) {
            seed = getRandomSeed();
            ++began;
        }
    }
};

struct Lobby {
    MatchWorld world;
    LoopbackHub hub;
    std::vector<std::unique_ptr<LoopbackGameNetwork>> devices;
    std::vector<std::unique_ptr<LobbyWatch>> watches;

    Lobby(uint64_t seed, const std::vector<std::string>& ids) : world(500), hub(seed) {
        auto* reachable = new SetReachability;
        reachable->wifi = true;
        IReachability::setInstance(reachable);
        for (const std::string& id : ids) {
            devices.push_back(std::make_unique<LoopbackGameNetwork>(hub, id, "P" + id));
            watches.push_back(std::make_unique<LobbyWatch>());
            watches.back()->watch(*devices.back());
        }
    }
    ~Lobby() { devices.clear(); }
    LoopbackGameNetwork& operator[](size_t i) { return *devices[i]; }
    int runUntilBegun(int limit) {
        for (int frames = 1; frames <= limit; ++frames) {
            hub.runFrames(1);
            bool all = true;
            for (const auto& watch : watches) all = all && watch->began > 0;
            if (all) return frames;
        }
        return -1;
    }
    void expectOneSeedAndRoster() {
        std::map<std::string, int> firstRoster;
        for (size_t i = 0; i < devices.size(); ++i) {
            SCOPED_TRACE(devices[i]->id());
            EXPECT_EQ(watches[i]->began, 1);
            EXPECT_EQ(watches[i]->seed, watches[0]->seed);
            EXPECT_TRUE(devices[i]->isInMatch());
            std::map<std::string, int> roster;
            for (size_t number = 1; number <= devices.size(); ++number) {
                const GameNetworkPlayer* player = devices[i]->findPlayerByNumber(static_cast<int>(number), false);
                ASSERT_NE(player, nullptr);
                roster[player->playerId] = static_cast<int>(number);
            }
            if (i == 0) firstRoster = roster;
            EXPECT_EQ(roster, firstRoster);
        }
    }
};

TEST(LoopbackLobby, TwoRequestsOfOneGroupMeetPassTheLinkTestAndBeginAlike) {
    Lobby lobby(31, {"a", "b"});
    ASSERT_TRUE(lobby[0].requestMatch(2, 2, 5, 0.0f));
    ASSERT_TRUE(lobby[1].requestMatch(2, 2, 5, 0.0f));
    ASSERT_GT(lobby.runUntilBegun(400), 0);
    EXPECT_EQ(lobby.hub.matchRoomCount(), 1u);
    EXPECT_EQ(lobby.hub.roomOf(lobby[0]).size(), 2u);
    for (const auto& watch : lobby.watches) {
        EXPECT_EQ(watch->count(IGameNetwork::GAME_NETWORK_ROOM_JOINED), 1);
        EXPECT_EQ(watch->count(IGameNetwork::GAME_NETWORK_START_HANDSHAKE), 1);
        EXPECT_EQ(watch->count(IGameNetwork::GAME_NETWORK_START_DONE), 1);
        EXPECT_EQ(watch->count(IGameNetwork::GAME_NETWORK_SESSION_ENDED), 0);
    }
    lobby.expectOneSeedAndRoster();
    EXPECT_FALSE(lobby[0].isMatchRequestActive()) << "taken by the platform";
}

TEST(LoopbackLobby, RequestsOfOtherGroupsOrSizesDoNotMeet) {
    Lobby lobby(32, {"a", "b", "c"});
    ASSERT_TRUE(lobby[0].requestMatch(2, 2, 5, 0.0f));
    ASSERT_TRUE(lobby[1].requestMatch(2, 2, 6, 0.0f));
    ASSERT_TRUE(lobby[2].requestMatch(2, 3, 5, 0.0f));
    lobby.hub.runFrames(60);
    EXPECT_EQ(lobby.hub.matchRoomCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(lobby[i].id());
        EXPECT_EQ(lobby.hub.roomOf(lobby[i]).size(), 1u);
        EXPECT_EQ(lobby.watches[i]->count(IGameNetwork::GAME_NETWORK_START_HANDSHAKE), 0);
    }
}

TEST(LoopbackLobby, ANamedGameMakesItsFirstDeviceTheHostCandidate) {
    Lobby lobby(33, {"b", "a"});
    ASSERT_TRUE(lobby[0].findMatchWithCode("keep", 2, 2, 5));
    lobby.hub.runFrames(1);
    ASSERT_TRUE(lobby[1].findMatchWithCode("keep", 2, 2, 5));
    lobby.hub.runFrames(1);
    ASSERT_EQ(lobby.hub.roomOf(lobby[0]).size(), 2u);
    EXPECT_TRUE(lobby[0].isRoomHost());
    EXPECT_FALSE(lobby[1].isRoomHost());
    // A named game waits for its host.
    lobby.hub.runFrames(30);
    EXPECT_EQ(lobby.watches[1]->count(IGameNetwork::GAME_NETWORK_START_HANDSHAKE), 0);
    lobby[0].startMatch(false);
    ASSERT_GT(lobby.runUntilBegun(400), 0);
    lobby.expectOneSeedAndRoster();
    EXPECT_EQ(lobby[0].hostScore(), 100);
    EXPECT_EQ(lobby[1].hostScore(), 0);

    // A third device finds the room full.
    auto late = std::make_unique<LoopbackGameNetwork>(lobby.hub, "c", "Pc");
    ASSERT_TRUE(late->findMatchWithCode("keep", 2, 2, 5));
    lobby.hub.runFrames(1);
    EXPECT_FALSE(late->isInRoom());
    EXPECT_FALSE(late->isRoomHost());
}

TEST(LoopbackLobby, ANearbyHostAndTwoClientsBeginWithOneSeedAndRoster) {
    Lobby lobby(34, {"h", "c", "a"});
    LoopbackGameNetwork& host = lobby[0];
    host.startLocalHostSession("", "");
    lobby[1].startLocalClientSession("", "");
    lobby[2].startLocalClientSession("", "");
    for (size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(lobby[i].id());
        EXPECT_EQ(lobby[i].availablePeers().count("h"), 1u);
        lobby[i].connectToLocalPeer("h");
    }
    EXPECT_EQ(host.connectionRequests().size(), 2u);
    host.acceptLocalPeer("c");
    host.acceptLocalPeer("a");
    lobby.hub.runFrames(20);
    EXPECT_TRUE(host.connectionRequests().empty());
    EXPECT_EQ(host.connectedPeers().size(), 2u);
    for (size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(lobby[i].id());
        EXPECT_EQ(lobby[i].getLocalSessionMode(), 1);
        EXPECT_EQ(lobby.watches[i]->count(IGameNetwork::GAME_NETWORK_SESSION_JOINED), 1);
        // The host's roster arrived.
        const GameNetworkPlayer* first = lobby[i].findPlayerByNumber(1, false);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->playerId, "a");
    }
    host.startMatch(false);
    ASSERT_GT(lobby.runUntilBegun(300), 0);
    lobby.expectOneSeedAndRoster();
    EXPECT_EQ(host.localPlayerNumber(), 3);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(lobby[i].isRosterLocked());
        EXPECT_TRUE(lobby[i].availablePeers().empty()) << "the host stopped advertising";
    }

    // A client that leaves the begun match is a player who left for the others.
    lobby[1].stopLocalSession();
    lobby.hub.runFrames(1);
    EXPECT_EQ(lobby.watches[0]->count(IGameNetwork::GAME_NETWORK_PLAYER_LEFT), 1);
    EXPECT_TRUE(host.isInMatch());
}

}  // namespace
}  // namespace keld
