// Nearby sessions on a recording network: opening a session in each role
// with its id and alias, the peer reports and the events they raise, the
// host's roster of its connected peers and its broadcast, and a client's
// start when the host's roster arrives.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "SessionProbe.h"
#include "engine/network/GameNetworkMessages.h"

namespace keld {
namespace {

using test::SessionEvent;
using test::SessionEventLog;
using test::SessionProbe;
using test::SessionWorld;

constexpr int kNearbyPeersChanged = IGameNetwork::GAME_NETWORK_PEERS_CHANGED;
constexpr int kNearbyRosterChanged = IGameNetwork::GAME_NETWORK_ROSTER_CHANGED;
constexpr int kNearbySessionJoined = IGameNetwork::GAME_NETWORK_SESSION_JOINED;
constexpr int kNearbyPlayerLeft = IGameNetwork::GAME_NETWORK_PLAYER_LEFT;

class NearbySession : public ::testing::Test {
protected:
    NearbySession() { log.listenTo(network); }
    // Dispatches what is queued and hands back what was dispatched since the last call.
    std::vector<SessionEvent> drain() {
        network.update();
        std::vector<SessionEvent> out = log.events;
        log.events.clear();
        return out;
    }
    std::vector<std::string> takeCalls() {
        std::vector<std::string> out = network.calls;
        network.calls.clear();
        return out;
    }

    SessionWorld world;
    SessionProbe network;
    SessionEventLog log;
};

TEST_F(NearbySession, EachRoleOpensItsSessionUnderTheIdAndAlias) {
    network.setMatchVersion("140");
    const struct {
        void (GameNetwork::*start)(const std::string&, const std::string&);
        const char* alias;
        const char* id;
        int mode;
        const char* call;
        const char* localId;
        const char* localAlias;
    } rows[] = {
        {&GameNetwork::startLocalHostSession, "", "", 0, "host skarnveld140 Dev", "h", "Dev"},
        {&GameNetwork::startLocalClientSession, "Ann", "", 1, "client skarnveld140 Ann", "c", "Ann"},
        {&GameNetwork::startLocalPeerSession, "", "room9", 2, "peer room9 Dev", "p", "Dev"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        network.startRequested_ = true;
        (network.*row.start)(row.alias, row.id);
        EXPECT_EQ(takeCalls(), std::vector<std::string>{row.call});
        EXPECT_EQ(network.getLocalSessionMode(), row.mode);
        EXPECT_EQ(network.isLocalSessionHost(), row.mode == 0);
        EXPECT_FALSE(network.startRequested_);
        EXPECT_EQ(network.localPlayer().playerId, row.localId);
        EXPECT_EQ(network.localPlayer().alias, row.localAlias);
        EXPECT_EQ(network.localPlayer().displayName, row.localAlias);
    }
}

TEST_F(NearbySession, AStartWhileInASessionEndsItFirst) {
    network.session = true;
    network.connectedPeers_ = {{"x", "Xi"}};
    network.startLocalClientSession("Ann", "s");
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"endMatch 51", "client s Ann"}));
    EXPECT_TRUE(network.connectedPeers().empty());
    EXPECT_EQ(network.localPlayer().alias, "Ann") << "set after the end";
}

TEST_F(NearbySession, PeerReportsChangeTheTablesOnceAndRaiseOneEventEach) {
    network.startLocalHostSession("Host", "s");
    network.session = true;
    drain();
    // A connected peer reported again says nothing new.
    network.onLocalPeerEvent("a", "Ann", 3);
    network.onLocalPeerEvent("a", "Ann", 3);
    EXPECT_EQ(drain(), (std::vector<SessionEvent>{{kNearbyRosterChanged, "newPeer", "a"}}));
    EXPECT_EQ(network.connectedPeers().at("a"), "Ann");

    // A peer that asks twice raises one event without keys.
    network.onLocalPeerEvent("b", "Bo", 5);
    network.onLocalPeerEvent("b", "Bo", 5);
    EXPECT_EQ(drain(), (std::vector<SessionEvent>{{kNearbyRosterChanged, "", ""}}));
    EXPECT_EQ(network.connectionRequests().at("b"), "Bo");

    // Its connection counts although it is known, and the request goes at dispatch.
    network.connectedPeers_["b"] = "Bo";
    network.onLocalPeerEvent("b", "Bo", 3);
    EXPECT_EQ(network.connectionRequests().count("b"), 1u);
    EXPECT_EQ(drain(), (std::vector<SessionEvent>{{kNearbyRosterChanged, "newPeer", "b"}}));
    EXPECT_EQ(network.connectionRequests().count("b"), 0u);

    // A disconnection leaves the tables at dispatch and rebuilds the roster.
    network.onLocalPeerEvent("a", "", 4);
    EXPECT_EQ(network.connectedPeers().count("a"), 1u);
    EXPECT_EQ(drain(), (std::vector<SessionEvent>{{kNearbyRosterChanged, "dcPeer", "a"}}));
    EXPECT_EQ(network.connectedPeers().count("a"), 0u);
    EXPECT_EQ(network.numberedRoster_.count("a"), 0u);
    EXPECT_EQ(network.numberedRoster_.count("b"), 1u);
}

