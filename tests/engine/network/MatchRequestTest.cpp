// Matchmaking requests and invitations on a recording network: the player
// range, the refusals and what an accepted request clears, the link-quality
// bands, friends invitations, accepting and clearing invitations, the
// callbacks of the platform's screens, invited players and friends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "SessionProbe.h"

namespace keld {
namespace {

using test::SessionEvent;
using test::SessionEventLog;
using test::SessionProbe;
using test::SessionWorld;

constexpr int kRequestInviteReceived = IGameNetwork::GAME_NETWORK_INVITE_RECEIVED;
constexpr int kRequestInviteAccepted = IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED;
constexpr int kRequestPlayerGroup = IGameNetwork::GAME_NETWORK_PLAYER_GROUP;

class MatchRequest : public ::testing::Test {
protected:
    MatchRequest() {
        network.authenticated_ = true;
        log.listenTo(network);
    }
    std::vector<int> dispatched() {
        network.update();
        return log.types();
    }

    SessionWorld world;
    SessionProbe network;
    SessionEventLog log;
};

TEST_F(MatchRequest, TheRangeIsCappedAtFourAtBothEnds) {
    const struct {
        int min, max;
        int storedMin, storedMax;
    } rows[] = {
        {1, 8, 2, 4},
        {3, 2, 3, 3},
        {10, 8, 4, 4},
        {1, 1, 2, 2},
        {-5, 3, 2, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.min) + ", " + std::to_string(row.max));
        ASSERT_TRUE(network.findMatch(row.min, row.max, 0, false));
        EXPECT_EQ(network.requestedMinPlayers(), row.storedMin);
        EXPECT_EQ(network.requestedMaxPlayers(), row.storedMax);
        EXPECT_EQ(network.getMaxPlayers(), row.storedMax);
    }
}

TEST_F(MatchRequest, RefusedRequestsSayWhyAndStillEndTheMatch) {
    const struct {
        const char* name;
        bool reachable;
        bool loggedIn;
        bool guest;
        bool accepted;
        const char* alert;
    } rows[] = {
        {"unreachable", false, true, false, false, "alert You must be connected to the internet."},
        {"not logged in", true, false, false, false, "alert You must be logged into: The Game Network."},
        {"guest", true, false, true, true, nullptr},
        {"logged in", true, true, false, true, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        world.reachability->wifi = row.reachable;
        network.authenticated_ = row.loggedIn;
        network.guestPlayer_ = row.guest;
        network.matchRequestActive_ = false;
        network.calls.clear();
        world.layer.calls.clear();
        EXPECT_EQ(network.findMatch(2, 2, 5, true), row.accepted);
        EXPECT_EQ(network.isMatchRequestActive(), row.accepted);
        ASSERT_FALSE(network.calls.empty());
        EXPECT_EQ(network.calls.front(), "endMatch 51");
        EXPECT_EQ(world.layer.calls, row.alert ? std::vector<std::string>{row.alert} : std::vector<std::string>{});
    }
}

TEST_F(MatchRequest, AnAcceptedRequestClearsTheCodeTheExpectedPlayersAndTheInvitation) {
    network.setMatchCodeForTest("old");
    network.expectedPlayers_ = {{"f1", "Fay"}};
    network.invitePending_ = true;
    network.friendsRequest_ = true;
    ASSERT_TRUE(network.findMatch(2, 4, 9, false));
    EXPECT_TRUE(network.isMatchRequestActive());
    EXPECT_EQ(network.getMatchCode(), "");
    EXPECT_TRUE(network.expectedPlayers().empty());
    EXPECT_FALSE(network.hasPendingInvite());
    EXPECT_FALSE(network.isFriendsRequest());
    EXPECT_FALSE(network.isAutoStart());
    EXPECT_EQ(network.requestedGroup(), 9.0f);
    EXPECT_EQ(network.calls, (std::vector<std::string>{"endMatch 51", "platformCancelInvite f1", "platformClearInvite"}));
}

TEST_F(MatchRequest, AMatchCodeIsKeptEvenWhenTheRequestIsRefused) {
    world.reachability->wifi = false;
    EXPECT_FALSE(network.findMatchWithCode("keep", 2, 2, 5));
    EXPECT_EQ(network.getMatchCode(), "keep");
    world.reachability->wifi = true;
    EXPECT_TRUE(network.findMatchWithCode("keep2", 2, 2, 5));
    EXPECT_EQ(network.getMatchCode(), "keep2");
    EXPECT_TRUE(network.isAutoStart());
}

TEST_F(MatchRequest, QualitiesAreClampedAndNotANumberCountsAsNone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float quality;
        float stored;
    } rows[] = {
        {0.005f, 0.01f}, {1.5f, 1.0f}, {nan, 0.0f}, {-0.3f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f},
        {std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.quality);
        // Plenty of players in every band, so the band is kept.
        network.seekers.clear();
        for (float q : {0.0f, 0.01f, 0.5f, 1.0f}) network.seekers[network.encodeMatchGroup(5, q)] = 50;
        ASSERT_TRUE(network.requestMatch(2, 4, 5, row.quality));
        EXPECT_EQ(network.pingQuality(), row.stored);
        EXPECT_EQ(network.requestedGroup(), static_cast<float>(network.encodeMatchGroup(5, row.stored)));
        EXPECT_TRUE(network.isAutoStart());
    }
}

TEST_F(MatchRequest, ABandWithFewerThanTwentySeekersDropsTheLinkRequirement) {
    const struct {
        int seekers;
        float quality;
        float group;
    } rows[] = {{12, 0.0f, 100005.0f}, {19, 0.0f, 100005.0f}, {20, 0.01f, 101005.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seekers);
        network.seekers = {{101005, row.seekers}};
        network.calls.clear();
        ASSERT_TRUE(network.requestMatch(2, 8, 5, 0.01f));
        EXPECT_EQ(network.pingQuality(), row.quality);
        EXPECT_EQ(network.requestedGroup(), row.group);
        EXPECT_EQ(network.requestedMaxPlayers(), 4);
        EXPECT_EQ(network.calls.front(), "queryActivity 5");
    }
}

TEST_F(MatchRequest, FriendsRequestsExpectTheFriendsEvenWhenRefused) {
    const std::map<std::string, std::string> friends = {{"f1", "Fay"}, {"f2", "Gus"}};
    world.reachability->wifi = false;
    EXPECT_FALSE(network.requestMatchWithFriends(friends, 2, 3, 5, 0.0f));
    EXPECT_EQ(network.expectedPlayers().size(), 2u);
    EXPECT_FALSE(network.isFriendsRequest());
}

TEST_F(MatchRequest, InvitingNeedsARoom) {
    const std::map<std::string, std::string> friends = {{"f1", "Fay"}, {"f2", "Gus"}};
    network.startState_ = 3;
    EXPECT_FALSE(network.prepareInvite());
    EXPECT_FALSE(network.inviteFriends(friends));
    EXPECT_FALSE(network.isMatchRequestActive());
    EXPECT_FALSE(network.isFriendsRequest());
    EXPECT_EQ(network.getStartState(), 3);
    EXPECT_TRUE(network.expectedPlayers().empty());

    network.room = true;
    EXPECT_TRUE(network.prepareInvite());
    EXPECT_TRUE(network.isMatchRequestActive());
    EXPECT_TRUE(network.isAutoStart());
    EXPECT_TRUE(network.isFriendsRequest());
    EXPECT_EQ(network.getStartState(), 3) << "prepareInvite leaves the start state";

    network.matchRequestActive_ = false;
    network.autoStart_ = false;
    network.friendsRequest_ = false;
    EXPECT_TRUE(network.inviteFriends(friends));
    EXPECT_EQ(network.getStartState(), 4);
    EXPECT_TRUE(network.isMatchRequestActive());
    EXPECT_TRUE(network.isAutoStart());
    EXPECT_TRUE(network.isFriendsRequest());
    EXPECT_EQ(network.expectedPlayers().size(), 2u);
    EXPECT_EQ(network.expectedPlayers().at("f2"), "Gus");

    network.removePlayerFromMatch("f1");
    EXPECT_EQ(network.calls.back(), "kickPlayer f1");
}

TEST_F(MatchRequest, AcceptingAnInvitationReadiesARequestByItsKind) {
    for (int kind : {1, 0}) {
        SCOPED_TRACE(kind);
        network.findMatch(3, 4, 77, kind == 0);
        network.onInviteReceived(3, kind);
        network.setMatchCodeForTest("code");
        network.expectedPlayers_ = {{"f1", "Fay"}};
        network.retryCount_ = 0;
        network.calls.clear();
        network.update();
        log.events.clear();
        network.acceptInvite();
        EXPECT_EQ(network.calls, (std::vector<std::string>{"endMatch 48", "platformCancelInvite f1"}));
        EXPECT_EQ(network.isAutoStart(), kind == 1);
        EXPECT_TRUE(network.isMatchRequestActive());
        EXPECT_EQ(network.getMatchCode(), "");
        EXPECT_EQ(network.requestedMinPlayers(), 0);
        EXPECT_EQ(network.requestedMaxPlayers(), 0);
        EXPECT_EQ(network.requestedGroup(), 0.0f);
        EXPECT_FALSE(network.isFriendsRequest());
        EXPECT_EQ(network.retryCount_, 2);
        EXPECT_TRUE(network.hasPendingInvite()) << "a time-out may accept it again";
        EXPECT_EQ(dispatched(), std::vector<int>{kRequestInviteAccepted});
    }
}

TEST_F(MatchRequest, AcceptingQuietlyAnnouncesNothingAndNeedsAPendingInvitation) {
    network.acceptInvite();
    EXPECT_TRUE(network.calls.empty());
    EXPECT_FALSE(network.isMatchRequestActive());
    EXPECT_FALSE(network.acceptInviteQuietly());
    EXPECT_TRUE(network.calls.empty());
    EXPECT_TRUE(dispatched().empty());

    network.invitePending_ = true;
    network.retryCount_ = 1;
    EXPECT_TRUE(network.acceptInviteQuietly());
    EXPECT_EQ(network.calls, std::vector<std::string>{"endMatch 48"});
    EXPECT_TRUE(network.isMatchRequestActive());
    EXPECT_EQ(network.retryCount_, 1);
    EXPECT_TRUE(dispatched().empty());
}

TEST_F(MatchRequest, AReceivedInvitationSetsThePlayerGroupFromVersionSixOn) {
    const struct {
        const char* os;
        int playerGroup;
        std::vector<int> events;
    } rows[] = {
        {"6.0", 7, {kRequestPlayerGroup, kRequestInviteReceived}},
        {"10.2", 7, {kRequestPlayerGroup, kRequestInviteReceived}},
        {"5.1", -1, {kRequestInviteReceived}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.os);
        world.device().osVersion = row.os;
        network.playerGroup_ = 3;
        log.events.clear();
        network.onInviteReceived(7, 1);
        EXPECT_TRUE(network.hasPendingInvite());
        EXPECT_EQ(network.inviteKind(), 1);
        EXPECT_EQ(network.getPlayerGroup(), row.playerGroup);
        EXPECT_EQ(dispatched(), row.events);
        if (row.playerGroup != -1) EXPECT_EQ(log.events.front().playerGroup, 7);
    }
}

TEST_F(MatchRequest, AnInvitationClosesAShownMatchmaker) {
    network.matchmakerShown_ = true;
    network.matchmakerPending_ = true;
    network.platformViewFree_ = false;
    network.onInviteReceived(1, 0);
    EXPECT_FALSE(network.isMatchmakerShown());
    EXPECT_FALSE(network.matchmakerPending_);
    EXPECT_TRUE(network.platformViewFree_);
    EXPECT_EQ(network.loadingPromptState_, GameNetwork::kPromptToClose);

    // Not shown: the screen's state is left alone.
    network.matchmakerPending_ = true;
    network.platformViewFree_ = false;
    network.loadingPromptState_ = GameNetwork::kPromptShown;
    network.onInviteReceived(1, 0);
    EXPECT_TRUE(network.matchmakerPending_);
    EXPECT_FALSE(network.platformViewFree_);
    EXPECT_EQ(network.loadingPromptState_, GameNetwork::kPromptShown);
}

TEST_F(MatchRequest, ClearingAnInvitationAndTheExpectedPlayers) {
    network.clearInvite();
    EXPECT_TRUE(network.calls.empty()) << "nothing pending";

    network.onInviteReceived(2, 1);
    network.clearInvite();
    network.clearInvite();
    EXPECT_EQ(network.calls, std::vector<std::string>{"platformClearInvite"});
    EXPECT_FALSE(network.hasPendingInvite());
    EXPECT_EQ(network.inviteKind(), 0);

    network.calls.clear();
    network.expectedPlayers_ = {{"f2", "Gus"}, {"f1", "Fay"}};
    network.clearExpectedPlayers();
    EXPECT_EQ(network.calls, (std::vector<std::string>{"platformCancelInvite f1", "platformCancelInvite f2"}));
    EXPECT_TRUE(network.expectedPlayers().empty());
}

TEST_F(MatchRequest, TheScreenCallbacksFollowTheirTable) {
    using Call = void (GameNetwork::*)();
    const struct {
        const char* name;
        Call call;
        bool shownAfter;
        bool viewFreed;
    } rows[] = {
        {"matchmaker cancelled", &GameNetwork::onMatchmakerCancelled, false, true},
        {"matchmaker failed", &GameNetwork::onMatchmakerFailed, false, true},
        {"match found", &GameNetwork::onMatchFound, true, false},
        {"platform view closed", &GameNetwork::onPlatformViewClosed, true, true},
        {"achievements closed", &GameNetwork::onAchievementsViewClosed, true, true},
        {"leaderboards closed", &GameNetwork::onLeaderboardsViewClosed, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        network.matchmakerPending_ = true;
        network.matchmakerShown_ = true;
        network.platformViewFree_ = false;
        network.loadingPromptState_ = GameNetwork::kPromptShown;
        (network.*row.call)();
        EXPECT_FALSE(network.matchmakerPending_);
        EXPECT_EQ(network.matchmakerShown_, row.shownAfter);
        EXPECT_EQ(network.platformViewFree_, row.viewFreed);
        EXPECT_EQ(network.loadingPromptState_, row.viewFreed ? GameNetwork::kPromptToClose : GameNetwork::kPromptShown);
    }
}

TEST_F(MatchRequest, InvitedPlayersAndFriendsKeepPlainNames) {
    GameNetworkPlayer* player = network.addInvitedPlayer("f1", "Zo\xC3\xAB", 40);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->alias, "Zo?");
    EXPECT_EQ(player->displayName, "Zo?");
    EXPECT_TRUE(player->invited);
    EXPECT_EQ(player->hostScore, 40);
    EXPECT_EQ(network.addInvitedPlayer("f1", "Zed", 5), player) << "the same record, updated";
    EXPECT_EQ(player->alias, "Zed");
    EXPECT_EQ(network.findPlayerById("f1", false), nullptr);
    EXPECT_EQ(network.findPlayerById("f1", true), player);

    EXPECT_TRUE(network.friends().empty());
    network.addFriend("b", "Bo\xE2\x80\x99s");
    network.addFriend("a", "Al");
    EXPECT_EQ(network.friends(), (std::map<std::string, std::string>{{"a", "Al"}, {"b", "Bo's"}}));
    network.clearFriends();
    EXPECT_TRUE(network.friends().empty());
}

}  // namespace
}  // namespace keld
