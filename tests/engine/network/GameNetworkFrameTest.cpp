// The game network's frame work, driven through the bus's UPDATE (19) and
// UPDATE_END (25): the event drain with what it does around each dispatch,
// the authentication reports and their events, the authentication time-out,
// tick's sends, the "loading" prompt and the time-out of a match that does
// not start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetworkProbe.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/FrameClock.h"
#include "engine/network/GameNetwork.h"

namespace keld {
namespace {

using test::NetworkEventLog;
using test::NetworkProbe;

constexpr int kAuthDone = IGameNetwork::GAME_NETWORK_AUTH_DONE;
constexpr int kAuthenticated = IGameNetwork::GAME_NETWORK_AUTHENTICATED;
constexpr int kLoggedOut = IGameNetwork::GAME_NETWORK_LOGGED_OUT;
constexpr int kCancelled = IGameNetwork::GAME_NETWORK_LOGIN_CANCELLED;

void frameUpdate() { GlobalEvents::dispatchEvent(GlobalEvents::UPDATE); }
void frameTick() { GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_END); }

// A fresh frame clock for the test, and the start-up one back afterwards.
struct FrameClockScope {
    FrameClockScope() { resetFrameClock(); }
    ~FrameClockScope() { resetFrameClock(); }
};

// Records prompts shown and windows closed; installed for the fixture's life.
class FramePromptLayer : public ITopLayer {
public:
    std::vector<std::string> calls;
    Object* showAlert(const std::string&, int) override { return nullptr; }
    Object* showAlertLabel(int, int) override { return nullptr; }
    Object* showConfirm(const std::string&, const GenericFunctor&, int) override { return nullptr; }
    Object* showPrompt(const std::string& key, int mode) override {
        calls.push_back("prompt " + key + " " + std::to_string(mode));
        return nullptr;
    }
    Object* showConfirmPrompt(const std::string&, const GenericFunctor&, int) override { return nullptr; }
    void setConfirmMessage(const std::string&, const std::string&) override {}
    Object* showMessage(const std::string&, int, float) override { return nullptr; }
    bool hideMessage(const std::string&) override { return false; }
    void hideMessages(float) override {}
    bool closeWindowNamed(const std::string& name) override {
        calls.push_back("close " + name);
        return true;
    }
    void closeAllWindows() override {}
    bool isUiBusy() const override { return false; }
};

class GameNetworkFrame : public ::testing::Test {
protected:
    void SetUp() override {
        previousLayer_ = topLayerInterface();
        setTopLayerInterface(&layer);
        log.merged = &network.calls;
        log.listenTo(network);
    }
    void TearDown() override { setTopLayerInterface(previousLayer_); }