TEST_F(NearbySession, AvailablePeersAreSeenOnceAndLostAtDispatch) {
    network.startLocalClientSession("Ann", "s");
    network.onLocalPeerEvent("h", "Host", 1);
    network.onLocalPeerEvent("h", "Host", 1);
    EXPECT_EQ(drain(), (std::vector<SessionEvent>{{kNearbyPeersChanged, "", ""}}));
    EXPECT_EQ(network.availablePeers().at("h"), "Host");

    network.onLocalPeerEvent("h", "", 2);
    network.onLocalPeerEvent("q", "", 2);
    EXPECT_EQ(network.availablePeers().count("h"), 1u) << "listeners still find it";
    EXPECT_EQ(drain(), (std::vector<SessionEvent>{{kNearbyPeersChanged, "serverLost", "h"}}));
    EXPECT_TRUE(network.availablePeers().empty());

    // A host does not browse.
    network.localSessionMode_ = 0;
    network.onLocalPeerEvent("h", "Host", 1);
    EXPECT_TRUE(drain().empty());
    EXPECT_TRUE(network.availablePeers().empty());
}

TEST_F(NearbySession, AClientOrPeerConnectedToAHostAwaitsItsRoster) {
    const struct {
        int mode;
        int after;
    } rows[] = {{1, 1}, {2, 3}, {3, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        network.localSessionMode_ = row.mode;
        network.awaitedHostInfos_ = 0;
        network.connectedPeers_.clear();
        network.onLocalPeerEvent("h", "Host", 3);
        EXPECT_EQ(network.getLocalSessionMode(), row.after);
        const std::vector<SessionEvent> events = drain();
        if (row.mode == 3) {
            // Connected already: the host is a peer of its table.
            EXPECT_EQ(network.awaitedHostInfos_, 0);
            EXPECT_EQ(events, (std::vector<SessionEvent>{{kNearbyRosterChanged, "newPeer", "h"}}));
        } else {
            EXPECT_EQ(network.awaitedHostInfos_, 1);
            EXPECT_EQ(events, (std::vector<SessionEvent>{{kNearbySessionJoined, "", ""}}));
        }
    }
}

TEST_F(NearbySession, StrangeReportsOnlyRebuildTheRoster) {
    network.startLocalHostSession("Host", "s");
    network.session = true;
    network.onLocalPeerEvent("a", "Ann", 3);
    drain();
    const auto tablesBefore = std::make_tuple(network.availablePeers(), network.connectedPeers(), network.connectionRequests());
    for (int state : {0, 6, -1}) network.onLocalPeerEvent("a", "Ann", state);
    network.onLocalPeerEvent("ghost", "", 4);
    network.onLocalPeerEvent("ghost", "", 2);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(std::make_tuple(network.availablePeers(), network.connectedPeers(), network.connectionRequests()),
              tablesBefore);
    ASSERT_EQ(network.numberedRoster_.size(), 2u);

    // Names from peers are kept as plain ASCII.
    network.onLocalPeerEvent("z", "Zo\xC3\xAB \xE2\x80\x9CZ\xE2\x80\x9D", 5);
    EXPECT_EQ(network.connectionRequests().at("z"), "Zo? \"Z\"");
}

TEST_F(NearbySession, DecliningReportsTheDisconnectionFirst) {
    network.startLocalHostSession("Host", "s");
    network.onLocalPeerEvent("b", "Bo", 5);
    takeCalls();
    network.declineLocalPeer("b");
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"peerEvent b 4", "platformDeclinePeer b"}));
    EXPECT_EQ(drain().back(), (SessionEvent{kNearbyRosterChanged, "dcPeer", "b"}));

    // Disconnecting a peer that asks declines it; a connected one is disconnected.
    network.onLocalPeerEvent("c", "Cy", 5);
    network.onLocalPeerEvent("d", "Di", 3);
    drain();
    takeCalls();
    network.disconnectLocalPeer("c");
    network.disconnectLocalPeer("d");
    network.acceptLocalPeer("e");
    network.connectToLocalPeer("f");
    network.stopLocalSession();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"peerEvent c 4", "platformDeclinePeer c", "platformDisconnectPeer d",
                                                     "platformAcceptPeer e", "platformConnectToPeer f",
                                                     "platformStopSession"}));
}

