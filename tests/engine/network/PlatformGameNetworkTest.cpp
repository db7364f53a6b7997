// The platform game network over a scripted game service: availability and
// sign-in, friends, invitations and invitee answers, the matchmaker and the
// match, the nearby-session link, compressed messages with their inflate cap,
// scores, achievements and the views, and what the destructor closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RelayNetworkProbe.h"
#include "SessionProbe.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/string/Compression.h"
#include "engine/network/IOSPluginGameNetwork.h"
#include "engine/network/KeldRelayListener.h"
#include "tests/support/ScriptedGameService.h"

namespace keld {
namespace {

using test::GameServiceScope;
using test::ScriptedGameService;
using test::SessionEventLog;
using test::SessionWorld;

// The ints and texts of each data event dispatched on a network.
struct PayloadLog : ReferenceObject {
    struct Payload {
        int type = 0;
        DataEvent::Map<int32_t> ints;
        DataEvent::Map<std::string> strings;
    };
    std::vector<Payload> payloads;
    void listenTo(GameNetwork& network) { network.addEventListenerForAll(SpecificFunctor(this, &PayloadLog::onEvent)); }
    void onEvent(Event* event) {
        if (auto* data = dynamic_cast<DataEvent*>(event)) payloads.push_back({data->type, data->ints, data->strings});
    }
};

class PlatformProbe : public IOSPluginGameNetwork {
public:
    std::vector<int> ends;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> received;
    std::vector<std::string> peerReports;

    using IOSPluginGameNetwork::authenticated_;
    using IOSPluginGameNetwork::availablePeers_;
    using IOSPluginGameNetwork::autoStart_;
    using IOSPluginGameNetwork::connectedPeers_;
    using IOSPluginGameNetwork::expectedPlayers_;
    using IOSPluginGameNetwork::friendsRequest_;
    using IOSPluginGameNetwork::groupPlayerCounts_;
    using IOSPluginGameNetwork::invitePending_;
    using IOSPluginGameNetwork::loadingPromptState_;
    using IOSPluginGameNetwork::localSessionMode_;
    using IOSPluginGameNetwork::matchmakerShown_;
    using IOSPluginGameNetwork::matchRequestActive_;
    using IOSPluginGameNetwork::maxPlayers_;
    using IOSPluginGameNetwork::minPlayers_;
    using IOSPluginGameNetwork::platformViewFree_;
    using IOSPluginGameNetwork::requestedGroup_;
    using IOSPluginGameNetwork::startTimeoutFrames_;

    void endMatch(int reason) override {
        ends.push_back(reason);
        IOSPluginGameNetwork::endMatch(reason);
    }
    void receiveMessage(const std::string& sender, const uint8_t* bytes, int32_t length) override {
        received.emplace_back(sender, std::vector<uint8_t>(bytes, bytes + length));
    }
    void onPeerEvent(int state, const std::string& playerId, bool allConnected) override {
        peerReports.push_back(std::to_string(state) + " " + playerId + (allConnected ? " all" : ""));
    }
};

class PlatformGameNetwork : public ::testing::Test {
protected:
    PlatformGameNetwork() {
        world.device().osName = "iOS";
        log.listenTo(network);
    }
    ~PlatformGameNetwork() override { globalDelayObject().cancelDelayedCallsOf(&network); }

    // Two updates: a notification's events go out on the second.
    std::vector<int> pump() {
        network.update();
        network.update();
        return log.types();
    }
    int count(int type) {
        const std::vector<int> types = log.types();
        return static_cast<int>(std::count(types.begin(), types.end(), type));
    }
    void signIn() {
        service.authenticated = true;
        network.authenticate(0.0f);
        service.listener().onAuthenticateResult(false, {});
        service.listener().onAuthenticationChanged();
        pump();
        ASSERT_TRUE(network.isAuthenticated(false));
        log.events.clear();
        service.calls.clear();
    }
    void startHost() {
        network.startLocalHostSession("Ann", "sid");
        service.calls.clear();
    }

