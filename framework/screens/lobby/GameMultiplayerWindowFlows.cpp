// The lobby window's flows: opening and closing, automatic matchmaking,
// custom games, invitations and the network's events.
#include <cctype>
#include <map>

#include "engine/app/GameNetwork.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/Labels.h"
#include "engine/ui/windows/InputTextFieldWindow.h"
#include "framework/screens/lobby/GameMultiplayerWindow.h"

namespace keld {

namespace {

std::string lowerCased(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// --- Listening --------------------------------------------------------------------------------------------

void GameMultiplayerWindow::listenToNetwork() {
    stopListening();
    IGameNetwork* network = IGameNetwork::instance();
    const SpecificFunctor<GameMultiplayerWindow, Event*> handler(this, &GameMultiplayerWindow::onNetworkEvent);
    for (int id : kLobbyEvents) network->addEventListener(id, handler);
    network_.reset(network);
    listening_ = true;
}

void GameMultiplayerWindow::stopListening() {
    if (EventDispatcher* network = network_.get()) {
        const SpecificFunctor<GameMultiplayerWindow, Event*> handler(this, &GameMultiplayerWindow::onNetworkEvent);
        for (int id : kLobbyEvents) network->removeEventListener(id, handler);
    }
    network_.reset();
    listening_ = false;
}

void GameMultiplayerWindow::onNetworkEvent(Event* event) {
    if (!event) return;
    const auto* data = dynamic_cast<const DataEvent*>(event);
    const int16_t state = getTag();
    switch (event->type) {
        case IGameNetwork::GAME_NETWORK_MATCH_BEGAN: onMatchStarted(); break;
        case IGameNetwork::GAME_NETWORK_START_HANDSHAKE: onMatchFound(); break;
        case IGameNetwork::GAME_NETWORK_START_DONE: onPlayersConnected(); break;
        case IGameNetwork::GAME_NETWORK_START_DONE_LOCAL: onMatchStartFailed(); break;
        case IGameNetwork::GAME_NETWORK_SESSION_ENDED: {
            const int reason = data ? data->getInt("reason") : 0;
            // The relay network reports a failed link test as a left session.
            if (reason == kReasonLinkTestFailed && mode == 1 &&
                (state == kStateAutomatching || state == kStateInRoom)) {
                onMatchStartFailed();
            } else {
                onLeftGame(reason);
            }
            break;
        }
        case IGameNetwork::GAME_NETWORK_PLAYER_LEFT_EARLY: onPeerLeft(); break;
        case IGameNetwork::GAME_NETWORK_FRIENDS_LOADED: onFriendsLoaded(); break;
        case IGameNetwork::GAME_NETWORK_FRIENDS_FAILED: onFriendsFailed(); break;
        case IGameNetwork::GAME_NETWORK_INVITEE_RESPONDED:
            onInviteResponse(data ? data->getInt("response") : 0, data ? data->getString("playerId") : std::string());
            break;
        case IGameNetwork::GAME_NETWORK_INVITED_START: onWaitingForInvited(); break;
        case IGameNetwork::GAME_NETWORK_ERROR: onMatchmakingError(data ? data->getString("error") : std::string()); break;
        case IGameNetwork::GAME_NETWORK_NAME_CHANGED: onRosterChanged(); break;
        case IGameNetwork::GAME_NETWORK_CONNECT_FAILED: onMatchmakingServerError(); break;
        case IGameNetwork::GAME_NETWORK_ROOM_JOINED: showRoomStatus(); break;
        default: break;
    }
}

// --- Network helpers --------------------------------------------------------------------------------------

void GameMultiplayerWindow::leaveGame(int reason) { IGameNetwork::instance()->endMatch(reason); }

bool GameMultiplayerWindow::abandonInvitedMatch() {
    IGameNetwork* network = IGameNetwork::instance();
    if (!network->hasPendingInvite()) return false;
    network->endMatch(kReasonInviteAccepted);
    network->clearInvite();
    network->clearExpectedPlayers();
    return true;
}

bool GameMultiplayerWindow::isStartHandshakeRunning() const {
    const int32_t step = IGameNetwork::instance()->getStartState();
    return step >= 0 && step <= 2;
}

void GameMultiplayerWindow::alertAndClose(const std::string& text) {
    showAlert(text);
    close(true);
}

void GameMultiplayerWindow::cancelAutomatchTimers() { scheduleAutomatchTimeout(0.0f); }

// --- Opening and closing ----------------------------------------------------------------------------------

void GameMultiplayerWindow::show() {
    // A quick match opens hidden work: the focus stays where it is.
    if (quickMatch) focusEnabled = 0;
    Window::show();
}

void GameMultiplayerWindow::onOpened() {
    Window::onOpened();
    IGameNetwork* network = IGameNetwork::instance();
    // 1.-3.
    endBackgroundLobby();
    if (!network->supportsMoreThanTwoPlayers()) minPlayers = maxPlayers = 2;
    mode = 0;
    matchStarted = false;
    expectingLeave = false;
    playerCount = defaultPlayers != 0 ? defaultPlayers : maxPlayers;
    // 4. Every matchmaking request carries its maximum: nothing to store first.
    // 5.-6. A refused log-in has closed the window already.
    setTag(kStateLobby);
    if (!isOpen()) return;
    if (TextField* status = statusText.get()) status->finishTypewriter();
    // 7.
    listenToNetwork();
    // 8.
    if (!quickMatch) return;
    if (!network->isAuthenticated(true)) {
        close(false);
        return;
    }
    setTag(kStateLobby);
    if (isOpen()) startAutomatch();
    if (isOpen()) hideToBackground();
}

void GameMultiplayerWindow::onClosed() {
    Window::onClosed();
    if (matchStarted) {
        inBackground = false;
        setTag(kStateReset);
    } else if (!inBackground) {
        if (!IGameNetwork::instance()->isInMatch()) leaveGame(kLeaveCancelled);
        setTag(kStateReset);
    }
    if (Window* input = nameInputWindow.get()) {
        input->removeEventListenersOf(this);
        input->close(false);
    }
    nameInputWindow.reset();
}

void GameMultiplayerWindow::close(bool animated) {
    if (!isOpen() && inBackground) {
        // A lobby hidden in the background ends here: left and reset.
        inBackground = false;
        onClosed();
        return;
    }
    Window::close(animated);
}

void GameMultiplayerWindow::hideToBackground() {
    inBackground = true;
    close(true);
}

void GameMultiplayerWindow::endBackgroundLobby() {
    if (inBackground) setTag(kStateReset);
    inBackground = false;
}

void GameMultiplayerWindow::onMatchStarted() {
    matchStarted = true;
    close(true);
}

// --- Automatic matchmaking --------------------------------------------------------------------------------

void GameMultiplayerWindow::startAutomatch() {
    IGameNetwork* network = IGameNetwork::instance();
    qualityLevel = 0;
    failedStarts = 0;
    int32_t group = playerGroup;
    if (fallbackGroup != -1) {
        // Nothing known (-1) counts as plenty.
        const int32_t activity = network->groupActivity(playerGroup);
        if (activity != -1 && activity < kThinGroupActivity) group = fallbackGroup;
    }
    network->setRegion(serverCode);
    const bool accepted = network->requestMatch(minPlayers, playerCount, group, currentQualityThreshold());
    currentGroup = group;
    if (!accepted) return;
    setTag(kStateAutomatching);
    refreshRoster();
    scheduleAutomatchTimeout(noPlayersSeconds);
}

void GameMultiplayerWindow::scheduleAutomatchTimeout(float seconds) {
    const SpecificFunctor<GameMultiplayerWindow> timeout(this, &GameMultiplayerWindow::onAutomatchTimeout);
    const SpecificFunctor<GameMultiplayerWindow> retry(this, &GameMultiplayerWindow::retryAutomatch);
    globalDelayObject().cancelDelayedCall(timeout);
    globalDelayObject().cancelDelayedCall(retry);
    if (seconds <= 0.0f) return;
    globalDelayObject().delayCall(timeout, nullptr, seconds);
    const float jitter = retryJitterSeconds > 0.0f ? localRandomFloat(0.0f, retryJitterSeconds) : 0.0f;
    globalDelayObject().delayCall(retry, nullptr, seconds + kRetryExtraSeconds + jitter);
}

void GameMultiplayerWindow::onAutomatchTimeout() {
    IGameNetwork* network = IGameNetwork::instance();
    if (network->isInRoom() && network->otherPlayerCount() >= 1) return;
    expectingLeave = network->isInRoom();
    leaveGame(kLeaveCancelled);
    setStatusText(noPlayersText(currentGroup));
}

void GameMultiplayerWindow::retryAutomatch() {
    IGameNetwork* network = IGameNetwork::instance();
    if (network->isConnected() && network->otherPlayerCount() >= 1) return;
    bool accepted = false;
    if (!isStartHandshakeRunning()) {
        setStatusText("Automatching...");
        if (fallbackGroup != -1) ++automatchAttempts;
        const int32_t group =
            fallbackGroup != -1 && automatchAttempts >= attemptsBeforeFallback ? fallbackGroup : playerGroup;
        network->setRegion(serverCode);
        accepted = network->requestMatch(minPlayers, playerCount, group, currentQualityThreshold());
        currentGroup = group;
    } else {
        accepted = abandonInvitedMatch();
    }
    if (!accepted) {
        close(true);
        return;
    }
    refreshRoster();
    scheduleAutomatchTimeout(noPlayersSeconds);
}

void GameMultiplayerWindow::onMatchFound() {
    const int16_t state = getTag();
    if (state != kStateAutomatching && state != kStateInRoom) {
        setTag(kStateAutomatching);
        refreshRoster();
    }
    setStatusText("Connecting to match...");
    automatchAttempts = 0;
}

void GameMultiplayerWindow::onPlayersConnected() {
    const int16_t state = getTag();
    if (state != kStateAutomatching && state != kStateInRoom) return;
    IGameNetwork* network = IGameNetwork::instance();
    // 1.-2.
    refreshRoster();
    const float quality = float(network->getLinkQuality()) / 100.0f;
    qualityLevel = 0;
    while (qualityLevel < 2 && quality < currentQualityThreshold()) ++qualityLevel;
    // 3.
    const int32_t others = network->otherPlayerCount();
    const bool enough = waitForFullCount ? others >= playerCount - 1
                                         : others >= minPlayers - 1 && (!playersInPairs || others % 2 == 1);
    if (enough) {
        // 4.
        static const char* const kWords[3] = {"Good", "Fair", "Poor"};
        static const int32_t kColours[3] = {0x66FF66, 0xFFFF66, 0xFF6666};
        const std::string word = kWords[qualityLevel];
        const std::string text = "Starting match - Connection: " + word;
        setStatusText(text);
        if (TextField* status = statusText.get()) {
            status->enableCharColors();
            status->setCharacterColor(int32_t(text.size() - word.size()), int32_t(word.size()), kColours[qualityLevel],
                                      1.0f);
        }
        network->startMatch(false);
    } else if (others == 0) {
        // 5.
        if (isStartHandshakeRunning()) {
            leaveGame(kLeaveCancelled);
            network->clearInvite();
        } else {
            onMatchStartFailed();
        }
    } else if (state == kStateInRoom) {
        // 6.
        leaveGame(kLeaveCancelled);
    } else {
        // 7.
        setStatusText("Automatching...");
        if (!network->prepareInvite()) retryAutomatch();
    }
}

void GameMultiplayerWindow::onMatchStartFailed() {
    ++failedStarts;
    if (failedStarts >= failedStartLimit && qualityLevel < 2) {
        ++qualityLevel;
        failedStarts = qualityLevel;
    }
    setStatusText("Automatching...");
    leaveGame(kLeaveCancelled);
    retryAutomatch();
}

void GameMultiplayerWindow::onMatchmakingError(const std::string& error) {
    if (quickMatch && inBackground) {
        scheduleAutomatchTimeout(1.0f);
        return;
    }
    alertAndClose(error.empty() ? std::string("There was an error while finding a match.")
                                : escapeLabelArgument(error));
}

void GameMultiplayerWindow::onMatchmakingServerError() {
    expectingLeave = false;
    alertAndClose("There was an error connecting to the matchmaking server. Please try again later.");
}

// --- Custom games -----------------------------------------------------------------------------------------

void GameMultiplayerWindow::showGameNameInput() {
    if (Window* old = nameInputWindow.get()) old->removeEventListenersOf(this);
    InputTextFieldWindow* input = openTextInputWindow(
        "Input the name of the game...",
        SpecificFunctor<GameMultiplayerWindow, Event*>(this, &GameMultiplayerWindow::onGameNameEntered), "", 0);
    nameInputWindow.reset(input);
    if (!input) return;
    input->addEventListener(Window::CLOSED, SpecificFunctor<GameMultiplayerWindow, Event*>(
                                                this, &GameMultiplayerWindow::onNameInputHidden));
}

void GameMultiplayerWindow::onGameNameEntered(Event* event) {
    if (event && event->type == InputTextFieldWindow::TEXT_ACCEPTED) {
        const auto* data = dynamic_cast<const DataEvent*>(event);
        const std::string text = data ? data->getString("text") : std::string();
        if (!text.empty()) customGameName = lowerCased(text);
        if (Window* input = nameInputWindow.get()) input->removeEventListenersOf(this);
        nameInputWindow.reset();
    }
    if (customGameName.empty()) {
        onNameInputClosed();
        return;
    }
    const float scroll = rowScroll();
    clearRows();
    if (LobbyRowButton* row = addRow("Game: " + escapeLabelArgument(customGameName), std::string(), 0)) {
        decorateRow(row, kRowRename);
    }
    if (!serverCode.empty()) {
        if (LobbyRowButton* row = addRow("Server: " + serverName(), std::string(), 1)) decorateRow(row, kRowNextServer);
    }
    layoutRows(scroll);
}

void GameMultiplayerWindow::onNameInputClosed() {
    if (Window* input = nameInputWindow.get()) input->removeEventListenersOf(this);
    nameInputWindow.reset();
    if (customGameName.empty()) setTag(kStateLobby);
}

void GameMultiplayerWindow::hostOrJoinCustomGame() {
    IGameNetwork* network = IGameNetwork::instance();
    qualityLevel = 0;
    failedStarts = 0;
    network->setRegion(serverCode);
    if (!network->findMatchWithCode(customGameName, minPlayers, playerCount, uint32_t(getPlayerGroup()))) return;
    setTag(kStateInRoom);
    refreshRoster();
    setStatusText("Connecting: " + escapeLabelArgument(customGameName) + " (" + serverName() + ")...");
}

void GameMultiplayerWindow::onRosterChanged() {
    const int16_t state = getTag();
    if (state == kStateAutomatching || state == kStateInRoom) refreshRoster();
}

void GameMultiplayerWindow::removePlayer(const std::string& id) {
    IGameNetwork::instance()->removePlayerFromMatch(id);
}

// --- Invitations ------------------------------------------------------------------------------------------

void GameMultiplayerWindow::openFriendChooser() { setTag(kStateChoosingFriend); }

void GameMultiplayerWindow::refreshFriends() {
    const float scroll = rowScroll();
    clearRows();
    int32_t position = 0;
    for (const auto& [id, alias] : IGameNetwork::instance()->friends()) {
        LobbyRowButton* row = addRow(escapeLabelArgument(alias), id, position++);
        if (row && !decorateRow(row, kRowInviteFriend)) {
            row->rowKind = kRowInviteFriend;
            row->addEventListener(Button::CLICKED, SpecificFunctor<GameMultiplayerWindow, Event*>(
                                                       this, &GameMultiplayerWindow::onRowClicked));
        }
    }
    onRosterRefreshed();
    layoutRows(scroll);
}

void GameMultiplayerWindow::onFriendsLoaded() {
    if (getTag() != kStateChoosingFriend) return;
    refreshFriends();
    setStatusText(IGameNetwork::instance()->friends().empty() ? "There aren't any friends to invite..."
                                                               : "Choose a friend to invite:");
}

void GameMultiplayerWindow::onFriendsFailed() {
    if (getTag() != kStateChoosingFriend) return;
    setStatusText("Failed to load friends, trying again...");
    IGameNetwork::instance()->loadFriends();
}

void GameMultiplayerWindow::inviteFriend(LobbyRowButton* row) {
    if (!row || row->rowId.empty()) return;
    invitedPlayerIds.insert(row->rowId);
    setTag(kStateLobby);
}

void GameMultiplayerWindow::removeInvitedAt(int32_t position) {
    if (getTag() != kStateLobby) return;
    if (position >= 1 && position <= int32_t(invitedPlayerIds.size())) {
        invitedPlayerIds.erase(std::next(invitedPlayerIds.begin(), position - 1));
    }
    refreshRoster();
}

void GameMultiplayerWindow::sendInvitations() {
    IGameNetwork* network = IGameNetwork::instance();
    std::map<std::string, std::string> invited;
    for (const std::string& id : invitedPlayerIds) {
        auto known = network->friends().find(id);
        invited[id] = known != network->friends().end() ? known->second : id;
    }
    if (!network->requestMatchWithFriends(invited, minPlayers, playerCount, playerGroup, currentQualityThreshold())) {
        return;
    }
    setTag(kStateWaitingForInvited);
}

void GameMultiplayerWindow::onInviteResponse(int32_t response, const std::string& playerId) {
    auto invited = invitedPlayerIds.find(playerId);
    if (invited == invitedPlayerIds.end()) return;
    IGameNetwork* network = IGameNetwork::instance();
    const GameNetworkPlayer* player = network->findPlayerById(playerId, true);
    const std::string name = player ? escapeLabelArgument(player->displayName) : std::string("An invited player");
    invitedPlayerIds.erase(invited);
    static const char* const kAnswers[5] = {" declined to join your game!", " failed to join your game!",
                                            "'s game is incompatible!", " was unable to connect!",
                                            " didn't respond."};
    if (response >= 0 && response <= 4) showAlert(name + kAnswers[response]);
    refreshRoster();
    if (invitedPlayerIds.empty()) onCancel();
}

void GameMultiplayerWindow::onWaitingForInvited() { setStatusText("Waiting for other invited players..."); }

void GameMultiplayerWindow::onInvitationAccepted() {
    if (!isOpen()) {
        // Opened for the accepted match: the fewest players it needs.
        const int32_t saved = defaultPlayers;
        defaultPlayers = minPlayers;
        open(true, -1);
        defaultPlayers = saved;
        if (!isOpen()) return;
    } else {
        cancelAutomatchTimers();
        IGameNetwork::instance()->clearExpectedPlayers();
        invitedPlayerIds.clear();
    }
    setTag(kStateFindingInvitedMatch);
    refreshRoster();
}

// --- Leaving ------------------------------------------------------------------------------------------------

void GameMultiplayerWindow::onLeftGame(int reason) {
    if (expectingLeave) {
        expectingLeave = false;
        return;
    }
    if (!isOpen() || mode != 1 || reason == kLeaveQuiet) return;
    IGameNetwork* network = IGameNetwork::instance();
    if (!invitedPlayerIds.empty()) {
        if (reason == kLeaveInviteWithdrawn) return;
        alertAndClose(reason == kLeaveTimedOut ? "The match timed out while waiting for invited players."
                                               : "The invited players have left the game!");
        return;
    }
    if (getTag() == kStateInRoom) {
        switch (reason) {
            case kLeaveKicked: alertAndClose("You were kicked from the game!"); break;
            case kLeaveTimedOut: alertAndClose("The match timed out while waiting for other players."); break;
            case kLeaveHostLeft: alertAndClose("The host has left the game!"); break;
            default: alertAndClose("The other players have left the game!"); break;
        }
        return;
    }
    if (isStartHandshakeRunning() && !network->hasPendingInvite()) {
        alertAndClose(reason == kLeaveHostLeft ? "The hosting player disconnected!" : "The match couldn't be found!");
        return;
    }
    if (network->isStartRequested() && network->isRosterComplete()) {
        alertAndClose("One or more players have disconnected!");
    } else {
        retryAutomatch();
    }
}

void GameMultiplayerWindow::onPeerLeft() {
    if (isStartHandshakeRunning()) {
        leaveGame(kLeaveHostLeft);
        IGameNetwork::instance()->clearInvite();
    } else {
        refreshRoster();
    }
}

}  // namespace keld
