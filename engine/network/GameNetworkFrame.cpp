// The game network's frame work: the event drain and the notifications of
// update, the start time-out and the "loading" prompt, tick's handshake and
// sends, and the authentication flow.
#include <utility>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Reference.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/core/os/Log.h"
#include "engine/network/GameNetwork.h"

namespace keld {

namespace {

bool hasText(const DataEvent& event, std::string_view key) { return event.strings.find(key) != event.strings.end(); }

// The received bytes of a 290 belong to its queue entry.
void freeReceivedData(DataEvent& event) {
    if (event.type != IGameNetwork::GAME_NETWORK_DATA_RECEIVED) return;
    delete[] static_cast<uint8_t*>(event.getPointer("data"));
    event.setPointer("data", nullptr);
}

}  // namespace

void GameNetwork::update() {
    if (!drainEvents()) return;
    drainNotifications();
    if (loadingPromptState_ == kPromptShown && loadingTimeout_.expired()) loadingPromptState_ = kPromptToClose;
    runStartTimeout();
    runLoadingPrompt();
}

bool GameNetwork::drainEvents() {
    if (eventQueue_.empty()) return true;
    // A listener may delete the network (a reset of the seam): the drain
    // stops there.
    const Reference alive(this);
    // By index: listeners append to the queue, and what they append is
    // reached in the same pass.
    for (size_t i = 0; i < eventQueue_.size(); ++i) {
        std::unique_ptr<DataEvent> event = std::move(eventQueue_[i]);
        switch (event->type) {
            case GAME_NETWORK_PLAYER_LEFT:
            case GAME_NETWORK_PLAYER_LEFT_EARLY:
                removeDepartedPlayer(event->getString("playerId"));
                break;
            case GAME_NETWORK_PEERS_CHANGED:
                if (hasText(*event, "serverLost")) availablePeers_.erase(event->getString("serverLost"));
                break;
            case GAME_NETWORK_ROSTER_CHANGED:
                if (hasText(*event, "newPeer")) {
                    connectionRequests_.erase(event->getString("newPeer"));
                } else if (hasText(*event, "dcPeer")) {
                    const std::string peer = event->getString("dcPeer");
                    connectedPeers_.erase(peer);
                    connectionRequests_.erase(peer);
                    onLocalPeersChanged();
                }
                break;
            default:
                break;
        }
        dispatch(*event);
        freeReceivedData(*event);
        if (!alive) return false;
        switch (event->type) {
            case GAME_NETWORK_MATCH_BEGAN:
                if (isConnected()) matchStarted_ = true;
                break;
            case GAME_NETWORK_MATCH_ENDED:
            case GAME_NETWORK_SESSION_ENDED:
                clearRoster();
                invitedMatch_ = false;
                endingMatch_ = false;
                break;
            default:
                break;
        }
    }
    eventQueue_.clear();
    return true;
}

void GameNetwork::drainNotifications() {
    ScopedLock hold(notificationLock_);
    // By index: a log-in cancelled posts a log-out, handled in the same pass
    // (the Mutex is recursive).
    for (size_t i = 0; i < notifications_.size(); ++i) {
        std::unique_ptr<GameNetworkNotification> notification = std::move(notifications_[i]);
        handleNotification(*notification);
    }
    notifications_.clear();
}

void GameNetwork::handleNotification(GameNetworkNotification& notification) {
    switch (notification.type) {
        case GameNetworkNotification::AUTHENTICATED:
            freeAllocatedPlayers();
            authenticated_ = true;
            setUpLocalPlayer();
            debugLog("GameNetwork::THREADSAFE_AUTHENTICATED - Successfully authenticated local player '%s'",
                     localPlayer_.alias.c_str());
            queueEvent(GAME_NETWORK_AUTHENTICATED);
            setAuthenticating(false);
            break;
        case GameNetworkNotification::LOGGED_OUT:
            // A log-out repeated while nobody was ever signed in says nothing new.
            if (!authenticated_ && loggedOutSeen_) break;
            debugLog("GameNetwork::THREADSAFE_LOGGED_OUT - Player has been logged out");
            freeAllocatedPlayers();
            authenticated_ = false;
            loggedOutSeen_ = true;
            setUpLocalPlayer();
            queueEvent(GAME_NETWORK_LOGGED_OUT);
            setAuthenticating(false);
            break;
        case GameNetworkNotification::LOGIN_CANCELLED:
            debugLog("GameNetwork::THREADSAFE_LOGIN_CANCELLED - Log in cancelled");
            loginCancelled_ = true;
            onLoggedOutThreadSafe();
            queueEvent(GAME_NETWORK_LOGIN_CANCELLED);
            setAuthenticating(false);
            break;
        default:
            break;
    }
}

void GameNetwork::runStartTimeout() {
    if (!isConnected() || matchStarted_) return;
    if (--startTimeoutFrames_ != 0) return;
    if (hasPendingInvite() && autoStart_ && isExpectingPlayers()) {
        // The platform's match may still fill: accept the invitation again,
        // at most retryCount more times.
        if (retryCount_-- == 0) {
            endMatch(kReasonTimeout);
            clearInvite();
        } else {
            acceptInviteQuietly();
        }
        return;
    }
    endMatch(kReasonTimeout);
}

void GameNetwork::runLoadingPrompt() {
    if (loadingPromptState_ == kPromptToClose) {
        closeWindowNamed("loading");
        loadingPromptState_ = kPromptClosed;
    } else if (loadingPromptState_ == kPromptToShow) {
        showPrompt("loading", 2);
        loadingPromptState_ = kPromptShown;
    }
}

void GameNetwork::tick() {
    if (runMatchStart()) return;
    if (!isInMatch()) {
        if (frameCounter() % kHostInfoFrames != 0) return;
        if (isLocalSession() && !startRequested_) {
            broadcastRoster();
        } else if (isConnected() && !matchStarted_ && !isRosterComplete()) {
            broadcastHostInfo();
        }
        return;
    }
    if (messageLength() > 0) flushMessage();
}

void GameNetwork::onAuthenticatedThreadSafe() {
    postNotification(std::make_unique<GameNetworkNotification>(GameNetworkNotification::AUTHENTICATED));
}

void GameNetwork::onLoggedOutThreadSafe() {
    postNotification(std::make_unique<GameNetworkNotification>(GameNetworkNotification::LOGGED_OUT));
}

void GameNetwork::onLoginCancelledThreadSafe() {
    postNotification(std::make_unique<GameNetworkNotification>(GameNetworkNotification::LOGIN_CANCELLED));
}

void GameNetwork::authenticate(float timeoutSeconds) {
    setAuthenticating(true);
    platformAuthenticatePlayer();
    if (timeoutSeconds > 0.0f) startAuthenticationTimeout(timeoutSeconds);
}

void GameNetwork::showAuthentication() {
    setAuthenticating(true);
    platformShowAuthentication();
}

void GameNetwork::startAuthenticationTimeout(float seconds) {
    // Bound to the network by a reference: dropped when the network dies first.
    delayCall(SpecificFunctor(this, &GameNetwork::onAuthenticationTimeoutCall), nullptr, seconds);
}

void GameNetwork::onAuthenticationTimeoutCall() { onAuthenticationTimeout(); }

void GameNetwork::onAuthenticationTimeout() {
    if (!authenticating_) return;
    debugLog("GameNetwork authentication timed out");
    setAuthenticating(false);
}

void GameNetwork::setAuthenticating(bool value) {
    if (value == authenticating_) return;
    if (!value) queueEvent(GAME_NETWORK_AUTH_DONE);
    authenticating_ = value;
}

}  // namespace keld