    SessionWorld world;
    ScriptedGameService service;
    GameServiceScope scope{&service};
    PlatformProbe network;
    SessionEventLog log;
};

// ---- Availability and sign-in ----

TEST_F(PlatformGameNetwork, WhereTheServiceCannotServeTheLogInIsCancelledAsWithoutOne) {
    struct Row {
        const char* name;
        bool installed;
        bool present;
        int model;
        const char* osName;
        const char* osVersion;
        bool available;
    };
    const Row rows[] = {
        {"none installed", false, true, 3, "iOS", "6.0", false},
        {"not present", true, false, 3, "iOS", "6.0", false},
        {"model 1", true, true, 1, "iOS", "6.0", false},
        {"model 2", true, true, 2, "iOS", "6.0", false},
        {"model 5", true, true, 5, "iOS", "6.0", false},
        {"old OS", true, true, 3, "iOS", "5.1.1", false},
        {"usable", true, true, 3, "iOS", "6.0", true},
        {"other OS's numbering", true, true, 0, "Linux", "5.4.0", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        world.device().setModel(row.model);
        world.device().osName = row.osName;
        world.device().osVersion = row.osVersion;
        ScriptedGameService rowService;
        rowService.present = row.present;
        GameServiceScope rowScope(row.installed ? &rowService : nullptr);
        auto rowNetwork = std::make_unique<PlatformProbe>();
        SessionEventLog rowLog;
        rowLog.listenTo(*rowNetwork);
        rowNetwork->authenticate(0.0f);
        rowNetwork->update();
        rowNetwork->update();
        EXPECT_EQ(rowNetwork->isServiceSupported(), row.available);
        if (row.available) {
            EXPECT_EQ(rowService.calls, (std::vector<std::string>{"authenticate"}));
            EXPECT_TRUE(rowLog.types().empty());
        } else {
            EXPECT_TRUE(rowService.calls.empty());
            EXPECT_EQ(rowLog.types(), (std::vector<int>{283, 280, 282}));
            EXPECT_FALSE(rowNetwork->isAuthenticated(false));
        }
        globalDelayObject().cancelDelayedCallsOf(rowNetwork.get());
    }
}

TEST_F(PlatformGameNetwork, ASignInViewIsPresentedQuietlyAndTheChangeNoticeSignsIn) {
    network.authenticate(0.0f);
    service.listener().onAuthenticateResult(true, {});
    EXPECT_TRUE(pump().empty());
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"authenticate", "presentView 0 '' 0"}));
    service.authenticated = true;
    service.presenting = false;
    service.later([](IGameServiceListener& listener) { listener.onAuthenticationChanged(); });
    EXPECT_EQ(pump(), (std::vector<int>{281, 280}));
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"invitationHandler 1"}));
    EXPECT_EQ(network.localPlayer().playerId, "G:1");
    EXPECT_EQ(network.localPlayer().alias, "Ann");
    EXPECT_EQ(network.localPlayer().displayName, "Ann Smith");
    // Signed out later: the records go and the handler with them.
    service.authenticated = false;
    service.listener().onAuthenticationChanged();
    pump();
    EXPECT_EQ(count(282), 1);
    EXPECT_TRUE(network.localPlayer().playerId.empty());
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"invitationHandler 0"}));
}

TEST_F(PlatformGameNetwork, AFailedSignInIsCancelledOnce) {
    network.authenticate(0.0f);
    service.listener().onAuthenticateResult(false, {5, "offline"});
    pump();
    EXPECT_EQ(count(283), 1);
    EXPECT_EQ(count(281), 0);
    // Signed in already, or neither view nor error: the notice decides.
    service.authenticated = true;
    service.listener().onAuthenticateResult(false, {5, "late"});
    service.authenticated = false;
    service.listener().onAuthenticateResult(false, {});
    pump();
    EXPECT_EQ(count(283), 1);
}

TEST_F(PlatformGameNetwork, SigningInOrOutClearsTheAchievementRecords) {
    signIn();
    network.loadAchievements();
    service.listener().onAchievementDescriptionsLoaded({{"a1", "A", "u", "d", false}}, {});
    ASSERT_EQ(network.achievements().size(), 1u);
    service.authenticated = false;
    service.listener().onAuthenticationChanged();
    pump();
    EXPECT_TRUE(network.achievements().empty());
}

// ---- Friends ----

TEST_F(PlatformGameNetwork, FriendsReloadWhenTheIdsDifferNotTheirCount) {
    signIn();
    network.loadFriends();
    network.loadFriends();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"loadFriendIds"}));
    EXPECT_TRUE(network.isFriendsLoading());
    service.listener().onFriendIdsLoaded({"a", "b"}, {});
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"loadPlayers a b"}));
    service.listener().onPlayersLoaded(service.lastLookup, {{"a", "Al", ""}, {"b", "Bo", ""}}, {});
    network.update();
    EXPECT_EQ(count(284), 1);
    EXPECT_EQ(network.friends().size(), 2u);

    // The same ids in another order: nothing to load.
    network.loadFriends();
    service.listener().onFriendIdsLoaded({"b", "a"}, {});
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"loadFriendIds"}));
    EXPECT_FALSE(network.isFriendsLoading());

    // As many ids, another friend among them.
    network.loadFriends();
    service.listener().onFriendIdsLoaded({"a", "c"}, {});
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"loadFriendIds", "loadPlayers a c"}));
    service.listener().onPlayersLoaded(service.lastLookup, {{"a", "Al", ""}, {"c", "Cy", ""}}, {});
    pump();
    EXPECT_EQ(count(284), 2);
    EXPECT_EQ(network.friends().count("c"), 1u);
    EXPECT_EQ(network.friends().count("b"), 0u);

    // No ids: no friends, reported.
    network.loadFriends();
    service.listener().onFriendIdsLoaded({}, {});
    pump();
    EXPECT_EQ(count(284), 3);
    EXPECT_TRUE(network.friends().empty());
    EXPECT_FALSE(network.isFriendsLoading());
}

