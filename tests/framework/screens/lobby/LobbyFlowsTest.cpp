// The lobby window's flows over a scripted network: automatic matchmaking
// with its timers, quality bands, failed starts and fallback group; custom
// games; invitations; leaving; quick match; the hand-over at match start.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "LobbyWindowSupport.h"
#include "engine/core/math/Random.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "engine/ui/windows/TopLayer.h"

namespace keld::testing {
namespace {

using Texts = std::vector<std::string>;
using Lobby = GameMultiplayerWindow;

TEST_F(LobbyWindowTest, PlayersConnectedStartsWithAnOddNumberOfOthers) {
    struct Case {
        int others;
        const char* status;
        bool starts;
    };
    for (const Case& c : {Case{1, "Starting match - Connection: Good", true},
                          Case{2, "Automatching on 'USA, East' server...", false},
                          Case{3, "Starting match - Connection: Good", true}}) {
        openAutomatching();
        network->calls.clear();
        std::vector<std::string> ids;
        for (int i = 0; i < c.others; ++i) ids.push_back("p" + std::to_string(i));
        network->enterRoom(ids);
        network->queue(IGameNetwork::GAME_NETWORK_START_DONE);
        deliver();
        EXPECT_EQ(status(), c.status) << c.others;
        EXPECT_EQ(network->callsOf("startMatch").size(), c.starts ? 1u : 0u) << c.others;
        // Not enough: the room waits for more (a refused wait renews the search).
        EXPECT_EQ(network->callsOf("prepareInvite").size(), c.starts ? 0u : 1u) << c.others;
        // With players in the room the renewal waits.
        EXPECT_TRUE(network->callsOf("requestMatch").empty()) << c.others;
        network->connected = network->inRoom = false;
        window->close(false);
    }
}

TEST_F(LobbyWindowTest, LinkQualityBands) {
    struct Case {
        int32_t quality;
        const char* word;
        uint32_t rgba;
        int32_t level;
    };
    for (const Case& c : {Case{90, "Good", 0x66FF66FFu, 0}, Case{89, "Fair", 0xFFFF66FFu, 1},
                          Case{75, "Fair", 0xFFFF66FFu, 1}, Case{74, "Poor", 0xFF6666FFu, 2}}) {
        openAutomatching();
        network->enterRoom({"p1"});
        network->linkQuality = c.quality;
        network->queue(IGameNetwork::GAME_NETWORK_START_DONE);
        deliver();
        EXPECT_EQ(status(), std::string("Starting match - Connection: ") + c.word) << c.quality;
        EXPECT_EQ(window->qualityLevel, c.level) << c.quality;
        const TextField* field = window->statusText.get();
        ASSERT_EQ(field->charColorSpans.size(), 1u) << c.quality;
        EXPECT_EQ(field->charColorSpans[0].color, c.rgba) << c.quality;
        EXPECT_EQ(field->charColorSpans[0].glyphCount, 4u) << c.quality;
        // A new state drops the word's colour.
        window->setState(Lobby::kStateAutomatching);
        EXPECT_TRUE(field->charColorSpans.empty());
        network->connected = network->inRoom = false;
        window->close(false);
    }
}

TEST_F(LobbyWindowTest, FailedStartsRelaxTheQualityStepByStep) {
    openAutomatching();
    struct Step {
        int failures;
        int32_t level, failedStarts;
        const char* quality;
    };
    for (const Step& s : {Step{3, 1, 1, "0.75"}, Step{2, 2, 2, "0.00"}, Step{4, 2, 6, "0.00"}}) {
        for (int i = 0; i < s.failures; ++i) {
            network->queueReason(Lobby::kReasonLinkTestFailed);
            deliver();
        }
        EXPECT_EQ(window->qualityLevel, s.level);
        EXPECT_EQ(window->failedStarts, s.failedStarts);
        EXPECT_EQ(network->callsOf("requestMatch").back(), std::string("requestMatch 2 4 0 ") + s.quality);
        EXPECT_EQ(window->getState(), Lobby::kStateAutomatching);
        EXPECT_TRUE(recorded("alert ").empty());
    }
    window->setState(Lobby::kStateLobby);
    window->startAutomatch();
    EXPECT_EQ(window->qualityLevel, 0);
    EXPECT_EQ(window->failedStarts, 0);
    EXPECT_EQ(network->callsOf("requestMatch").back(), "requestMatch 2 4 0 0.90");
}

TEST_F(LobbyWindowTest, ANearbyFailedStartRelaxesAlikeAndALinkFailureInTheLobbyDoesNothing) {
    openAutomatching();
    for (int i = 0; i < 3; ++i) network->queue(IGameNetwork::GAME_NETWORK_START_DONE_LOCAL);
    deliver();
    EXPECT_EQ(window->qualityLevel, 1);
    window->close(false);
    openWindow();
    network->calls.clear();
    const int32_t failed = window->failedStarts;
    network->queueReason(Lobby::kReasonLinkTestFailed);
    deliver();
    EXPECT_EQ(window->getState(), Lobby::kStateLobby);
    EXPECT_EQ(window->failedStarts, failed);
    EXPECT_TRUE(network->calls.empty());
    EXPECT_TRUE(recorded("alert ").empty());
}

TEST_F(LobbyWindowTest, TheFallbackGroupTakesOverWhenThePrimaryIsThin) {
    struct Case {
        int32_t activity;
        int32_t group;
    };
    for (const Case& c : {Case{5, 0}, Case{4, 7}, Case{-1, 0}}) {
        makeWindow();
        window->fallbackGroup = 7;
        if (c.activity == -1) network->activity.clear();
        else network->activity[0] = c.activity;
        network->calls.clear();
        openAutomatching();
        EXPECT_EQ(network->callsOf("queryActivity"), (Texts{"queryActivity 0", "queryActivity 7"}));
        EXPECT_EQ(network->callsOf("requestMatch"), Texts{"requestMatch 2 4 " + std::to_string(c.group) + " 0.90"});
        EXPECT_EQ(window->currentGroup, c.group);
        // The first renewal uses the fallback.
        advance(23.0f);
        EXPECT_EQ(network->callsOf("requestMatch").back(), "requestMatch 2 4 7 0.90") << c.activity;
        window->close(false);
        uiLayer->destroyWindow(window);
        deleteDeferredObjects();
        window = nullptr;
    }
}

TEST_F(LobbyWindowTest, AnAcceptedRequestArmsTheTimersAndIsRenewedEvery23Seconds) {
    openWindow();
    const SpecificFunctor<Lobby> timeout(window, &Lobby::onAutomatchTimeout);
    const SpecificFunctor<Lobby> retry(window, &Lobby::retryAutomatch);
    advance(5.0f);
    window->onStart();
    EXPECT_EQ(network->callsOf("requestMatch"), Texts{"requestMatch 2 4 0 0.90"});
    EXPECT_EQ(rows(), (Texts{"Me", "Searching for player...", "Searching for player...", "Searching for player..."}));
    EXPECT_FLOAT_EQ(globalDelayObject().delayTimeLeft(timeout), 20.0f);
    EXPECT_FLOAT_EQ(globalDelayObject().delayTimeLeft(retry), 23.0f);
    advance(19.5f);
    EXPECT_TRUE(network->callsOf("endMatch").empty());
    advance(0.5f);
    EXPECT_EQ(status(), "No players online...");
    EXPECT_EQ(network->callsOf("endMatch"), Texts{"endMatch 52"});
    advance(3.0f);
    EXPECT_EQ(network->callsOf("requestMatch").size(), 2u);
    EXPECT_EQ(status(), "Automatching on 'USA, East' server...");
    advance(23.0f);
    EXPECT_EQ(network->callsOf("requestMatch").size(), 3u);
    // Players there: the timers change nothing.
    network->enterRoom({"p1"});
    advance(23.0f);
    EXPECT_EQ(network->callsOf("requestMatch").size(), 3u);
    EXPECT_FALSE(timersArmed());
}

// Two players who press Start at the same moment each open a room of their
// own and wait alone until the no-players timer; their retries, each drawn on
// its device's stream, come apart (and with no jitter together), so the
// later request finds the room of the earlier one.
TEST_F(LobbyWindowTest, RetriesAfterStartsAtOnceComeApart) {
    struct Case {
        float jitter;
        int32_t firstSeed, secondSeed;
    };
    for (const Case c : {Case{2.0f, 1, 2}, Case{2.0f, 17, 18}, Case{2.0f, 400, 7}, Case{0.0f, 1, 2}}) {
        SCOPED_TRACE(std::to_string(c.firstSeed) + "," + std::to_string(c.secondSeed));
        std::vector<float> retries;
        for (const int32_t seed : {c.firstSeed, c.secondSeed}) {
            seedLocalRandom(seed);
            makeWindow()->retryJitterSeconds = c.jitter;
            openAutomatching();
            const SpecificFunctor<Lobby> retry(window, &Lobby::retryAutomatch);
            retries.push_back(globalDelayObject().delayTimeLeft(retry));
            window->close(false);
            uiLayer->destroyWindow(window);
            deleteDeferredObjects();
            window = nullptr;
        }
        for (const float at : retries) {
            EXPECT_GE(at, 23.0f);
            EXPECT_LT(at, 23.0f + c.jitter + 1e-4f);
        }
        if (c.jitter > 0.0f) {
            // More than a request's round trip apart.
            EXPECT_GT(std::fabs(retries[0] - retries[1]), 0.1f);
        } else {
            EXPECT_FLOAT_EQ(retries[0], retries[1]);
        }
    }
}

TEST_F(LobbyWindowTest, ARefusedRequestKeepsTheLobbyARefusedRenewalClosesIt) {
    network->acceptRequests = false;
    openWindow();
    window->onStart();
    EXPECT_EQ(window->getState(), Lobby::kStateLobby);
    EXPECT_TRUE(window->isOpen());
    EXPECT_FALSE(timersArmed());
    network->acceptRequests = true;
    window->onStart();
    network->acceptRequests = false;
    advance(23.0f);
    EXPECT_FALSE(window->isOpen());
    EXPECT_FALSE(timersArmed());
    EXPECT_EQ(listenedLobbyEvents(), 0);
}

TEST_F(LobbyWindowTest, MatchFoundShowsConnecting) {
    openWindow();
    window->automatchAttempts = 3;
    network->queue(IGameNetwork::GAME_NETWORK_START_HANDSHAKE);
    deliver();
    EXPECT_EQ(window->getState(), Lobby::kStateAutomatching);
    EXPECT_EQ(status(), "Connecting to match...");
    EXPECT_EQ(window->automatchAttempts, 0);
}

TEST_F(LobbyWindowTest, LeavingTheRoomByTheWindowsOwnCancelShowsNothing) {
    openWindow();
    window->customGameName = "den";
    window->setState(Lobby::kStateInRoom);
    network->enterRoom({"p1"});
    window->onCancel();
    EXPECT_EQ(network->callsOf("endMatch"), Texts{"endMatch 52"});
    EXPECT_TRUE(recorded("alert ").empty());
    EXPECT_EQ(window->getState(), Lobby::kStateLobby);
    EXPECT_FALSE(window->expectingLeave);
    EXPECT_TRUE(window->isOpen());
}

TEST_F(LobbyWindowTest, LeavingARoomByReason) {
    struct Case {
        int reason;
        const char* alert;
    };
    for (const Case& c : {Case{'5', "You were kicked from the game!"},
                          Case{'.', "The match timed out while waiting for other players."},
                          Case{'-', "The host has left the game!"}, Case{'9', "The other players have left the game!"},
                          Case{'1', nullptr}}) {
        recorder.calls.clear();
        openWindow();
        window->setState(Lobby::kStateInRoom);
        network->queueReason(c.reason);
        deliver();
        EXPECT_EQ(recorded("alert "), c.alert ? Texts{c.alert} : Texts{}) << char(c.reason);
        EXPECT_EQ(window->isOpen(), c.alert == nullptr) << char(c.reason);
        if (window->isOpen()) window->close(false);
    }
}

TEST_F(LobbyWindowTest, LeavingOutsideARoomByTheSituation) {
    struct Case {
        bool invited;
        int32_t startState;
        bool pendingInvite;
        bool startRequested;
        int reason;
        const char* alert;
        bool retries;
    };
    for (const Case& c : {
             Case{true, 4, false, false, '0', nullptr, false},
             Case{true, 4, false, false, '.', "The match timed out while waiting for invited players.", false},
             Case{true, 4, false, false, '-', "The invited players have left the game!", false},
             Case{false, 1, false, false, '-', "The hosting player disconnected!", false},
             Case{false, 1, false, false, '.', "The match couldn't be found!", false},
             Case{false, 1, true, false, '.', nullptr, true},
             Case{false, 4, false, true, '.', "One or more players have disconnected!", false},
             Case{false, 4, false, false, '.', nullptr, true},
         }) {
        recorder.calls.clear();
        openWindow();
        network->calls.clear();
        if (c.invited) window->invitedPlayerIds = {"f1"};
        network->startState = c.startState;
        network->pendingInvite = c.pendingInvite;
        network->startRequested = c.startRequested;
        network->queueReason(c.reason);
        deliver();
        const std::string what = std::string(1, char(c.reason)) + " " + std::to_string(c.startState);
        EXPECT_EQ(recorded("alert "), c.alert ? Texts{c.alert} : Texts{}) << what;
        EXPECT_EQ(window->isOpen(), c.alert == nullptr) << what;
        // A retry during a handshake abandons the invited match instead.
        const size_t retried = network->callsOf("requestMatch").size() + network->callsOf("endMatch 48").size();
        EXPECT_EQ(retried, c.retries ? 1u : 0u) << what;
        network->startState = IGameNetwork::kStartStateIdle;
        network->pendingInvite = network->startRequested = false;
        if (window->isOpen()) window->close(false);
    }
}

TEST_F(LobbyWindowTest, AnInvitationAcceptedWhileClosedOpensTheWindowFindingTheMatch) {
    makeWindow();
    network->queue(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED);
    deliver();
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(window->getState(), Lobby::kStateFindingInvitedMatch);
    EXPECT_EQ(status(), "Finding match...");
    EXPECT_EQ(window->playerCount, 2);
    EXPECT_EQ(window->defaultPlayers, 0);
    EXPECT_EQ(listenedLobbyEvents(), 14);
    // Open with invitations out: they are withdrawn.
    window->setState(Lobby::kStateLobby);
    window->invitedPlayerIds = {"f1"};
    network->calls.clear();
    network->queue(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED);
    deliver();
    EXPECT_TRUE(window->invitedPlayerIds.empty());
    EXPECT_EQ(network->callsOf("clearExpectedPlayers").size(), 1u);
    EXPECT_EQ(window->getState(), Lobby::kStateFindingInvitedMatch);
}

TEST_F(LobbyWindowTest, TheMatchStartHandsTheNetworkOver) {
    openAutomatching();
    network->enterRoom({"p1"});
    network->inMatch = true;
    network->calls.clear();
    network->queue(IGameNetwork::GAME_NETWORK_MATCH_BEGAN);
    deliver();
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(window->getState(), Lobby::kStateReset);
    EXPECT_EQ(listenedLobbyEvents(), 0);
    EXPECT_TRUE(network->listens(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED));
    EXPECT_TRUE(network->callsOf("endMatch").empty());
    EXPECT_FALSE(timersArmed());
    // The window's end lets go of the invitation listener too.
    uiLayer->destroyWindow(window);
    window = nullptr;
    deleteDeferredObjects();
    EXPECT_FALSE(network->listens(IGameNetwork::GAME_NETWORK_INVITE_ACCEPTED));
}

TEST_F(LobbyWindowTest, ClosingTheLobbyLeavesUnlessAMatchRuns) {
    for (bool running : {false, true}) {
        openWindow();
        network->inMatch = network->connected = running;
        network->calls.clear();
        window->close(false);
        EXPECT_EQ(network->callsOf("endMatch 52").empty(), running) << running;
        EXPECT_EQ(window->getState(), Lobby::kStateReset);
        EXPECT_EQ(listenedLobbyEvents(), 0);
    }
}

TEST_F(LobbyWindowTest, QuickMatch) {
    // Not signed in: closed at once, nothing asked.
    network->authenticated = false;
    makeWindow()->quickMatch = true;
    openWindow();
    EXPECT_FALSE(window->isOpen());
    EXPECT_TRUE(network->callsOf("requestMatch").empty());
    EXPECT_EQ(listenedLobbyEvents(), 0);
    // Signed in (a guest counts): automatching in the background.
    network->authenticated = true;
    recorder.calls.clear();
    openWindow();
    EXPECT_FALSE(window->isOpen());
    EXPECT_TRUE(window->isInBackground());
    EXPECT_EQ(window->getState(), Lobby::kStateAutomatching);
    EXPECT_EQ(network->callsOf("requestMatch"), Texts{"requestMatch 2 4 0 0.90"});
    EXPECT_EQ(listenedLobbyEvents(), 14);
    // Statuses now come as notifications too.
    window->setStatusText("Hi [Eve]");
    EXPECT_EQ(recorded("message ").back(), "Hi [Eve] -1 2.0");
    // A matchmaking error only shortens the timers.
    const SpecificFunctor<Lobby> timeout(window, &Lobby::onAutomatchTimeout);
    const SpecificFunctor<Lobby> retry(window, &Lobby::retryAutomatch);
    network->queue(IGameNetwork::GAME_NETWORK_ERROR);
    deliver();
    EXPECT_FLOAT_EQ(globalDelayObject().delayTimeLeft(timeout), 1.0f);
    EXPECT_FLOAT_EQ(globalDelayObject().delayTimeLeft(retry), 4.0f);
    EXPECT_TRUE(recorded("alert ").empty());
    // The match start ends the background lobby without leaving.
    network->enterRoom({"p1"});
    network->calls.clear();
    network->queue(IGameNetwork::GAME_NETWORK_MATCH_BEGAN);
    deliver();
    EXPECT_FALSE(window->isInBackground());
    EXPECT_EQ(window->getState(), Lobby::kStateReset);
    EXPECT_EQ(listenedLobbyEvents(), 0);
    EXPECT_TRUE(network->callsOf("endMatch").empty());
}

TEST_F(LobbyWindowTest, AMatchmakingErrorClosesWithTheNetworksTextOrItsOwn) {
    struct Case {
        const char* error;
        const char* alert;
    };
    for (const Case& c : {Case{nullptr, "There was an error while finding a match."},
                          Case{"Busy [[x]]", "Busy ((x))"}}) {
        recorder.calls.clear();
        openAutomatching();
        DataEvent& event = network->queue(IGameNetwork::GAME_NETWORK_ERROR);
        if (c.error) event.setString("error", c.error);
        deliver();
        EXPECT_EQ(recorded("alert "), Texts{c.alert});
        EXPECT_FALSE(window->isOpen());
    }
    recorder.calls.clear();
    openWindow();
    network->queue(IGameNetwork::GAME_NETWORK_CONNECT_FAILED);
    deliver();
    EXPECT_EQ(recorded("alert "),
              Texts{"There was an error connecting to the matchmaking server. Please try again later."});
    EXPECT_FALSE(window->isOpen());
}

TEST_F(LobbyWindowTest, ACustomGameIsNamedHostedAndStarted) {
    openWindow();
    window->onCustom();
    EXPECT_EQ(window->getState(), Lobby::kStateNamingGame);
    EXPECT_EQ(status(), "Start a custom game for friends:");
    auto* input = dynamic_cast<InputTextFieldWindow*>(window->nameInputWindow.get());
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->isOpen());
    DataEvent accepted(InputTextFieldWindow::TEXT_ACCEPTED);
    accepted.setString("text", "Night Owls");
    input->dispatch(accepted);
    input->close(false);
    EXPECT_EQ(window->customGameName, "night owls");
    EXPECT_EQ(window->getState(), Lobby::kStateNamingGame);
    EXPECT_EQ(rows(), (Texts{"Game: night owls", "Server: USA, East"}));
    EXPECT_EQ(actionOf(0)->rowKind, Lobby::kRowRename);
    // Next server in a name's rows rebuilds them.
    window->onRowAction(actionOf(1));
    EXPECT_EQ(rows(), (Texts{"Game: night owls", "Server: USA, West"}));

