// The start of a match on one device: host score and election, host infos,
// the numbered roster, the judgement of the link test, deferred and immediate
// ends, the frame rate of a match, and players who leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MatchProbe.h"
#include "engine/core/os/FrameClock.h"

namespace keld {
namespace {

using test::hostInfo;
using test::LoopbackHub;
using test::MatchEventLog;
using test::MatchProbe;
using test::MatchWorld;
using test::rosterMessage;
using test::SetReachability;

constexpr int kMatchEnded = IGameNetwork::GAME_NETWORK_MATCH_ENDED;
constexpr int kSessionEnded = IGameNetwork::GAME_NETWORK_SESSION_ENDED;
constexpr int kPlayerLeft = IGameNetwork::GAME_NETWORK_PLAYER_LEFT;
constexpr int kPlayerLeftEarly = IGameNetwork::GAME_NETWORK_PLAYER_LEFT_EARLY;

struct StartRoom {
    MatchWorld world;
    LoopbackHub hub{2};
    MatchProbe a{hub, "a", "Ann"};
    MatchProbe b{hub, "b", "Bob"};
    MatchEventLog log;

    explicit StartRoom(bool bothInRoom = true) {
        a.enterRoom();
        if (bothInRoom) b.enterRoom();
        log.listenTo(a);
    }
};

TEST(MatchHostScore, ScoresFollowTheModelTheSessionAndTheRequest) {
    struct Row {
        int model;
        bool wifi;
        int expected;
    };
    const std::vector<Row> rows = {{1, false, 1}, {4, false, 3}, {9, false, 4}, {11, false, 5},
                                   {13, false, 6}, {0, false, 11}, {14, false, 11}, {13, true, 26}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        StartRoom room;
        room.world.device().modelId = row.model;
        auto* reach = new SetReachability();
        reach->wifi = row.wifi;
        IReachability::setInstance(reach);
        room.a.startMatch(false);
        EXPECT_EQ(room.a.hostScore(), row.expected);
        EXPECT_TRUE(room.a.isRoomHost()) << "a score above 0 starts as candidate";
    }

    StartRoom invited;
    invited.a.setInvitedMatch(true);
    invited.a.startMatch(false);
    EXPECT_EQ(invited.a.hostScore(), 0);
    EXPECT_FALSE(invited.a.isRoomHost());

    StartRoom coded;
    coded.a.setMatchCode("K7");
    coded.a.hostCandidate_ = true;
    coded.a.startMatch(false);
    EXPECT_EQ(coded.a.hostScore(), 100);

    StartRoom nearby(false);
    nearby.a.leaveRoom(false);
    nearby.a.nearby = true;
    nearby.a.localSessionMode_ = 0;
    nearby.a.startMatch(false);
    EXPECT_EQ(nearby.a.hostScore(), 100);
}

TEST(MatchHostInfo, EqualScoresLeaveTheFirstIdAsCandidate) {
    StartRoom room;
    for (MatchProbe* device : {&room.a, &room.b}) {
        device->hostScore_ = 20;
        device->hostCandidate_ = true;
        device->awaitedHostInfos_ = 2;
    }
    room.a.addPlayer("b", "Bob", -1, false);
    room.b.addPlayer("a", "Ann", -1, false);
    room.a.onHostInfo("b", "Bob", 20, 1, -1);
    room.b.onHostInfo("a", "Ann", 20, 1, -1);
    EXPECT_TRUE(room.a.isRoomHost());
    EXPECT_FALSE(room.b.isRoomHost());
    // A higher score wins whatever the id.
    room.a.addPlayer("z", "Zed", -1, false);
    room.a.onHostInfo("z", "Zed", 21, 1, -1);
    EXPECT_FALSE(room.a.isRoomHost());
}

TEST(MatchHostInfo, ARepeatedHostInfoCountsOnce) {
    StartRoom room;
    room.a.startMatch(false);
    ASSERT_EQ(room.a.awaitedHostInfos(), 1);
    const uint32_t own = room.a.startTimeSum_;
    for (int i = 0; i < 3; ++i) room.a.receive("b", hostInfo(5, 250, "Bob"));
    EXPECT_EQ(room.a.startTimeSum_, own + 250);
    EXPECT_EQ(room.a.awaitedHostInfos(), 0);
    // One that nobody sent in this match changes nothing.
    room.a.onHostInfo("nobody", "N", 5, 9, -1);
    room.a.onHostInfo("a", "Self", 5, 9, -1);
    EXPECT_EQ(room.a.startTimeSum_, own + 250);
    EXPECT_EQ(room.a.awaitedHostInfos(), 0);
}

TEST(MatchRoster, PlayersAreNumberedInIdOrderWithDefaultNames) {
    MatchWorld world;
    LoopbackHub hub(3);
    MatchProbe c(hub, "c");
    c.addPlayer("b", "", -1, false);
    c.addPlayer("a", "", -1, false);
    c.buildNumberedRoster();
    EXPECT_EQ(c.findPlayerById("a", false)->playerNumber, 1);
    EXPECT_EQ(c.findPlayerById("b", false)->playerNumber, 2);
    EXPECT_EQ(c.localPlayerNumber(), 3);
    EXPECT_EQ(c.findPlayerById("a", false)->displayName, "Player 1");
    EXPECT_EQ(c.findPlayerById("b", false)->alias, "Player 2");
    EXPECT_EQ(c.localPlayer().displayName, "Me");
    EXPECT_EQ(c.localPlayer().alias, "Player 3");
    EXPECT_EQ(c.players_.size(), 2u) << "the local player is numbered, not a remote player";
    ASSERT_EQ(c.remotePlayers().size(), 2u);
    EXPECT_EQ(c.remotePlayers()[0].playerId, "a");
    EXPECT_EQ(c.remotePlayers()[1].playerNumber, 2);
}

TEST(MatchRoster, ARepeatedNearbyRosterDoesNotRestartTheRosterPhase) {
    StartRoom room(false);
    room.a.nearby = true;
    room.a.localSessionMode_ = 1;
    room.a.awaitedHostInfos_ = 1;
    const auto roster = rosterMessage({{"a", "Ann"}, {"c", "Cy"}, {"h", "Host"}});
    room.a.receive("h", roster);
    ASSERT_EQ(room.a.awaitedHostInfos(), 2);
    room.a.receive("c", hostInfo(0, 10, "Cy"));
    ASSERT_EQ(room.a.awaitedHostInfos(), 1);
    room.a.receive("h", roster);
    EXPECT_EQ(room.a.awaitedHostInfos(), 1);
    // A changed roster starts it again, unless the roster is locked.
    room.a.rosterLocked_ = true;
    room.a.receive("h", rosterMessage({{"a", "Ann"}, {"h", "Host"}}));
    EXPECT_EQ(room.a.awaitedHostInfos(), 1);
    room.a.rosterLocked_ = false;
    room.a.receive("h", rosterMessage({{"a", "Ann"}, {"h", "Host"}}));
    EXPECT_EQ(room.a.awaitedHostInfos(), 1);
    EXPECT_EQ(room.a.numberedRoster_.size(), 2u);
}

TEST(MatchLinkTest, ReportsBelowThePingQualityEndTheMatch) {
    struct Row {
        float quality;
        int received;
        bool ends;
    };
    for (const Row& row : {Row{0.9f, 89, true}, Row{0.9f, 90, false}, Row{0.9f, 100, false}, Row{0.5f, 50, false},
                           Row{0.5f, 49, true}}) {
        SCOPED_TRACE(row.received);
        StartRoom room;
        room.a.setPingQuality(row.quality);
        room.a.startState_ = GameNetwork::kStartReporting;
        room.a.pingReports_["b"] = row.received;
        room.a.finishMatchStart();
        room.a.update();
        EXPECT_EQ(room.log.count(kSessionEnded), row.ends ? 1 : 0);
        if (row.ends) EXPECT_EQ(room.log.last(kSessionEnded)->reason, 49);
        EXPECT_EQ(room.a.getStartState(), GameNetwork::kStartSettling) << "299 or 300 still follows";
    }
    // No report at all, in a match without expected friends.
    StartRoom silent;
    silent.a.startState_ = GameNetwork::kStartReporting;
    silent.a.finishMatchStart();
    silent.a.update();
    ASSERT_EQ(silent.log.count(kSessionEnded), 1);
    EXPECT_EQ(silent.log.last(kSessionEnded)->reason, 49);
}

TEST(MatchLinkTest, AnEndDuringTheTestIsKeptUntilItIsDone) {
    StartRoom room;
    room.a.startState_ = GameNetwork::kStartReporting;
    room.a.endMatch(45);
    room.a.endMatch(47);
    room.a.update();
    EXPECT_EQ(room.log.count(kSessionEnded), 0);
    EXPECT_EQ(room.a.pendingEndReason(), 45);
    room.a.pingReports_["b"] = 100;
    room.a.finishMatchStart();
    const int settle = 2 * static_cast<int>(frameRate());
    for (int i = 0; i < settle - 1; ++i) EXPECT_TRUE(room.a.runMatchStart());
    room.a.update();
    EXPECT_EQ(room.log.count(kSessionEnded), 0);
    EXPECT_TRUE(room.a.runMatchStart());
    room.a.update();
    EXPECT_EQ(room.log.types(), (std::vector<int>{kSessionEnded, IGameNetwork::GAME_NETWORK_START_DONE}));
    EXPECT_EQ(room.log.events[0].reason, 45);
    EXPECT_FALSE(room.a.runMatchStart());
    // 46 ends a test at once.
    StartRoom late;
    late.a.startState_ = GameNetwork::kStartPinging;
    late.a.endMatch(46);
    late.a.update();
    EXPECT_EQ(late.log.count(kSessionEnded), 1);
}

TEST(MatchStartAndEnd, StartsThatCannotWorkEndAtOnce) {
    StartRoom alone(false);
    alone.a.startMatch(false);
    alone.a.update();
    ASSERT_EQ(alone.log.count(kSessionEnded), 1);
    EXPECT_EQ(alone.log.last(kSessionEnded)->reason, 47);

    StartRoom waiting(false);
    waiting.a.expectedPlayers_["f"] = "Friend";
    waiting.a.startMatch(false);
    waiting.a.update();
    EXPECT_EQ(waiting.log.count(kSessionEnded), 0) << "a friend is still expected";

    StartRoom early;
    early.a.startMatch(false);
    early.a.awaitedHostInfos_ = 1;
    early.a.beginMatch();
    early.a.update();
    ASSERT_EQ(early.log.count(kSessionEnded), 1);
    EXPECT_EQ(early.log.last(kSessionEnded)->reason, 46);
}

TEST(MatchStartAndEnd, TheFrameRateIsLockedOnlyWhenAskedAndRestoredAtEveryEnd) {
    for (bool lock : {true, false}) {
        SCOPED_TRACE(lock);
        StartRoom room;
        setFrameRate(60.0f);
        room.a.setLockFrameRate(lock);
        room.a.startMatch(false);
        room.a.awaitedHostInfos_ = 0;
        room.a.beginMatch();
        room.a.update();
        EXPECT_EQ(room.log.types(), (std::vector<int>{IGameNetwork::GAME_NETWORK_MATCH_BEGAN,
                                                     IGameNetwork::GAME_NETWORK_MATCH_BEGAN_LATE}));
        EXPECT_TRUE(room.a.isInMatch());
        EXPECT_EQ(frameRate(), lock ? 30.0f : 60.0f);
        room.a.endMatch(50);
        room.a.update();
        ASSERT_EQ(room.log.count(kMatchEnded), 1);
        EXPECT_EQ(room.log.last(kMatchEnded)->reason, 50);
        EXPECT_EQ(frameRate(), 60.0f);
        EXPECT_FALSE(room.a.isInMatch());
    }
    EXPECT_FALSE(GameNetwork().getLockFrameRate()) << "no fixed step unless asked";
}

TEST(MatchPlayersLeaving, EventsDependOnTheMatchAndThePlayersLeft) {
    struct Row {
        const char* what;
        bool inMatch;
        std::vector<std::string> others;
        int expected;
    };
    const std::vector<Row> rows = {{"in a match", true, {"b", "c"}, kPlayerLeft},
                                   {"before, one player left", false, {"b"}, kPlayerLeftEarly},
                                   {"before, two", false, {"b", "c"}, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartRoom room;
        room.a.beginAt(row.others);
        room.a.matchStarted_ = row.inMatch;
        room.a.startRequested_ = false;
        room.a.onPlayerDisconnected("b");
        room.a.onPlayerDisconnected("unknown");
        room.a.update();
        if (row.expected == 0) {
            EXPECT_TRUE(room.log.events.empty());
        } else {
            ASSERT_EQ(room.log.events.size(), 1u);
            EXPECT_EQ(room.log.events[0].type, row.expected);
            EXPECT_EQ(room.log.events[0].playerId, "b");
            EXPECT_EQ(room.log.events[0].playerNumber, 2);
            EXPECT_TRUE(room.a.hasDepartedPlayer("b")) << "moved aside before the event";
        }
    }
}

TEST(MatchPlayersLeaving, TheFirstPlayerOfACodedMatchLeavingEndsIt) {
    StartRoom room;
    room.a.beginAt({"0first", "b"});
    room.a.setMatchCode("K7");
    room.a.onPeerEvent(4, "0first", false);
    room.a.update();
    EXPECT_EQ(room.log.types(), (std::vector<int>{kPlayerLeft, kMatchEnded}));
    EXPECT_EQ(room.log.last(kMatchEnded)->reason, 45);

    // Another player leaving a coded match ends nothing.
    StartRoom other;
    other.a.beginAt({"0first", "b"});
    other.a.setMatchCode("K7");
    other.a.onPeerEvent(4, "b", false);
    other.a.update();
    EXPECT_EQ(other.log.types(), (std::vector<int>{kPlayerLeft}));
}

TEST(MatchPlayersLeaving, TheLastPlayerLeavingEndsAndLeavingHandsOnTheCandidacy) {
    StartRoom room;
    room.a.beginAt({"0", "b"});
    room.a.hostScore_ = 5;
    room.a.findPlayerById("0", false)->hostScore = 5;
    room.a.findPlayerById("b", false)->hostScore = 5;
    room.a.removeDepartedPlayer("0");
    EXPECT_TRUE(room.a.isRoomHost()) << "nobody left beats this device";
    room.a.removeDepartedPlayer("b");
    room.a.update();
    ASSERT_EQ(room.log.count(kMatchEnded), 1);
    EXPECT_EQ(room.log.last(kMatchEnded)->reason, 45);
}

TEST(MatchPlayersLeaving, AConnectedReportStartsAMatchWithoutCode) {
    StartRoom room;
    room.a.onPeerEvent(3, "b", true);
    EXPECT_TRUE(room.a.isStartRequested());
    StartRoom coded;
    coded.a.setMatchCode("K7");
    coded.a.setAutoStart(true);
    coded.a.onPeerEvent(3, "b", true);
    EXPECT_FALSE(coded.a.isStartRequested());
}

}  // namespace
}  // namespace keld