TEST_F(PlatformGameNetwork, FriendFailuresReportAndEndTheLoad) {
    signIn();
    network.loadFriends();
    service.listener().onFriendIdsLoaded({}, {7, "down"});
    EXPECT_FALSE(network.isFriendsLoading());
    network.loadFriends();
    service.listener().onFriendIdsLoaded({"a"}, {});
    service.listener().onPlayersLoaded(service.lastLookup, {}, {7, "down"});
    pump();
    EXPECT_EQ(count(285), 2);
    EXPECT_FALSE(network.isFriendsLoading());
    EXPECT_TRUE(network.friends().empty());
}

TEST_F(PlatformGameNetwork, TheServiceAnswersOnTheGameThreadAtTheStartOfUpdate) {
    signIn();
    network.loadFriends();
    service.later([](IGameServiceListener& listener) { listener.onFriendIdsLoaded({}, {}); });
    network.update();
    // Answered and dispatched in the same update.
    EXPECT_EQ(log.types(), (std::vector<int>{284}));
}

// ---- Invitations and the matchmaker ----

TEST_F(PlatformGameNetwork, InviteeAnswersReportAllButAcceptanceAndRestartTheCountdown) {
    setFrameRate(30.0f);
    network.expectedPlayers_ = {{"p1", "A"}, {"p2", "B"}};
    struct Row {
        GameServiceInviteeResponse response;
        int reported;
    };
    const Row rows[] = {
        {GameServiceInviteeResponse::Accepted, -1},       {GameServiceInviteeResponse::Declined, 0},
        {GameServiceInviteeResponse::Failed, 1},          {GameServiceInviteeResponse::Incompatible, 2},
        {GameServiceInviteeResponse::UnableToConnect, 3}, {GameServiceInviteeResponse::NoAnswer, 4},
        {static_cast<GameServiceInviteeResponse>(42), 0},
    };
    PayloadLog payloads;
    payloads.listenTo(network);
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.response));
        network.startTimeoutFrames_ = 0;
        payloads.payloads.clear();
        network.onInviteeResponse("p2", row.response);
        network.update();
        if (row.reported < 0) {
            EXPECT_TRUE(payloads.payloads.empty());
        } else {
            ASSERT_EQ(payloads.payloads.size(), 1u);
            EXPECT_EQ(payloads.payloads[0].type, 303);
            EXPECT_EQ(payloads.payloads[0].strings.at("playerId"), "p2");
            EXPECT_EQ(payloads.payloads[0].ints.at("response"), row.reported);
        }
        EXPECT_EQ(network.startTimeoutFrames_, 60 * 2 * 30);
    }
}

TEST_F(PlatformGameNetwork, AnInvitationDismissesOurViewAndIsReported) {
    signIn();
    network.showPlatformView(0);
    network.update();
    ASSERT_TRUE(network.isPlatformViewShowing());
    service.calls.clear();
    service.listener().onInvitation(true, 9, 1, {"x"});
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"dismissView"}));
    EXPECT_TRUE(network.hasPendingInvite());
    network.update();
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].type, 292);
    EXPECT_EQ(log.events[0].playerGroup, 9);
    EXPECT_EQ(log.events[1].type, 286);
    // Dismissed by us: no view's end follows, so the platform is idle again.
    EXPECT_FALSE(network.isPlatformViewShowing());
    EXPECT_TRUE(network.platformViewFree_);
    // A second invitation first lets the previous one go.
    service.listener().onInvitation(true, 4, 0, {});
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"releaseInvite", "cancelMatchmaking"}));
}

TEST_F(PlatformGameNetwork, ProgrammaticMatchmakingFindsAMatchOrFailsWithTheServicesError) {
    signIn();
    setFrameRate(30.0f);
    network.autoStart_ = true;
    network.expectedPlayers_ = {{"f1", "F"}};
    network.autoMatch(2, 4, 7);
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"findMatch 2-4 g7 a1 f1"}));
    // Cancelled: nothing at all.
    service.listener().onMatchmakingFinished(false, 0, {GameServiceError::kCancelled, "cancel"});
    EXPECT_TRUE(network.ends.empty());
    // Failed: reason 50 and the service's error text.
    PayloadLog payloads;
    payloads.listenTo(network);
    service.listener().onMatchmakingFinished(false, 0, {50, "no players"});
    network.update();
    EXPECT_EQ(network.ends, (std::vector<int>{50}));
    ASSERT_FALSE(payloads.payloads.empty());
    EXPECT_EQ(payloads.payloads.back().type, 305);
    EXPECT_EQ(payloads.payloads.back().strings.at("error"), "no players");
    // Found, still filling: a ten-second countdown; full: found.
    service.expectedPlayers = 1;
    service.listener().onMatchmakingFinished(false, 5, {});
    EXPECT_EQ(network.currentMatch(), 5u);
    EXPECT_EQ(network.startTimeoutFrames_, 300);
    EXPECT_TRUE(network.isConnected());
}