TEST_F(NearbySession, TheHostNumbersItsPeersByIdAndSendsTheRosterEveryFifteenthFrame) {
    network.startLocalHostSession("Host", "s");
    network.session = true;
    // The host alone: nothing to send.
    network.onLocalPeersChanged();
    ASSERT_EQ(network.numberedRoster_.size(), 1u);
    for (int i = 0; i < 15; ++i) countFrame();
    network.tick();
    EXPECT_TRUE(network.sent.empty());

    network.onLocalPeerEvent("c", "Cy", 3);
    network.onLocalPeerEvent("a", "Ann", 3);
    drain();
    ASSERT_EQ(network.numberedRoster_.size(), 3u);
    EXPECT_EQ(network.numberedRoster_.at("a")->playerNumber, 1);
    EXPECT_EQ(network.numberedRoster_.at("c")->playerNumber, 2);
    EXPECT_EQ(network.numberedRoster_.at("h")->playerNumber, 3);
    EXPECT_EQ(network.numberedRoster_.at("a")->hostScore, -1);
    EXPECT_EQ(network.localPlayerNumber(), 3);

    int sends = 0;
    for (int frame = 0; frame < 45; ++frame) {
        countFrame();
        network.sent.clear();
        network.tick();
        if (network.sent.empty()) continue;
        ++sends;
        EXPECT_EQ(frameCounter() % 15, 0u);
        const std::vector<uint8_t>& roster = network.sent.front();
        ASSERT_EQ(roster.size(), gamemessage::kHeaderSize + 3 * gamemessage::kRosterEntrySize);
        GameNetworkMessageHeader header;
        ASSERT_TRUE(gamemessage::readHeader(roster.data(), roster.size(), header));
        EXPECT_EQ(header.kind, GameNetworkMessageHeader::MESSAGE_KIND_ROSTER);
        std::string id, alias;
        gamemessage::readRosterEntry(roster.data() + gamemessage::kHeaderSize, id, alias);
        EXPECT_EQ(id + " " + alias, "a Ann");
    }
    EXPECT_EQ(sends, 3);

    // Once the start is requested the roster is fixed.
    network.startRequested_ = true;
    for (int i = 0; i < 15; ++i) countFrame();
    network.sent.clear();
    network.tick();
    for (const auto& message : network.sent) {
        GameNetworkMessageHeader header;
        ASSERT_TRUE(gamemessage::readHeader(message.data(), message.size(), header));
        EXPECT_NE(header.kind, GameNetworkMessageHeader::MESSAGE_KIND_ROSTER);
    }
}

TEST_F(NearbySession, AClientStartsOnceOnTheHostsRosterEntries) {
    network.startLocalClientSession("Ann", "s");
    network.session = true;
    network.onLocalPeerEvent("h", "Host", 3);
    drain();
    const std::vector<uint8_t> info =
        test::hostInfo(100, 50, "Host", {{"c", "Ann"}, {"h", "Host"}, {"z", "Zed"}});
    network.receiveMessage("h", info.data(), static_cast<int32_t>(info.size()));
    network.receiveMessage("h", info.data(), static_cast<int32_t>(info.size()));
    int starts = 0;
    for (const std::string& call : network.calls) starts += call == "startMatch" ? 1 : 0;
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(network.rosterLocked_);
    EXPECT_TRUE(network.startRequested_);
    EXPECT_EQ(network.loadingPromptState_, GameNetwork::kPromptToShow);
    // The host's info counted; the other client's is awaited.
    EXPECT_EQ(network.awaitedHostInfos(), 1);
    EXPECT_EQ(network.numberedRoster_.at("h")->hostScore, 100);
    EXPECT_EQ(network.numberedRoster_.at("z")->hostScore, -1);
    EXPECT_EQ(network.localPlayerNumber(), 1);
}

TEST_F(NearbySession, APeerLeavingABegunMatchIsReportedAsAPlayerWhoLeft) {
    network.startLocalHostSession("Host", "s");
    network.session = true;
    network.onLocalPeerEvent("a", "Ann", 3);
    network.onLocalPeerEvent("b", "Bo", 3);
    drain();
    network.inMatch = true;
    network.onLocalPeerEvent("a", "", 4);
    const std::vector<SessionEvent> events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (SessionEvent{kNearbyRosterChanged, "dcPeer", "a"}));
    EXPECT_EQ(events[1], (SessionEvent{kNearbyPlayerLeft, "playerId", "a"}));
    EXPECT_TRUE(network.hasDepartedPlayer("a"));
    EXPECT_EQ(network.numberedRoster_.count("a"), 1u) << "the roster of a begun match stays";
}

}  // namespace
}  // namespace keld
