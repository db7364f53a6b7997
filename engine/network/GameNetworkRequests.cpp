// Matchmaking requests and invitations: the checks before a request, the
// request fields a platform turns into its matchmaking, the link-quality
// bands of requestMatch, the invitation state, the callbacks of the
// platform's screens, and the friends table.
#include <algorithm>
#include <utility>

#include "engine/app/Device.h"
#include "engine/app/Reachability.h"
#include "engine/core/string/Utf8.h"
#include "engine/localisation/Labels.h"
#include "engine/network/GameNetwork.h"

namespace keld {

namespace {

constexpr int kLabelOffline = 1442;
constexpr int kLabelLogIn = 1447;
constexpr float kLowestQuality = 0.01f;
// Invitations of this kind start their match as soon as the players are there.
constexpr int32_t kAutoStartInvite = 1;
constexpr int32_t kInviteRetries = 2;

}  // namespace

bool GameNetwork::canReachMatchService() { return IReachability::getInstance()->isReachable(); }

bool GameNetwork::findMatch(int minPlayers, int maxPlayers, uint32_t group, bool autoStart) {
    // Both ends are capped: a minimum above the largest room would wait forever.
    const int cappedMax = std::min(maxPlayers, kMaxMatchPlayers);
    const int cappedMin = std::min(minPlayers, kMaxMatchPlayers);
    endMatch(kReasonReplaced);
    if (!canReachMatchService()) {
        showLabelMessage(kLabelOffline);
        return false;
    }
    if (!isAuthenticated(true)) {
        const std::string service = getServiceName();
        showLabelMessage(kLabelLogIn, service.c_str());
        return false;
    }
    matchRequestActive_ = true;
    matchCode_.clear();
    const int lowest = std::max(2, cappedMin);
    minPlayers_ = static_cast<float>(lowest);
    // Never below the stored minimum: (1, 1) asks for a room of two.
    maxPlayers_ = static_cast<float>(std::max(lowest, cappedMax));
    requestedGroup_ = static_cast<float>(group);
    autoStart_ = autoStart;
    friendsRequest_ = false;
    clearExpectedPlayers();
    clearInvite();
    return true;
}

bool GameNetwork::findMatchWithCode(const std::string& code, int minPlayers, int maxPlayers, uint32_t group) {
    const bool found = findMatch(minPlayers, maxPlayers, group, true);
    matchCode_ = code;
    return found;
}

bool GameNetwork::requestMatch(int minPlayers, int maxPlayers, int group, float quality) {
    // Not a number and negative values count as no link requirement; the
    // test below is false for NaN.
    if (!(quality > 0.0f)) {
        quality = 0.0f;
    } else if (quality < kLowestQuality) {
        quality = kLowestQuality;
    } else if (quality > 1.0f) {
        quality = 1.0f;
    }
    setPingQuality(quality);
    queryActivity(group, pingQuality_);
    // With few players seeking this band, the link requirement is dropped.
    if (getGroupPlayerCount(group, pingQuality_) < kBandPlayerThreshold) setPingQuality(0.0f);
    const bool found = findMatch(minPlayers, std::min(maxPlayers, kMaxMatchPlayers),
                                 static_cast<uint32_t>(encodeMatchGroup(group, pingQuality_)), true);
    friendsRequest_ = false;
    return found;
}

bool GameNetwork::requestMatchWithFriends(const std::map<std::string, std::string>& friends, int minPlayers,
                                          int maxPlayers, int group, float quality) {
    const bool found = requestMatch(minPlayers, maxPlayers, group, quality);
    expectedPlayers_ = {friends.begin(), friends.end()};
    return found;
}

bool GameNetwork::prepareInvite() {
    if (!isInRoom()) return false;
    matchRequestActive_ = true;
    autoStart_ = true;
    friendsRequest_ = true;
    return true;
}

bool GameNetwork::inviteFriends(const std::map<std::string, std::string>& friends) {
    if (!isInRoom()) return false;
    startState_ = kStartStateIdle;
    matchRequestActive_ = true;
    autoStart_ = true;
    friendsRequest_ = true;
    expectedPlayers_ = {friends.begin(), friends.end()};
    return true;
}

void GameNetwork::takeInvite() {
    endMatch(kReasonInviteAccepted);
    matchRequestActive_ = true;
    matchCode_.clear();
    minPlayers_ = 0.0f;
    maxPlayers_ = 0.0f;
    requestedGroup_ = 0.0f;
    autoStart_ = inviteKind_ == kAutoStartInvite;
    friendsRequest_ = false;
    clearExpectedPlayers();
}

void GameNetwork::acceptInvite() {
    if (!invitePending_) return;
    // The invitation stays pending: a start time-out may accept it again.
    takeInvite();
    retryCount_ = kInviteRetries;
    queueEvent(GAME_NETWORK_INVITE_ACCEPTED);
}

bool GameNetwork::acceptInviteQuietly() {
    if (!invitePending_) return false;
    takeInvite();
    return true;
}

void GameNetwork::clearInvite() {
    if (!invitePending_) return;
    invitePending_ = false;
    inviteKind_ = 0;
    platformClearInvite();
}

void GameNetwork::clearExpectedPlayers() {
    // Taken out first: a platform that answers by touching the table does
    // not walk it while it changes.
    std::map<std::string, std::string, std::less<>> expected;
    expected.swap(expectedPlayers_);
    for (const auto& [id, alias] : expected) platformCancelInvite(id);
}

GameNetworkPlayer* GameNetwork::addInvitedPlayer(const std::string& id, const std::string& alias, int hostScore) {
    std::unique_ptr<GameNetworkPlayer>& slot = invitedPlayers_[id];
    if (!slot) slot = std::make_unique<GameNetworkPlayer>();
    GameNetworkPlayer& player = *slot;
    player.playerId = id;
    player.alias = toAsciiText(alias);
    player.displayName = player.alias;
    player.invited = true;
    player.hostScore = hostScore;
    return &player;
}

void GameNetwork::freePlatformView() {
    matchmakerPending_ = false;
    platformViewFree_ = true;
    loadingPromptState_ = kPromptToClose;
}

void GameNetwork::onInviteReceived(int group, int inviteKind) {
    playerGroup_ = -1;
    invitePending_ = true;
    inviteKind_ = inviteKind;
    if (matchmakerShown_) {
        freePlatformView();
        matchmakerShown_ = false;
    }
    if (isOSVersionAtLeast("6.0")) {
        setPlayerGroup(group);
        queueEvent(GAME_NETWORK_PLAYER_GROUP)->setInt("playerGroup", playerGroup_);
    }
    queueEvent(GAME_NETWORK_INVITE_RECEIVED);
}

void GameNetwork::onMatchmakerCancelled() {
    freePlatformView();
    matchmakerShown_ = false;
}

void GameNetwork::onMatchmakerFailed() {
    freePlatformView();
    matchmakerShown_ = false;
}

void GameNetwork::onMatchFound() { matchmakerPending_ = false; }

void GameNetwork::onPlatformViewClosed() { freePlatformView(); }
void GameNetwork::onAchievementsViewClosed() { freePlatformView(); }
void GameNetwork::onLeaderboardsViewClosed() { freePlatformView(); }

void GameNetwork::addFriend(const std::string& id, const std::string& alias) { friends_[id] = toAsciiText(alias); }

}  // namespace keld