TEST_F(PlatformGameNetwork, TheMatchmakerViewAndAddingPlayersToTheMatch) {
    signIn();
    setFrameRate(30.0f);
    network.autoStart_ = false;
    network.autoMatch(2, 2, 3);
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"presentMatchmaker 2-2 g3 a0"}));
    EXPECT_TRUE(network.matchmakerShown_);
    EXPECT_TRUE(network.isPlatformViewShowing());
    service.expectedPlayers = 1;
    service.listener().onMatchmakerViewFoundMatch(8);
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"dismissView"}));
    EXPECT_FALSE(network.matchmakerShown_);
    EXPECT_EQ(network.startTimeoutFrames_, 450);
    // With a match, adding players is asked of the match, or the match ends (51).
    network.friendsRequest_ = true;
    network.autoMatch(2, 3, 3);
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"addPlayersToMatch 2-3 g3 a0"}));
    service.listener().onAddPlayersFinished({GameServiceError::kCancelled, ""});
    EXPECT_TRUE(network.ends.empty());
    service.listener().onAddPlayersFinished({9, "x"});
    EXPECT_EQ(network.ends, (std::vector<int>{50}));
    EXPECT_EQ(network.currentMatch(), 0u);
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"disconnectMatch 8"}));
    network.friendsRequest_ = false;
    service.listener().onMatchmakerViewFoundMatch(9);
    service.calls.clear();
    network.ends.clear();
    network.autoMatch(2, 2, 3);
    EXPECT_EQ(network.ends, (std::vector<int>{51}));
    EXPECT_EQ(service.takeCalls(),
              (std::vector<std::string>{"disconnectMatch 9", "presentMatchmaker 2-2 g3 a0"}));
}

TEST_F(PlatformGameNetwork, TheTickRunsTheMatchRequestOnceThePlatformIsIdle) {
    signIn();
    network.matchRequestActive_ = true;
    network.minPlayers_ = 2.9f;
    network.maxPlayers_ = 4.0f;
    network.requestedGroup_ = 6.0f;
    network.autoStart_ = false;
    // A view up: the request waits.
    service.presenting = true;
    network.update();
    EXPECT_TRUE(service.takeCalls().empty());
    service.presenting = false;
    network.update();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"presentMatchmaker 2-4 g6 a0"}));
    EXPECT_FALSE(network.matchRequestActive_);
    EXPECT_FALSE(network.platformViewFree_);
    // Shown by the same update.
    EXPECT_EQ(network.loadingPromptState_, GameNetwork::kPromptShown);
}

TEST_F(PlatformGameNetwork, MatchReportsComeFromTheCurrentMatchOnly) {
    signIn();
    service.listener().onMatchmakerViewFoundMatch(3);
    struct Row {
        GameServicePlayerState state;
        const char* report;
    };
    const Row rows[] = {
        {GameServicePlayerState::Unknown, "6 p all"},
        {GameServicePlayerState::Connected, "3 p all"},
        {GameServicePlayerState::Disconnected, "4 p all"},
        {static_cast<GameServicePlayerState>(9), "0 p all"},
    };
    for (const Row& row : rows) {
        network.peerReports.clear();
        service.listener().onMatchPlayerState(3, "p", row.state);
        EXPECT_EQ(network.peerReports, (std::vector<std::string>{row.report}));
    }
    network.peerReports.clear();
    service.listener().onMatchPlayerState(4, "p", GameServicePlayerState::Connected);
    const uint8_t byte = 1;
    service.listener().onMatchData(4, "p", &byte, 1);
    service.listener().onMatchFailed(4);
    service.listener().onMatchConnectionFailed(4, "p");
    EXPECT_TRUE(network.peerReports.empty());
    EXPECT_TRUE(network.received.empty());
    EXPECT_TRUE(network.ends.empty());
    service.listener().onMatchData(3, "p", &byte, 1);
    EXPECT_EQ(network.received.size(), 1u);
    service.listener().onMatchConnectionFailed(3, "p");
    EXPECT_EQ(network.ends, (std::vector<int>{45}));
}