    network->roomHost = true;
    window->onStart();
    EXPECT_EQ(network->callsOf("findMatchWithCode"), Texts{"findMatchWithCode night owls 2 4 0"});
    EXPECT_EQ(window->getState(), Lobby::kStateInRoom);
    EXPECT_EQ(status(), "Connecting: night owls (USA, West)...");
    network->enterRoom({"p1"});
    network->queue(IGameNetwork::GAME_NETWORK_ROOM_JOINED);
    network->queue(IGameNetwork::GAME_NETWORK_NAME_CHANGED);
    deliver();
    EXPECT_EQ(status(), "Hosting: night owls (USA, West)");
    EXPECT_EQ(rows(), (Texts{"Me", "Player found..."}));
    window->onStart();
    EXPECT_EQ(network->callsOf("startMatch"), Texts{"startMatch 0"});
    EXPECT_FALSE(window->startButton->isEnabled());
    EXPECT_EQ(status(), "Starting match...");
}

TEST_F(LobbyWindowTest, ANameInputClosedEmptyReturnsToTheLobby) {
    openWindow();
    window->onCustom();
    Window* input = window->nameInputWindow.get();
    ASSERT_NE(input, nullptr);
    input->close(false);
    EXPECT_EQ(window->getState(), Lobby::kStateLobby);
    EXPECT_EQ(window->nameInputWindow.get(), nullptr);
}

TEST_F(LobbyWindowTest, FriendsAreChosenInvitedAndAnswer) {
    openWindow();
    window->onRowAction(actionOf(1));
    EXPECT_EQ(window->getState(), Lobby::kStateChoosingFriend);
    EXPECT_EQ(status(), "Loading friends...");
    EXPECT_EQ(network->callsOf("loadFriends").size(), 1u);
    network->queue(IGameNetwork::GAME_NETWORK_FRIENDS_FAILED);
    deliver();
    EXPECT_EQ(status(), "Failed to load friends, trying again...");
    EXPECT_EQ(network->callsOf("loadFriends").size(), 2u);
    network->queue(IGameNetwork::GAME_NETWORK_FRIENDS_LOADED);
    deliver();
    EXPECT_EQ(status(), "There aren't any friends to invite...");
    network->friendList = {{"f1", "Bob"}, {"f2", "Cy [x]"}};
    network->queue(IGameNetwork::GAME_NETWORK_FRIENDS_LOADED);
    deliver();
    EXPECT_EQ(status(), "Choose a friend to invite:");
    EXPECT_EQ(rows(), (Texts{"Bob", "Cy (x)"}));
    window->onRowAction(actionOf(1));
    EXPECT_EQ(window->getState(), Lobby::kStateLobby);
    EXPECT_EQ(rows(), (Texts{"Me (Server: USA, East)", "Inviting: Cy (x)", "Player 3", "Player 4"}));
    window->invitedPlayerIds.insert("f1");
    window->onStart();
    EXPECT_EQ(network->callsOf("requestMatchWithFriends"), Texts{"requestMatchWithFriends f1 f2 2 4 0"});
    EXPECT_EQ(window->getState(), Lobby::kStateWaitingForInvited);
    EXPECT_EQ(rows(), (Texts{"Me", "Waiting for Bob...", "Waiting for Cy (x)...", "Player 4"}));
    network->queue(IGameNetwork::GAME_NETWORK_INVITED_START);
    deliver();
    EXPECT_EQ(status(), "Waiting for other invited players...");

    // Answers: one for an id not invited changes nothing; the last one returns to the lobby.
    network->addKnownPlayer("f1", "Bob");
    struct Answer {
        const char* id;
        int32_t response;
        const char* alert;
        int16_t state;
    };
    for (const Answer& a : {Answer{"zz", 0, nullptr, Lobby::kStateWaitingForInvited},
                            Answer{"f2", 3, "An invited player was unable to connect!", Lobby::kStateWaitingForInvited},
                            Answer{"f1", 0, "Bob declined to join your game!", Lobby::kStateLobby}}) {
        recorder.calls.clear();
        DataEvent& event = network->queue(IGameNetwork::GAME_NETWORK_INVITEE_RESPONDED);
        event.setString("playerId", a.id);
        event.setInt("response", a.response);
        deliver();
        EXPECT_EQ(recorded("alert "), a.alert ? Texts{a.alert} : Texts{}) << a.id;
        EXPECT_EQ(window->getState(), a.state) << a.id;
    }
    EXPECT_TRUE(window->invitedPlayerIds.empty());
}

TEST_F(LobbyWindowTest, APeerLeavingDuringTheHandshakeLeavesOtherwiseTheRosterFollows) {
    openAutomatching();
    network->addKnownPlayer("p1", "Ann");
    network->enterRoom({"p1"});
    network->queue(IGameNetwork::GAME_NETWORK_PLAYER_LEFT_EARLY);
    deliver();
    EXPECT_EQ(rows()[1], "Ann");
    network->startState = 0;
    network->calls.clear();
    network->queue(IGameNetwork::GAME_NETWORK_PLAYER_LEFT_EARLY);
    deliver();
    EXPECT_EQ(network->calls.front(), "endMatch 45");
    EXPECT_FALSE(network->callsOf("clearInvite").empty());
}

}  // namespace
}  // namespace keld::testing

namespace keld::testing {
namespace {

TEST_F(LobbyWindowTest, AHiddenLobbyThatFailsEndsLeftAndReset) {
    makeWindow()->hideWhileWaiting = true;
    openAutomatching();
    EXPECT_FALSE(window->isOpen());
    EXPECT_TRUE(window->isInBackground());
    network->calls.clear();
    network->queue(IGameNetwork::GAME_NETWORK_ERROR);
    deliver();
    EXPECT_EQ(recorded("alert "), Texts{"There was an error while finding a match."});
    EXPECT_FALSE(window->isInBackground());
    EXPECT_EQ(window->getState(), GameMultiplayerWindow::kStateReset);
    EXPECT_EQ(listenedLobbyEvents(), 0);
    EXPECT_FALSE(timersArmed());
    EXPECT_EQ(network->callsOf("endMatch").front(), "endMatch 52");
    // Opened again: a fresh lobby.
    openWindow();
    EXPECT_EQ(window->getState(), GameMultiplayerWindow::kStateLobby);
}

}  // namespace
}  // namespace keld::testing
