// The platform network's matchmaking, its match and nearby-session link,
// and the messages over either.
#include <algorithm>

#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Log.h"
#include "engine/core/string/Compression.h"
#include "engine/network/IOSPluginGameNetwork.h"

namespace keld {

namespace {

// Countdowns, in seconds, of a match that may still fill.
constexpr float kAddedPlayersSeconds = 10.0f;
constexpr float kMatchmakerSeconds = 15.0f;
constexpr float kInviteeSeconds = 60.0f;

int32_t framesFor(float seconds) { return static_cast<int32_t>(seconds * frameRate()); }

// The network's peer report states from the service's.
int peerReportState(GameServicePeerState state) {
    switch (state) {
        case GameServicePeerState::Available:
            return 1;
        case GameServicePeerState::Unavailable:
            return 2;
        case GameServicePeerState::Connected:
            return 3;
        case GameServicePeerState::Disconnected:
            return 4;
        default:
            return 0;
    }
}

int matchReportState(GameServicePlayerState state) {
    switch (state) {
        case GameServicePlayerState::Unknown:
            return 6;
        case GameServicePlayerState::Connected:
            return 3;
        case GameServicePlayerState::Disconnected:
            return 4;
        default:
            return 0;
    }
}

int inviteeReportResponse(GameServiceInviteeResponse response) {
    switch (response) {
        case GameServiceInviteeResponse::Failed:
            return 1;
        case GameServiceInviteeResponse::Incompatible:
            return 2;
        case GameServiceInviteeResponse::UnableToConnect:
            return 3;
        case GameServiceInviteeResponse::NoAnswer:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

// ---- Matchmaking ----

void IOSPluginGameNetwork::autoMatch(int minPlayers, int maxPlayers, int group) {
    if (!available() || !authenticated_) return;
    IGameService& current = *service();
    resetMatchmaking();
    GameServiceMatchRequest request;
    request.minPlayers = minPlayers;
    request.maxPlayers = maxPlayers;
    request.playerGroup = group;
    if (!expectedPlayers_.empty()) {
        for (const auto& [id, alias] : expectedPlayers_) request.invitees.push_back(id);
        request.inviteMessage = inviteMessage_;
        request.playerAttributes = 1;
        request.wantsInviteeResponses = true;
    }
    if (match_ != 0) {
        if (friendsRequest_) {
            startTimeoutFrames_ = 0;
            matchmakerPending_ = true;
            current.addPlayersToMatch(request);
            return;
        }
        endMatch(kReasonReplaced);
    }
    if (autoStart_) {
        matchmakerPending_ = true;
        if (invitePending_) {
            joiningInvite_ = true;
            current.findMatchForInvite();
        } else {
            joiningInvite_ = false;
            setPlayerGroup(group);
            current.findMatch(request);
        }
        return;
    }
    dismissOwnView();
    bool made = false;
    if (invitePending_) {
        joiningInvite_ = true;
        made = current.presentMatchmaker(true, request);
    } else {
        joiningInvite_ = false;
        setPlayerGroup(group);
        request.invitees = invitees_;
        request.playerAttributes = 0;
        made = current.presentMatchmaker(false, request);
    }
    if (!made) return;
    platformViewShowing_ = true;
    matchmakerShown_ = true;
}

void IOSPluginGameNetwork::finishMatchmaking() {
    IGameService* current = service();
    if (!current) return;
    if (match_ != 0 && serviceVersionHolds()) current->finishMatchmaking();
    current->cancelMatchmaking();
}

void IOSPluginGameNetwork::onInviteeResponse(const std::string& playerId, GameServiceInviteeResponse response) {
    if (response != GameServiceInviteeResponse::Accepted) {
        DataEvent* event = queueEvent(GAME_NETWORK_INVITEE_RESPONDED);
        event->setString("playerId", playerId);
        event->setInt("response", inviteeReportResponse(response));
    }
    startTimeoutFrames_ = framesFor(kInviteeSeconds * static_cast<float>(expectedPlayers_.size()));
}

void IOSPluginGameNetwork::onMatchReady(float countdownSeconds) {
    if (isInMatch() || isExpectingPlayers()) {
        startTimeoutFrames_ = framesFor(countdownSeconds);
    } else {
        onMatchFound();
    }
}

void IOSPluginGameNetwork::onAddPlayersFinished(const GameServiceError& error) {
    if (error.code == GameServiceError::kCancelled) return;
    if (error) {
        endMatch(kReasonPlatformFailed);
        return;
    }
    onMatchReady(kAddedPlayersSeconds);
}

void IOSPluginGameNetwork::onMatchmakingFinished(bool forInvite, GameServiceHandle match,
                                                 const GameServiceError& error) {
    joiningInvite_ = false;
    if (error) {
        if (!forInvite && error.code == GameServiceError::kCancelled) return;
        endMatch(kReasonPlatformFailed);
        reportError(error.text);
        return;
    }
    match_ = match;
    onMatchReady(kAddedPlayersSeconds);
}

void IOSPluginGameNetwork::onMatchmakerViewCancelled() {
    dismissPlatformView();
    platformViewShowing_ = false;
    onMatchmakerCancelled();
}

void IOSPluginGameNetwork::onMatchmakerViewFailed(const GameServiceError& error) {
    dismissPlatformView();
    platformViewShowing_ = false;
    onMatchmakerFailed();
    reportError(error.text);
}

void IOSPluginGameNetwork::onMatchmakerViewFoundMatch(GameServiceHandle match) {
    dismissPlatformView();
    platformViewShowing_ = false;
    match_ = match;
    matchmakerShown_ = false;
    onMatchReady(kMatchmakerSeconds);
}

bool IOSPluginGameNetwork::isExpectingPlayers() {
    IGameService* current = service();
    return current && match_ != 0 && current->matchExpectedPlayerCount(match_) > 0;
}

int32_t IOSPluginGameNetwork::matchPlayerCount() {
    IGameService* current = service();
    if (!current || match_ == 0) return 0;
    return static_cast<int32_t>(current->matchPlayerIds(match_).size());
}

std::string IOSPluginGameNetwork::getOtherPlayerName(int index) {
    IGameService* current = service();
    if (!current || match_ == 0 || index < 0) return {};
    const std::vector<std::string> ids = current->matchPlayerIds(match_);
    return static_cast<size_t>(index) < ids.size() ? ids[static_cast<size_t>(index)] : std::string();
}

// ---- The match's reports ----

void IOSPluginGameNetwork::onMatchData(GameServiceHandle match, const std::string& playerId, const uint8_t* bytes,
                                       int32_t length) {
    if (match == 0 || match != match_) return;
    deliver(playerId, bytes, length);
}

void IOSPluginGameNetwork::onMatchPlayerState(GameServiceHandle match, const std::string& playerId,
                                              GameServicePlayerState state) {
    if (match == 0 || match != match_) return;
    onPeerEvent(matchReportState(state), playerId, !isExpectingPlayers());
}

void IOSPluginGameNetwork::onMatchConnectionFailed(GameServiceHandle match, const std::string&) {
    if (match != 0 && match == match_) endMatch(kReasonPlayerLeft);
}

void IOSPluginGameNetwork::onMatchFailed(GameServiceHandle match) {
    if (match != 0 && match == match_) endMatch(kReasonPlatformFailed);
}

// ---- The nearby-session link ----

std::string IOSPluginGameNetwork::startLink(GameServiceLinkMode mode, const std::string& sessionId,
                                            const std::string& alias) {
    IGameService* current = service();
    if (!current) return {};
    const GameServiceHandle link = current->createLink(sessionId, alias, mode);
    if (link == 0) return {};
    if (link_ != 0) linksToRelease_.push_back(link_);
    link_ = link;
    linkAvailableRequested_ = true;
    return current->linkPeerId(link);
}

std::string IOSPluginGameNetwork::platformStartHostSession(const std::string& sessionId, const std::string& alias) {
    return startLink(GameServiceLinkMode::Server, sessionId, alias);
}

std::string IOSPluginGameNetwork::platformStartClientSession(const std::string& sessionId, const std::string& alias) {
    return startLink(GameServiceLinkMode::Client, sessionId, alias);
}

std::string IOSPluginGameNetwork::platformStartPeerSession(const std::string& sessionId, const std::string& alias) {
    return startLink(GameServiceLinkMode::Peer, sessionId, alias);
}

void IOSPluginGameNetwork::makeSessionAvailable() {
    IGameService* current = service();
    if (current && link_ != 0) current->setLinkAvailable(link_, true);
}

void IOSPluginGameNetwork::platformAcceptPeer(const std::string& peer) {
    IGameService* current = service();
    if (!current || link_ == 0) return;
    current->acceptPeer(link_, peer);
    // A peer that takes a request becomes the host.
    if (localSessionMode_ == 2) localSessionMode_ = 0;
}

void IOSPluginGameNetwork::platformDeclinePeer(const std::string& peer) {
    IGameService* current = service();
    if (current && link_ != 0) current->denyPeer(link_, peer);
}

void IOSPluginGameNetwork::platformConnectToPeer(const std::string& peer) {
    IGameService* current = service();
    if (!current || link_ == 0 || availablePeers_.count(peer) == 0) return;
    current->connectToPeer(link_, peer, 0.0);
}

void IOSPluginGameNetwork::platformDisconnectPeer(const std::string& peer) {
    IGameService* current = service();
    if (current && link_ != 0) current->disconnectPeer(link_, peer);
}

void IOSPluginGameNetwork::platformStopSession() {
    IGameService* current = service();
    if (current && link_ != 0) current->disconnectAllPeers(link_);
}

void IOSPluginGameNetwork::platformCloseSession() {
    IGameService* current = service();
    if (current && link_ != 0) current->setLinkAvailable(link_, false);
}

void IOSPluginGameNetwork::cancelMatchmaking() {
    IGameService* current = service();
    if (match_ != 0) {
        if (current) current->disconnectMatch(match_);
        match_ = 0;
    } else if (link_ != 0) {
        linksToRelease_.push_back(link_);
        link_ = 0;
    }
}

void IOSPluginGameNetwork::onLinkData(GameServiceHandle link, const std::string& peerId, const uint8_t* bytes,
                                      int32_t length) {
    if (link == 0 || link != link_) return;
    deliver(peerId, bytes, length);
}

void IOSPluginGameNetwork::onLinkPeerState(GameServiceHandle link, const std::string& peerId,
                                           GameServicePeerState state) {
    if (link == 0 || link != link_ || state == GameServicePeerState::Connecting) return;
    onLocalPeerEvent(peerId, service()->linkPeerName(link, peerId), peerReportState(state));
}

void IOSPluginGameNetwork::onLinkConnectionRequest(GameServiceHandle link, const std::string& peerId) {
    if (link == 0 || link != link_) return;
    IGameService& current = *service();
    if (static_cast<int64_t>(connectedPeers_.size()) >= maxLocalPeers_) {
        current.denyPeer(link, peerId);
        return;
    }
    onLocalPeerEvent(peerId, current.linkPeerName(link, peerId), 5);
}

void IOSPluginGameNetwork::onLinkConnectionFailed(GameServiceHandle link, const std::string& peerId) {
    if (link == 0 || link != link_) return;
    onLocalPeerEvent(peerId, service()->linkPeerName(link, peerId), 4);
    if (link_ != 0 && localSessionMode_ == 0) endMatch(kReasonPlatformFailed);
}

void IOSPluginGameNetwork::onLinkFailed(GameServiceHandle link) {
    if (link != 0 && link == link_) endMatch(kReasonPlatformFailed);
}

// ---- Messages ----

std::vector<uint8_t> IOSPluginGameNetwork::packMessage(const uint8_t* bytes, int32_t length) {
    if (length < 0) return {};
    return zlibCompress(bytes, static_cast<size_t>(length));
}

bool IOSPluginGameNetwork::unpackMessage(const uint8_t* bytes, int32_t length, std::vector<uint8_t>& out) {
    out.clear();
    if (length <= 0) return false;
    return zlibUncompress(bytes, static_cast<size_t>(length), out, static_cast<size_t>(kMaxInflatedMessage));
}

void IOSPluginGameNetwork::sendToPlayers(const uint8_t* message, int32_t length,
                                         const std::vector<std::string>& playerIds, bool reliable) {
    // Nobody named: nothing to send (the service reads no names as everyone).
    if (playerIds.empty()) return;
    sendMessage(message, length, playerIds, reliable);
}

void IOSPluginGameNetwork::sendToAll(const uint8_t* message, int32_t length, bool reliable) {
    sendMessage(message, length, {}, reliable);
}

void IOSPluginGameNetwork::sendMessage(const uint8_t* message, int32_t length,
                                       const std::vector<std::string>& playerIds, bool reliable) {
    IGameService* current = service();
    std::vector<uint8_t> packed;
    const uint8_t* bytes = message;
    int32_t size = length;
    if (compressMessages_) {
        packed = packMessage(message, length);
        bytes = packed.data();
        size = static_cast<int32_t>(packed.size());
    }
    bool sent = false;
    if (current && (!compressMessages_ || !packed.empty())) {
        if (match_ != 0) {
            sent = current->sendToMatch(match_, bytes, size, playerIds, reliable);
        } else if (link_ != 0) {
            sent = current->sendToPeers(link_, bytes, size, playerIds, reliable);
        }
    }
    if (!sent) endMatch(kReasonPlatformFailed);
}

void IOSPluginGameNetwork::deliver(const std::string& sender, const uint8_t* bytes, int32_t length) {
    if (!compressMessages_) {
        receiveMessage(sender, bytes, length);
        return;
    }
    std::vector<uint8_t> inflated;
    if (!unpackMessage(bytes, length, inflated)) {
        ++inflateDrops_;
        logMessage("IOSPluginGameNetwork: dropped a message from '%s' that does not inflate within %d bytes",
                   sender.c_str(), kMaxInflatedMessage);
        return;
    }
    receiveMessage(sender, inflated.data(), static_cast<int32_t>(inflated.size()));
}

}  // namespace keld