TEST_F(PlatformGameNetwork, FinishingMatchmakingTellsTheServiceOfTheMatchOnANewEnoughOS) {
    network.finishMatchmaking();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"cancelMatchmaking"}));
    service.listener().onMatchmakerViewFoundMatch(2);
    service.calls.clear();
    world.device().osVersion = "5.1";
    network.finishMatchmaking();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"cancelMatchmaking"}));
    world.device().osVersion = "6.1";
    network.finishMatchmaking();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"finishMatchmaking", "cancelMatchmaking"}));
}

TEST_F(PlatformGameNetwork, ShutdownLetsTheServiceGoUntilTheNextSignIn) {
    signIn();
    network.showPlatformView(0);
    network.destroyService();
    EXPECT_EQ(service.listenerSet, nullptr);
    network.update();
    EXPECT_TRUE(service.takeCalls().empty());
    network.authenticate(0.0f);
    EXPECT_EQ(service.listenerSet, &network);
    network.update();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"authenticate", "presentView 1 '' 0"}));
}

TEST_F(PlatformGameNetwork, TheMatchsPlayersBecomeTheRosterOrEndItWithFortyFive) {
    signIn();
    network.loadMatchPlayers();
    EXPECT_TRUE(service.takeCalls().empty());
    service.listener().onMatchmakerViewFoundMatch(6);
    service.matchIds = {"p1", "p2"};
    network.addFriend("p2", "Bo");
    service.calls.clear();
    network.loadMatchPlayers();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"loadPlayers p1 p2"}));
    // An answer to another request is not the roster.
    service.listener().onPlayersLoaded(service.lastLookup + 1, {{"x", "X", ""}}, {});
    EXPECT_EQ(network.findPlayerById("x", true), nullptr);
    service.listener().onPlayersLoaded(service.lastLookup, {{"p1", "Al", "Al A."}, {"p2", "Bo", ""}}, {});
    ASSERT_NE(network.findPlayerById("p1", true), nullptr);
    EXPECT_EQ(network.findPlayerById("p1", true)->displayName, "Al A.");
    ASSERT_NE(network.findPlayerById("p2", true), nullptr);
    EXPECT_TRUE(network.findPlayerById("p2", true)->invited);
    EXPECT_EQ(network.matchPlayerCount(), 2);
    EXPECT_EQ(network.getOtherPlayerName(1), "p2");
    EXPECT_EQ(network.getOtherPlayerName(2), "");
    network.loadMatchPlayers();
    service.listener().onPlayersLoaded(service.lastLookup, {}, {3, "gone"});
    EXPECT_EQ(network.ends, (std::vector<int>{45}));
}

TEST_F(PlatformGameNetwork, ActivityIsStoredUnderTheGroupItWasAskedFor) {
    network.queryActivity(3, 0.5f);
    network.queryActivity(-1, 0.0f);
    const int32_t group = network.encodeMatchGroup(3, 0.5f);
    EXPECT_EQ(service.takeCalls(),
              (std::vector<std::string>{"queryActivity " + std::to_string(group), "queryActivity -1"}));
    service.listener().onActivityLoaded(group, 25, {});
    service.listener().onActivityLoaded(-1, 70, {});
    // Unasked, or failed: nothing stored.
    service.listener().onActivityLoaded(group, 99, {});
    service.listener().onActivityLoaded(1234, 5, {});
    EXPECT_EQ(network.getGroupPlayerCount(3, 0.5f), 25);
    EXPECT_EQ(network.groupPlayerCounts_.at(network.encodeMatchGroup(-1, 0.0f)), 70);
    EXPECT_EQ(network.groupPlayerCounts_.count(1234), 0u);
    network.queryActivity(4, 0.0f);
    service.listener().onActivityLoaded(network.encodeMatchGroup(4, 0.0f), 8, {1, "x"});
    EXPECT_EQ(network.groupPlayerCounts_.count(network.encodeMatchGroup(4, 0.0f)), 0u);
}

// ---- The nearby-session link ----

TEST_F(PlatformGameNetwork, ALinkIsMadeVisibleAtTheNextTickAndReleasedAtTheOneAfterItsEnd) {
    signIn();
    EXPECT_EQ(network.platformStartHostSession("sid", "Ann"), "local-peer");
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"createLink sid Ann 0"}));
    EXPECT_TRUE(network.isLocalSession());
    network.update();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"setLinkAvailable 11 1"}));
    network.update();
    EXPECT_TRUE(service.takeCalls().empty());
    network.cancelMatchmaking();
    EXPECT_FALSE(network.isConnected());
    EXPECT_EQ(network.linksToReleaseCount(), 1u);
    EXPECT_TRUE(service.takeCalls().empty());
    network.update();
    EXPECT_EQ(service.takeCalls(),
              (std::vector<std::string>{"disconnectAllPeers 11", "setLinkAvailable 11 0", "releaseLink 11"}));
    EXPECT_EQ(network.linksToReleaseCount(), 0u);
}