    FrameClockScope clock;
    FramePromptLayer layer;
    NetworkProbe network;
    NetworkEventLog log;

private:
    ITopLayer* previousLayer_ = nullptr;
};

TEST_F(GameNetworkFrame, EventsQueuedByAHandlerAreDispatchedInTheSameUpdateAfterTheWaitingOnes) {
    log.context = &network;
    log.hook = [](NetworkEventLog& self, DataEvent& event) {
        if (event.type == IGameNetwork::GAME_NETWORK_MATCH_BEGAN) static_cast<GameNetwork*>(self.context)->reportError("late");
    };
    network.queueEvent(IGameNetwork::GAME_NETWORK_MATCH_BEGAN);
    network.queueEvent(IGameNetwork::GAME_NETWORK_NAME_CHANGED);
    frameUpdate();
    EXPECT_EQ(log.types, (std::vector<int>{288, 306, 305}));
    EXPECT_EQ(network.queuedEventCount(), 0u);
    frameUpdate();
    EXPECT_EQ(log.types.size(), 3u);
}

TEST_F(GameNetworkFrame, WhatTheDrainDoesAroundEachEvent) {
    // Before dispatch: a leaving player is removed; nearby peers leave their tables.
    network.availablePeers_["lost"] = "L";
    network.connectionRequests_["new"] = "N";
    network.connectionRequests_["dc"] = "D";
    network.connectedPeers_["dc"] = "D";
    network.queueEvent(IGameNetwork::GAME_NETWORK_PLAYER_LEFT)->setString("playerId", "p2");
    network.queueEvent(IGameNetwork::GAME_NETWORK_PLAYER_LEFT_EARLY)->setString("playerId", "p3");
    network.queueEvent(IGameNetwork::GAME_NETWORK_PEERS_CHANGED)->setString("serverLost", "lost");
    network.queueEvent(IGameNetwork::GAME_NETWORK_ROSTER_CHANGED)->setString("newPeer", "new");
    network.queueEvent(IGameNetwork::GAME_NETWORK_ROSTER_CHANGED)->setString("dcPeer", "dc");
    // The received bytes belong to the queue: freed after dispatch (the
    // leak check would see them otherwise).
    DataEvent* received = network.queueEvent(IGameNetwork::GAME_NETWORK_DATA_RECEIVED);
    received->setPointer("data", new uint8_t[16]);
    received->setInt("dataSize", 16);
    frameUpdate();
    EXPECT_EQ(network.calls, (std::vector<std::string>{"removeDepartedPlayer p2", "event 293", "removeDepartedPlayer p3",
                                                       "event 302", "event 294", "event 295", "onLocalPeersChanged",
                                                       "event 295", "event 290"}));
    EXPECT_TRUE(network.availablePeers_.empty());
    EXPECT_TRUE(network.connectionRequests_.empty());
    EXPECT_TRUE(network.connectedPeers_.empty());

    // After dispatch: an ended match or session clears the roster and the match's marks.
    for (int ended : {IGameNetwork::GAME_NETWORK_MATCH_ENDED, IGameNetwork::GAME_NETWORK_SESSION_ENDED}) {
        network.calls.clear();
        network.invitedMatch_ = true;
        network.endingMatch_ = true;
        network.queueEvent(ended)->setInt("reason", 46);
        frameUpdate();
        EXPECT_EQ(network.calls, (std::vector<std::string>{"event " + std::to_string(ended), "clearRoster"}));
        EXPECT_FALSE(network.invitedMatch_);
        EXPECT_FALSE(network.endingMatch_);
    }
}

TEST_F(GameNetworkFrame, AMatchBeganCountsAsStartedOnlyWhileConnected) {
    for (bool connected : {false, true}) {
        network.matchStarted_ = false;
        network.connected = connected;
        network.queueEvent(IGameNetwork::GAME_NETWORK_MATCH_BEGAN);
        frameUpdate();
        EXPECT_EQ(network.matchStarted_, connected);
    }
}

TEST_F(GameNetworkFrame, UndispatchedReceivedBytesAreFreedWithTheNetwork) {
    auto doomed = std::make_unique<NetworkProbe>();
    doomed->queueEvent(IGameNetwork::GAME_NETWORK_DATA_RECEIVED)->setPointer("data", new uint8_t[8]);
    doomed.reset();  // the leak check sees the bytes otherwise
}

TEST_F(GameNetworkFrame, AListenerThatDeletesTheNetworkStopsTheDrain) {
    auto* doomed = new NetworkProbe();
    NetworkEventLog doomedLog;
    doomedLog.listenTo(*doomed);
    doomedLog.hook = [](NetworkEventLog& self, DataEvent& event) {
        if (self.types.size() == 1) delete static_cast<NetworkProbe*>(event.target);
    };
    doomed->queueEvent(IGameNetwork::GAME_NETWORK_ROOM_JOINED);
    doomed->queueEvent(IGameNetwork::GAME_NETWORK_DATA_RECEIVED)->setPointer("data", new uint8_t[8]);
    frameUpdate();  // no sanitizer report: nothing of the network is touched after
    EXPECT_EQ(doomedLog.types, std::vector<int>{IGameNetwork::GAME_NETWORK_ROOM_JOINED});
}

TEST_F(GameNetworkFrame, ACancelledLogInReportsOverTwoFrames) {
    const struct {
        bool authenticatedBefore;
        bool loggedOutSeen;
        std::vector<int> events;
    } rows[] = {
        {true, true, {kCancelled, kAuthDone, kLoggedOut}},
        {false, false, {kCancelled, kAuthDone, kLoggedOut}},
        {false, true, {kCancelled, kAuthDone}},
    };
    for (const auto& row : rows) {
        NetworkProbe probe;
        NetworkEventLog events;
        events.listenTo(probe);
        probe.authenticated_ = row.authenticatedBefore;
        probe.loggedOutSeen_ = row.loggedOutSeen;
        probe.loginCancelled_ = false;
        probe.authenticate(0.0f);
        probe.onLoginCancelledThreadSafe();
        probe.update();
        EXPECT_TRUE(events.types.empty());  // reports become events a frame later
        EXPECT_TRUE(probe.loginCancelled_);
        EXPECT_FALSE(probe.isAuthenticated(false));
        EXPECT_TRUE(probe.isIdle());
        probe.update();
        EXPECT_EQ(events.types, row.events) << row.authenticatedBefore << row.loggedOutSeen;
    }
}

TEST_F(GameNetworkFrame, AnAuthenticatedReportSetsUpThePlayerAndEndsTheAttempt) {
    network.onAuthenticatedThreadSafe();
    frameUpdate();
    EXPECT_TRUE(network.isAuthenticated(false));
    frameUpdate();
    EXPECT_EQ(log.types, (std::vector<int>{kAuthenticated, kAuthDone}));
    EXPECT_EQ(network.calls.front(), "setUpLocalPlayer");
    // A later log-out, then a repeated one that says nothing new.
    network.onLoggedOutThreadSafe();
    network.onLoggedOutThreadSafe();
    frameUpdate();
    frameUpdate();
    EXPECT_EQ(log.types, (std::vector<int>{kAuthenticated, kAuthDone, kLoggedOut}));
}

TEST_F(GameNetworkFrame, EndingTheAttemptTwiceAnnouncesItOnce) {
    network.setAuthenticating(false);
    network.setAuthenticating(false);
    network.setAuthenticating(true);  // no event for a start
    frameUpdate();
    EXPECT_EQ(log.types, std::vector<int>{kAuthDone});
}

TEST_F(GameNetworkFrame, TheAuthenticationTimeOutEndsAnAttemptThatNeverReports) {
    // 5 s at the clock's 30 frames a second.
    NetworkProbe withTimeout;
    NetworkEventLog timeoutLog;
    timeoutLog.listenTo(withTimeout);
    network.authenticate(0.0f);
    withTimeout.authenticate(5.0f);
    auto doomed = std::make_unique<NetworkProbe>();
    doomed->authenticate(5.0f);
    doomed.reset();  // the pending call must be dropped, not made
    EXPECT_EQ(withTimeout.calls, std::vector<std::string>{"platformAuthenticatePlayer"});
    for (int frame = 0; frame < 140; ++frame) frameUpdate();
    EXPECT_TRUE(timeoutLog.types.empty());
    for (int frame = 0; frame < 20; ++frame) frameUpdate();
    EXPECT_EQ(timeoutLog.types, std::vector<int>{kAuthDone});
    EXPECT_TRUE(withTimeout.isIdle());
    EXPECT_TRUE(log.types.empty());  // no time-out, no report: still pending
    EXPECT_FALSE(network.isIdle());
}

TEST_F(GameNetworkFrame, ShowingTheLogInStartsAnAttempt) {
    network.setAuthenticating(false);
    network.showAuthentication();
    EXPECT_FALSE(network.isIdle());
    EXPECT_EQ(network.calls, std::vector<std::string>{"platformShowAuthentication"});
}

TEST_F(GameNetworkFrame, TickSendsHostInfoOrRosterOnEveryFifteenthFrameOutsideAMatch) {
    const struct {
        const char* name;
        bool localSession;
        bool startRequested;
        bool connected;
        bool matchStarted;
        int awaited;
        const char* sent;
    } rows[] = {
        {"host info awaited", false, false, true, false, 1, "broadcastHostInfo"},
        {"roster complete", false, false, true, false, 0, nullptr},
        {"match begun", false, false, true, true, 1, nullptr},
        {"not connected", false, false, false, false, 1, nullptr},
        {"nearby session", true, false, true, false, 1, "broadcastRoster"},
        {"nearby start requested", true, true, true, false, 1, "broadcastHostInfo"},
    };
    for (const auto& row : rows) {
        network.localSession = row.localSession;
        network.startRequested_ = row.startRequested;
        network.connected = row.connected;
        network.matchStarted_ = row.matchStarted;
        network.awaitedHostInfos_ = row.awaited;
        resetFrameClock();
        for (int i = 0; i < 30; ++i) countFrame();
        network.calls.clear();
        frameTick();
        EXPECT_EQ(network.calls, row.sent ? std::vector<std::string>{row.sent} : std::vector<std::string>{}) << row.name;
        countFrame();  // frame 31
        network.calls.clear();
        frameTick();
        EXPECT_TRUE(network.calls.empty()) << row.name;
    }
}

TEST_F(GameNetworkFrame, TickFlushesInAMatchAndWaitsForARunningHandshake) {
    network.inMatch = true;
    frameTick();
    EXPECT_TRUE(network.calls.empty());  // nothing to send
    network.pendingMessage = 12;
    frameTick();
    EXPECT_EQ(network.calls, std::vector<std::string>{"flushMessage"});
    network.calls.clear();
    network.handshakeRunning = true;
    frameTick();
    EXPECT_EQ(network.calls, std::vector<std::string>{"runMatchStart"});
}

TEST_F(GameNetworkFrame, TheLoadingPromptIsShownOnceAndClosedAfterItsTimeOut) {
    network.loadingPromptState_ = GameNetwork::kPromptToShow;
    frameUpdate();
    frameUpdate();
    EXPECT_EQ(layer.calls, std::vector<std::string>{"prompt loading 2"});
    EXPECT_EQ(network.loadingPromptState_, GameNetwork::kPromptShown);
    network.loadingTimeout_.start(0.5);
    for (int i = 0; i < 10; ++i) countFrame();  // 1/3 s
    frameUpdate();
    EXPECT_EQ(network.loadingPromptState_, GameNetwork::kPromptShown);
    for (int i = 0; i < 10; ++i) countFrame();
    frameUpdate();
    EXPECT_EQ(layer.calls, (std::vector<std::string>{"prompt loading 2", "close loading"}));
    EXPECT_EQ(network.loadingPromptState_, GameNetwork::kPromptClosed);
    frameUpdate();
    EXPECT_EQ(layer.calls.size(), 2u);
}

TEST_F(GameNetworkFrame, AMatchThatDoesNotStartEndsAfterItsFrames) {
    network.connected = true;
    network.startTimeoutFrames_ = 3;
    frameUpdate();
    frameUpdate();
    EXPECT_TRUE(network.calls.empty());
    frameUpdate();
    EXPECT_EQ(network.calls, std::vector<std::string>{"endMatch 46"});
    for (int i = 0; i < 5; ++i) frameUpdate();  // counted past 0: never again
    EXPECT_EQ(network.calls.size(), 1u);
    // A begun match or no connection stops the count.
    network.calls.clear();
    network.startTimeoutFrames_ = 1;
    network.matchStarted_ = true;
    frameUpdate();
    network.matchStarted_ = false;
    network.connected = false;
    frameUpdate();
    EXPECT_TRUE(network.calls.empty());
    EXPECT_EQ(network.startTimeoutFrames_, 1);
}

TEST_F(GameNetworkFrame, AnInvitationStillFillingIsAcceptedAgainRetryCountTimes) {
    network.connected = true;
    network.pendingInvite = true;
    network.autoStart_ = true;
    network.expectingPlayers = true;
    network.retryCount_ = 2;
    network.retryFrames = 2;
    network.startTimeoutFrames_ = 2;
    for (int i = 0; i < 8; ++i) frameUpdate();
    EXPECT_EQ(network.calls,
              (std::vector<std::string>{"acceptInviteQuietly", "acceptInviteQuietly", "endMatch 46", "clearInvite"}));
    // Without players still expected the match just ends.
    network.calls.clear();
    network.expectingPlayers = false;
    network.retryCount_ = 2;
    network.startTimeoutFrames_ = 1;
    frameUpdate();
    EXPECT_EQ(network.calls, std::vector<std::string>{"endMatch 46"});
}

}  // namespace
}  // namespace keld
