// Nearby sessions: the session roles and id, the three peer tables that the
// platform's peer reports change, the host's roster of its connected peers,
// and a client's start when the host's roster arrives. The session service
// itself (discovery, connection, delivery) is the platform's.
#include "engine/app/Device.h"
#include "engine/core/string/Utf8.h"
#include "engine/network/GameNetwork.h"

namespace keld {

namespace {

// Peer report states.
constexpr int kPeerAvailable = 1;
constexpr int kPeerUnavailable = 2;
constexpr int kPeerConnected = 3;
constexpr int kPeerDisconnected = 4;
constexpr int kPeerAsks = 5;
// Session modes.
constexpr int32_t kModeHost = 0;
constexpr int32_t kModeClient = 1;
constexpr int32_t kModePeer = 2;
constexpr int32_t kModePeerConnected = 3;
constexpr int32_t kNearbyHostScore = 100;

}  // namespace

std::string GameNetwork::defaultLocalSessionId() {
    const Device* device = Device::instance();
    return (device ? device->appId : std::string()) + matchVersion_;
}

void GameNetwork::startLocalHostSession(const std::string& alias, const std::string& sessionId) {
    startLocalSession(kModeHost, alias, sessionId);
}

void GameNetwork::startLocalClientSession(const std::string& alias, const std::string& sessionId) {
    startLocalSession(kModeClient, alias, sessionId);
}

void GameNetwork::startLocalPeerSession(const std::string& alias, const std::string& sessionId) {
    startLocalSession(kModePeer, alias, sessionId);
}

void GameNetwork::startLocalSession(int32_t mode, const std::string& alias, const std::string& sessionId) {
    localSessionMode_ = mode;
    const std::string id = sessionId.empty() ? defaultLocalSessionId() : sessionId;
    const std::string name = alias.empty() ? getLocalPlayerAlias() : alias;
    if (isLocalSession()) endMatch(kReasonReplaced);
    startRequested_ = false;
    localPlayer_.alias = name;
    localPlayer_.displayName = name;
    std::string localId;
    switch (mode) {
        case kModeHost:
            localId = platformStartHostSession(id, name);
            break;
        case kModeClient:
            localId = platformStartClientSession(id, name);
            break;
        default:
            localId = platformStartPeerSession(id, name);
            break;
    }
    localPlayer_.playerId = localId;
}

void GameNetwork::declineLocalPeer(const std::string& peer) {
    onLocalPeerEvent(peer, std::string(), kPeerDisconnected);
    platformDeclinePeer(peer);
}

void GameNetwork::disconnectLocalPeer(const std::string& peer) {
    if (connectionRequests_.count(peer) != 0) {
        declineLocalPeer(peer);
    } else {
        platformDisconnectPeer(peer);
    }
}

void GameNetwork::onLocalPeerEvent(const std::string& peer, const std::string& name, int state) {
    // Names come from other devices: stored as plain ASCII like every player name.
    const std::string clean = toAsciiText(name);
    switch (state) {
        case kPeerAvailable:
            if (localSessionMode_ != kModeHost) onLocalPeerAvailable(peer, clean);
            break;
        case kPeerUnavailable:
            if (localSessionMode_ != kModeHost) onLocalPeerUnavailable(peer);
            break;
        case kPeerConnected:
            if (localSessionMode_ == kModeClient || localSessionMode_ == kModePeer) {
                // Connected to a host: its roster and host info follow.
                awaitedHostInfos_ = 1;
                queueEvent(GAME_NETWORK_SESSION_JOINED);
                if (localSessionMode_ == kModePeer) localSessionMode_ = kModePeerConnected;
            } else if (connectedPeers_.count(peer) == 0 || connectionRequests_.count(peer) != 0) {
                connectedPeers_[peer] = clean;
                queueEvent(GAME_NETWORK_ROSTER_CHANGED)->setString("newPeer", peer);
            }
            break;
        case kPeerDisconnected:
            if (connectedPeers_.count(peer) != 0 || connectionRequests_.count(peer) != 0) {
                queueEvent(GAME_NETWORK_ROSTER_CHANGED)->setString("dcPeer", peer);
            }
            onPlayerDisconnected(peer);
            break;
        case kPeerAsks:
            if (connectionRequests_.count(peer) == 0) {
                connectionRequests_[peer] = clean;
                queueEvent(GAME_NETWORK_ROSTER_CHANGED);
            }
            break;
        default:
            break;
    }
    onLocalPeersChanged();
}

void GameNetwork::onLocalPeerAvailable(const std::string& peer, const std::string& name) {
    if (availablePeers_.count(peer) != 0) return;
    availablePeers_[peer] = toAsciiText(name);
    queueEvent(GAME_NETWORK_PEERS_CHANGED);
}

void GameNetwork::onLocalPeerUnavailable(const std::string& peer) {
    // Removed when the event is dispatched, so listeners still find it.
    if (availablePeers_.count(peer) != 0) queueEvent(GAME_NETWORK_PEERS_CHANGED)->setString("serverLost", peer);
}

void GameNetwork::onLocalPeersChanged() {
    if (isInMatch() || localSessionMode_ != kModeHost) return;
    clearRoster();
    for (const auto& [peer, name] : connectedPeers_) {
        addPlayer(peer, name, peer == localPlayer_.playerId ? kNearbyHostScore : -1, false);
    }
    buildNumberedRoster();
}

void GameNetwork::startLocalSessionGame() {
    if (!isLocalSession() || rosterLocked_) return;
    // Every player's host info is awaited again, the host's among them.
    for (auto& [id, player] : players_) player->hostScore = -1;
    rosterLocked_ = true;
    startMatch(false);
    loadingPromptState_ = kPromptToShow;
}

}  // namespace keld