TEST_F(PlatformGameNetwork, LinkPeerStatesAndRequestsBeyondTheMaximum) {
    startHost();
    service.peerNames["q"] = "Quinn";
    struct Row {
        GameServicePeerState state;
        int report;
    };
    const Row rows[] = {
        {GameServicePeerState::Available, 1},    {GameServicePeerState::Unavailable, 2},
        {GameServicePeerState::Connected, 3},    {GameServicePeerState::Disconnected, 4},
        {GameServicePeerState::Connecting, -1},  {static_cast<GameServicePeerState>(8), 0},
    };
    network.localSessionMode_ = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.report);
        network.availablePeers_.clear();
        log.events.clear();
        service.listener().onLinkPeerState(11, "q", row.state);
        network.update();
        if (row.report == 1) {
            EXPECT_EQ(network.availablePeers().at("q"), "Quinn");
        } else if (row.report == 3) {
            EXPECT_EQ(log.types(), (std::vector<int>{296}));
        } else if (row.report < 0) {
            EXPECT_TRUE(log.types().empty());
        }
    }
    // Another link's reports and data say nothing.
    log.events.clear();
    const uint8_t byte = 1;
    service.listener().onLinkPeerState(12, "q", GameServicePeerState::Connected);
    service.listener().onLinkData(12, "q", &byte, 1);
    service.listener().onLinkFailed(12);
    service.listener().onLinkConnectionFailed(12, "q");
    network.update();
    EXPECT_TRUE(log.types().empty());
    EXPECT_TRUE(network.received.empty());
    EXPECT_TRUE(network.ends.empty());
    service.listener().onLinkData(11, "q", &byte, 1);
    EXPECT_EQ(network.received.size(), 1u);

    network.localSessionMode_ = 0;
    network.setMaxLocalPeers(2);
    network.connectedPeers_ = {{"a", "A"}};
    service.listener().onLinkConnectionRequest(11, "q");
    network.update();
    EXPECT_EQ(network.connectionRequests().count("q"), 1u);
    network.connectedPeers_ = {{"a", "A"}, {"b", "B"}};
    service.calls.clear();
    log.events.clear();
    service.listener().onLinkConnectionRequest(11, "r");
    network.update();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"denyPeer 11 r"}));
    EXPECT_EQ(network.connectionRequests().count("r"), 0u);
    EXPECT_TRUE(log.types().empty());
}

TEST_F(PlatformGameNetwork, PeerOperationsGoToTheCurrentLink) {
    network.startLocalPeerSession("Ann", "sid");
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"createLink sid Ann 2"}));
    network.platformConnectToPeer("stranger");
    EXPECT_TRUE(service.takeCalls().empty());
    network.availablePeers_ = {{"h", "Host"}};
    network.platformConnectToPeer("h");
    network.platformAcceptPeer("q");
    EXPECT_EQ(network.localSessionMode_, 0);
    network.platformDeclinePeer("r");
    network.platformDisconnectPeer("q");
    network.platformCloseSession();
    network.platformStopSession();
    EXPECT_EQ(service.takeCalls(),
              (std::vector<std::string>{"connectToPeer 11 h", "acceptPeer 11 q", "denyPeer 11 r",
                                        "disconnectPeer 11 q", "setLinkAvailable 11 0", "disconnectAllPeers 11"}));
    // A host whose link fails to reach a peer ends the session.
    service.listener().onLinkConnectionFailed(11, "q");
    EXPECT_EQ(network.ends, (std::vector<int>{50}));
}

// ---- Messages ----

std::vector<uint8_t> mixedBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // Half noise, half runs: a message that deflates to some extent.
        bytes[i] = (i / 512) % 2 == 0 ? static_cast<uint8_t>(state >> 24) : static_cast<uint8_t>(i / 512);
    }
    return bytes;
}

TEST_F(PlatformGameNetwork, CompressedMessagesArriveByteForByte) {
    startHost();
    network.setCompressMessages(true);
    const std::vector<uint8_t> message = mixedBytes(80 * 1024);
    network.sendToAll(message.data(), static_cast<int32_t>(message.size()), true);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_LT(service.sent[0].bytes.size(), message.size());
    EXPECT_TRUE(service.sent[0].reliable);
    EXPECT_FALSE(service.sent[0].overMatch);
    service.listener().onLinkData(11, "q", service.sent[0].bytes.data(),
                                  static_cast<int32_t>(service.sent[0].bytes.size()));
    ASSERT_EQ(network.received.size(), 1u);
    EXPECT_EQ(network.received[0].first, "q");
    EXPECT_EQ(network.received[0].second, message);
    EXPECT_TRUE(network.ends.empty());
}

TEST_F(PlatformGameNetwork, AStreamInflatingPastTheLargestMessageIsDropped) {
    startHost();
    network.setCompressMessages(true);
    struct Row {
        size_t inflated;
        bool delivered;
    };
    for (const Row row : {Row{89088, true}, Row{89089, false}, Row{1u << 22, false}}) {
        SCOPED_TRACE(row.inflated);
        network.received.clear();
        const std::vector<uint8_t> zeros(row.inflated, 0);
        const std::vector<uint8_t> packed = zlibCompress(zeros.data(), zeros.size());
        service.listener().onLinkData(11, "q", packed.data(), static_cast<int32_t>(packed.size()));
        EXPECT_EQ(network.received.size(), row.delivered ? 1u : 0u);
        if (row.delivered) EXPECT_EQ(network.received[0].second.size(), row.inflated);
    }
    const uint8_t junk[] = {0x78, 0x9c, 0xff, 0x00, 0x13};
    service.listener().onLinkData(11, "q", junk, sizeof junk);
    EXPECT_EQ(network.inflateDropCount(), 3);
    EXPECT_EQ(network.received.size(), 0u);
}

TEST_F(PlatformGameNetwork, SendsGoThroughTheMatchBeforeTheLinkAndFailuresEndWithFifty) {
    const uint8_t bytes[] = {1, 2, 3};
    // Neither transport.
    network.sendToAll(bytes, 3, false);
    EXPECT_EQ(network.ends, (std::vector<int>{50}));
    startHost();
    network.sendToPlayers(bytes, 3, {"q"}, false);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(service.sent[0].to, (std::vector<std::string>{"q"}));
    EXPECT_EQ(service.sent[0].bytes, std::vector<uint8_t>(bytes, bytes + 3));
    // Named nobody: nothing sent, nothing failed.
    network.sendToPlayers(bytes, 3, {}, true);
    EXPECT_EQ(service.sent.size(), 1u);
    service.listener().onMatchmakerViewFoundMatch(4);
    network.sendToAll(bytes, 3, true);
    ASSERT_EQ(service.sent.size(), 2u);
    EXPECT_TRUE(service.sent[1].overMatch);
    EXPECT_EQ(service.sent[1].handle, 4u);
    EXPECT_EQ(network.ends, (std::vector<int>{50}));
    service.sendSucceeds = false;
    network.sendToAll(bytes, 3, true);
    EXPECT_EQ(network.ends, (std::vector<int>{50, 50}));
}

// ---- Scores, achievements and views ----

TEST_F(PlatformGameNetwork, AchievementProgressAndReports) {
    signIn();
    network.loadAchievements();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"loadAchievementDescriptions"}));
    service.listener().onAchievementDescriptionsLoaded(
        {{"done", "D", "", "", false}, {"full", "F", "", "", false}, {"h1", "H", "", "", true},
         {"h2", "H2", "", "", true}},
        {});
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"loadAchievementProgress"}));
    service.listener().onAchievementProgressLoaded({{"done", 100.0f}, {"h1", 99.999f}, {"h2", 99.998f}, {"zz", 5}},
                                                   {});
    ASSERT_EQ(network.achievements().size(), 4u);
    EXPECT_TRUE(network.findAchievement("done")->completed);
    EXPECT_TRUE(network.findAchievement("h1")->completed);
    EXPECT_FALSE(network.findAchievement("h1")->hidden);
    EXPECT_FALSE(network.findAchievement("h2")->completed);
    EXPECT_TRUE(network.findAchievement("h2")->hidden);
    EXPECT_FLOAT_EQ(network.findAchievement("h2")->percent, 99.998f);
    EXPECT_EQ(network.findAchievement("zz"), nullptr);

    // Completed, or stored at 100 without the flag: nothing sent.
    network.findAchievement("full")->percent = 100.0f;
    network.reportAchievement("done", 50.0f);
    network.reportAchievement("full", 100.0f);
    EXPECT_TRUE(service.takeCalls().empty());
    // Unknown: sent, and its success changes no record.
    network.reportAchievement("zz", 10.0f);
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"reportAchievement zz 10.000000"}));
    service.listener().onAchievementReported("zz", 10.0f, {});
    EXPECT_EQ(network.achievements().size(), 4u);
    // A failed report changes nothing; a good one stores the progress.
    network.reportAchievement("h2", 99.9995f);
    service.listener().onAchievementReported("h2", 99.9995f, {3, "x"});
    EXPECT_FALSE(network.findAchievement("h2")->completed);
    service.listener().onAchievementReported("h2", 99.9995f, {});
    EXPECT_TRUE(network.findAchievement("h2")->completed);
    // A failed load leaves the records empty, as the load began.
    network.loadAchievements();
    service.listener().onAchievementDescriptionsLoaded({{"x", "", "", "", false}}, {4, "down"});
    EXPECT_TRUE(network.achievements().empty());
}

TEST_F(PlatformGameNetwork, ScoresNeedACategoryAndASignedInPlayer) {
    network.reportScore("board", 5);
    signIn();
    network.reportScore("", 7);
    network.reportScore("board", -3);
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"reportScore board -3"}));
}

TEST_F(PlatformGameNetwork, ViewsOneATickTheDashboardFirst) {
    network.showPlatformView(0);
    signIn();
    network.update();
    EXPECT_TRUE(service.takeCalls().empty());
    network.showLeaderboard("", 5);
    network.showPlatformView(0);
    network.update();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"presentView 1 '' 0"}));
    EXPECT_EQ(network.loadingPromptState_, GameNetwork::kPromptShown);
    // The leaderboard waits while the dashboard is up.
    network.update();
    EXPECT_TRUE(service.takeCalls().empty());
    service.listener().onViewFinished(GameServiceView::Dashboard);
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"dismissView"}));
    EXPECT_TRUE(network.platformViewFree_);
    network.update();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"presentView 2 '' 2"}));
    service.listener().onViewFinished(GameServiceView::Leaderboard);
    network.showLeaderboard("weekly");
    network.showAchievements();
    service.calls.clear();
    network.update();
    network.update();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"presentView 2 'weekly' 2"}));
    service.listener().onViewFinished(GameServiceView::Leaderboard);
    service.calls.clear();
    network.update();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"presentView 3 '' 0"}));
}

TEST_F(PlatformGameNetwork, ViewRequestsAreIgnoredOnTheSimulatorAndDroppedWhenNoViewIsMade) {
    signIn();
    world.device().setModel(IOSPluginGameNetwork::kSimulatorModel);
    network.showPlatformView(0);
    network.update();
    EXPECT_TRUE(service.takeCalls().empty());
    world.device().setModel(3);
    service.viewsMade = false;
    network.showAchievements();
    network.update();
    network.update();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{"presentView 3 '' 0"}));
    EXPECT_TRUE(network.platformViewFree_);
}

TEST_F(PlatformGameNetwork, TheDestructorClosesWhatIsLeftWithoutWaiting) {
    {
        PlatformProbe other;
        other.startLocalHostSession("Ann", "a");
        other.cancelMatchmaking();
        other.startLocalHostSession("Ann", "b");
        EXPECT_EQ(service.listenerSet, &other);
        service.calls.clear();
    }
    EXPECT_EQ(service.takeCalls(),
              (std::vector<std::string>{"disconnectAllPeers 11", "setLinkAvailable 11 0", "releaseLink 11",
                                        "disconnectAllPeers 12", "setLinkAvailable 12 0", "releaseLink 12"}));
    EXPECT_EQ(service.listenerSet, nullptr);
}

TEST_F(PlatformGameNetwork, ANetworkThatGoesLeavesAnotherNetworksBindingAlone) {
    network.loadFriends();
    ASSERT_EQ(service.listenerSet, &network);
    auto other = std::make_unique<PlatformProbe>();
    auto later = std::make_unique<PlatformProbe>();
    later->loadFriends();
    EXPECT_EQ(service.listenerSet, later.get());
    other.reset();
    EXPECT_EQ(service.listenerSet, later.get());
    later.reset();
    EXPECT_EQ(service.listenerSet, nullptr);
}

// ---- The relay network above ----

TEST(PlatformGameNetworkUnderTheRelay, ASignedInPlayerKeepsTheServicesIdAndAnUnusableServiceMakesAGuest) {
    struct Row {
        int model;
        bool guest;
    };
    for (const Row row : {Row{3, false}, Row{5, true}}) {
        SCOPED_TRACE(row.model);
        SessionWorld world;
        world.device().osName = "iOS";
        world.device().deviceId = "dev-7";
        world.device().setModel(row.model);
        IReachability::setInstance(new test::LoopbackOnlyReachability);
        test::RelaySettingsScope settings;
        ScriptedGameService service;
        service.authenticated = true;
        GameServiceScope scope(&service);
        test::RelayNetworkProbe network;
        SessionEventLog log;
        log.listenTo(network);
        network.authenticate(0.0f);
        if (!row.guest) service.listener().onAuthenticationChanged();
        network.update();
        network.update();
        EXPECT_EQ(network.guestPlayer_, row.guest);
        EXPECT_TRUE(network.isAuthenticated(true));
        if (row.guest) {
            EXPECT_EQ(log.types(), (std::vector<int>{283, 280, 282}));
            EXPECT_EQ(network.localPlayer().playerId.rfind("dev-7__", 0), 0u);
        } else {
            EXPECT_EQ(log.types(), (std::vector<int>{281, 280}));
            EXPECT_EQ(network.localPlayer().playerId, "G:1");
            EXPECT_EQ(KeldRelayListener::utf8(network.relayClient().getLocalPlayer().getName()), "G:1");
        }
        globalDelayObject().cancelDelayedCallsOf(&network);
    }
}

}  // namespace
}  // namespace keld
