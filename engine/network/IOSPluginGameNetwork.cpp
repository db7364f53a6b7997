// The platform network's sign-in, local player, friends, activity,
// invitations, the per-update service of the platform's requests, and the
// scores, achievements and views.
#include "engine/network/IOSPluginGameNetwork.h"

#include <algorithm>
#include <set>

#include "engine/app/Device.h"
#include "engine/core/os/Log.h"

namespace keld {

namespace {

// Device models that have no game service.
bool isModelWithoutService(int model) { return model == 1 || model == 2 || model == 5; }

// The network the current service reports to: the last one that bound it.
IOSPluginGameNetwork* gServiceListener = nullptr;

}  // namespace

bool IOSPluginGameNetwork::serviceVersionHolds() {
    // The version rule concerns the platform the service was written for; on
    // another OS the kernel's version says nothing about the service.
    const Device* device = Device::instance();
    if (device && device->osName != "iOS") return true;
    return isOSVersionAtLeast("6.0");
}

IOSPluginGameNetwork::IOSPluginGameNetwork() {
    className_ = "IOSPluginGameNetwork";
    networkKind_ = 0;
    // No view of the service and no matchmaking of its own yet.
    platformViewFree_ = true;
}

IOSPluginGameNetwork::~IOSPluginGameNetwork() {
    // The release list is served here too: nothing waits for another thread.
    IGameService* current = currentGameService();
    if (bound_ && bound_ == current) {
        if (link_ != 0) linksToRelease_.push_back(link_);
        link_ = 0;
        releaseLinks();
        if (match_ != 0) bound_->disconnectMatch(match_);
        match_ = 0;
    }
    unbind();
}

void IOSPluginGameNetwork::destroyService() {
    GameNetwork::destroyService();
    unbind();
    delegateMade_ = false;
}

void IOSPluginGameNetwork::unbind() {
    // Another network may have bound the service since: its binding stays.
    if (gServiceListener == this) {
        if (bound_ && bound_ == currentGameService()) bound_->setListener(nullptr);
        gServiceListener = nullptr;
    }
    bound_ = nullptr;
}

IGameService* IOSPluginGameNetwork::service() {
    IGameService* current = currentGameService();
    if (current != bound_) {
        unbind();
        bound_ = current;
        if (bound_) {
            bound_->setListener(this);
            gServiceListener = this;
        }
    }
    return bound_;
}

// ---- Availability and texts ----

bool IOSPluginGameNetwork::isServiceSupported() {
    if (availabilityDecided_) return available_;
    availabilityDecided_ = true;
    IGameService* current = service();
    const Device* device = Device::instance();
    available_ = current && current->isPresent() && serviceVersionHolds() &&
                 !(device && isModelWithoutService(device->modelId));
    // Unavailable, the sign-in's cancelled report does the rest: the same
    // reports as with no service at all (283, 280, 282).
    if (!available_) authenticated_ = false;
    return available_;
}

bool IOSPluginGameNetwork::isLocalWifiAvailable() {
    IGameService* current = service();
    return current && current->isLocalWifiAvailable();
}

bool IOSPluginGameNetwork::isBluetoothAvailable() {
    IGameService* current = service();
    return current && current->isBluetoothAvailable();
}

bool IOSPluginGameNetwork::supportsInvitations() {
    IGameService* current = service();
    return current && current->supportsInvitations();
}

std::string IOSPluginGameNetwork::getLocalUnavailableText() {
    return "Local multiplayer not available. Requires either a wifi connection or bluetooth.";
}

// ---- The frame ----

void IOSPluginGameNetwork::update() {
    servePlatformRequests();
    GameNetwork::update();
}

void IOSPluginGameNetwork::releaseLinks() {
    if (linksToRelease_.empty()) return;
    std::vector<GameServiceHandle> links;
    links.swap(linksToRelease_);
    IGameService* current = bound_ && bound_ == currentGameService() ? bound_ : nullptr;
    if (!current) return;
    for (GameServiceHandle link : links) {
        current->disconnectAllPeers(link);
        current->setLinkAvailable(link, false);
        current->releaseLink(link);
    }
}

void IOSPluginGameNetwork::servePlatformRequests() {
    IGameService* current = currentGameService();
    if (current && current == bound_) current->serve();
    releaseLinks();
    if (!available() || !platformViewFree_ || !delegateMade_) return;
    current = service();
    if (!current || current->isPresenting()) return;
    if (linkAvailableRequested_) {
        makeSessionAvailable();
        linkAvailableRequested_ = false;
        return;
    }
    if (!authenticated_) return;
    if (dashboardRequested_ || leaderboardRequested_ || achievementsRequested_) {
        presentRequestedView();
    } else if (matchRequestActive_ && !joiningInvite_) {
        if (invitePending_) setPingQuality(0.0f);
        platformViewFree_ = autoStart_;
        loadingTimeout_.start(0.0);
        matchRequestActive_ = false;
        autoMatch(static_cast<int>(minPlayers_), static_cast<int>(maxPlayers_), static_cast<int>(requestedGroup_));
    }
    if (!platformViewFree_) loadingPromptState_ = kPromptToShow;
}

void IOSPluginGameNetwork::presentRequestedView() {
    IGameService& current = *bound_;
    bool shown = false;
    if (dashboardRequested_) {
        dashboardRequested_ = false;
        shown = current.presentView(GameServiceView::Dashboard, std::string(), 0);
    } else if (leaderboardRequested_) {
        leaderboardRequested_ = false;
        shown = current.presentView(GameServiceView::Leaderboard, leaderboardCategory_,
                                    std::min(leaderboardTimeScope_, kTimeScopeAllTime));
    } else {
        achievementsRequested_ = false;
        shown = current.presentView(GameServiceView::Achievements, std::string(), 0);
    }
    if (!shown) return;
    platformViewFree_ = false;
    loadingTimeout_.start(2.0 * frameRate());
    platformViewShowing_ = true;
}

void IOSPluginGameNetwork::dismissPlatformView() {
    IGameService* current = service();
    if (current) current->dismissView();
}

void IOSPluginGameNetwork::dismissOwnView() {
    if (!platformViewShowing_) return;
    dismissPlatformView();
    // A view we dismiss reports no end of its own: the platform is idle again.
    platformViewShowing_ = false;
    onPlatformViewClosed();
}

void IOSPluginGameNetwork::onViewFinished(GameServiceView view) {
    if (view == GameServiceView::Matchmaker) {
        onMatchmakerViewCancelled();
        return;
    }
    // The sign-in view's end says nothing: the change notice follows.
    if (view == GameServiceView::SignIn) return;
    dismissPlatformView();
    platformViewShowing_ = false;
    switch (view) {
        case GameServiceView::Dashboard:
            onPlatformViewClosed();
            break;
        case GameServiceView::Leaderboard:
            onLeaderboardsViewClosed();
            break;
        case GameServiceView::Achievements:
            onAchievementsViewClosed();
            break;
        default:
            break;
    }
}

// ---- Sign-in and the local player ----

void IOSPluginGameNetwork::platformAuthenticatePlayer() {
    if (!available()) {
        // No service to sign in to: the player plays as a guest.
        onLoginCancelledThreadSafe();
        return;
    }
    loginCancelled_ = false;
    delegateMade_ = true;
    service()->authenticate();
}

void IOSPluginGameNetwork::onAuthenticateResult(bool hasView, const GameServiceError& error) {
    IGameService* current = service();
    if (!current) return;
    if (hasView) {
        current->presentView(GameServiceView::SignIn, std::string(), 0);
        return;
    }
    // Signed in: the change notice carries the result.
    if (current->isAuthenticated() || !error) return;
    logMessage("IOSPluginGameNetwork::platformAuthenticatePlayer - Failed to authenticate player: %s",
               error.text.c_str());
    onLoginCancelledThreadSafe();
}

void IOSPluginGameNetwork::onAuthenticationChanged() {
    IGameService* current = service();
    if (!current) return;
    if (current->isAuthenticated()) {
        onAuthenticatedThreadSafe();
        current->setInvitationHandler(true);
    } else {
        onLoggedOutThreadSafe();
        current->setInvitationHandler(false);
    }
}

void IOSPluginGameNetwork::handleNotification(GameNetworkNotification& notification) {
    // Each sign-in result belongs to another player, or none.
    clearAchievements();
    GameNetwork::handleNotification(notification);
}

void IOSPluginGameNetwork::setUpLocalPlayer() {
    if (!authenticated_) {
        localPlayer_.playerId.clear();
        localPlayer_.alias.clear();
        localPlayer_.displayName.clear();
        return;
    }
    IGameService* current = service();
    const GameServicePlayer player = current ? current->localPlayer() : GameServicePlayer();
    const std::string peerId = current && link_ != 0 ? current->linkPeerId(link_) : std::string();
    localPlayer_.playerId = !peerId.empty() ? peerId : player.id;
    localPlayer_.alias = player.alias;
    localPlayer_.displayName = player.displayName.empty() ? player.alias : player.displayName;
}

// ---- Friends and players ----

void IOSPluginGameNetwork::loadFriends() {
    if (!available() || !authenticated_ || friendsLoading_) return;
    IGameService* current = service();
    if (!current->isAuthenticated()) return;
    // Loading from the request on: a second request meanwhile does nothing.
    friendsLoading_ = true;
    current->loadFriendIds();
}

void IOSPluginGameNetwork::onFriendIdsLoaded(const std::vector<std::string>& ids, const GameServiceError& error) {
    if (error) {
        friendsLoading_ = false;
        queueEvent(GAME_NETWORK_FRIENDS_FAILED);
        return;
    }
    loadFriendRecords(ids);
}

void IOSPluginGameNetwork::loadFriendRecords(const std::vector<std::string>& ids) {
    if (ids.empty()) {
        clearFriends();
        queueEvent(GAME_NETWORK_FRIENDS_LOADED);
        friendsLoading_ = false;
        return;
    }
    // The same ids, not merely as many, leave the records as they are.
    const std::set<std::string> wanted(ids.begin(), ids.end());
    bool same = wanted.size() == friends_.size();
    for (auto it = friends_.begin(); same && it != friends_.end(); ++it) same = wanted.count(it->first) != 0;
    if (same) {
        friendsLoading_ = false;
        return;
    }
    friendsLoading_ = true;
    IGameService* current = service();
    if (!current) {
        friendsLoading_ = false;
        return;
    }
    friendsLookup_ = current->loadPlayers(ids);
}

void IOSPluginGameNetwork::loadPlayerRecords(const std::vector<std::string>& ids) {
    IGameService* current = service();
    if (current) playersLookup_ = current->loadPlayers(ids);
}

void IOSPluginGameNetwork::onPlayersLoaded(uint32_t request, const std::vector<GameServicePlayer>& players,
                                           const GameServiceError& error) {
    if (friendsLoading_ && request == friendsLookup_) {
        friendsLoading_ = false;
        if (error) {
            queueEvent(GAME_NETWORK_FRIENDS_FAILED);
            return;
        }
        clearFriends();
        for (const GameServicePlayer& player : players) addFriend(player.id, player.alias);
        queueEvent(GAME_NETWORK_FRIENDS_LOADED);
        return;
    }
    if (request != playersLookup_) return;
    if (error) {
        if (match_ != 0) endMatch(kReasonPlayerLeft);
        return;
    }
    clearRoster();
    for (const GameServicePlayer& player : players) {
        GameNetworkPlayer* record = addPlayer(player.id, player.alias, -1, friends_.count(player.id) != 0);
        if (record) record->displayName = player.displayName.empty() ? player.alias : player.displayName;
    }
    buildNumberedRoster();
    if (match_ != 0 && playerCount_ >= 1) {
        broadcastHostInfo();
        exchangeHostInfo();
    }
}

void IOSPluginGameNetwork::loadMatchPlayers() {
    IGameService* current = service();
    if (!current || match_ == 0) return;
    const std::vector<std::string> ids = current->matchPlayerIds(match_);
    playerCount_ = static_cast<int32_t>(ids.size()) + 1;
    loadPlayerRecords(ids);
}

// ---- Activity ----

void IOSPluginGameNetwork::queryActivity(int group, float variant) {
    if (!available()) return;
    const int32_t key = encodeMatchGroup(group, variant);
    const int32_t asked = group == -1 ? -1 : key;
    activityKeys_[asked] = key;
    service()->queryActivity(asked);
}

void IOSPluginGameNetwork::onActivityLoaded(int32_t playerGroup, int32_t count, const GameServiceError& error) {
    const auto key = activityKeys_.find(playerGroup);
    if (key == activityKeys_.end()) return;
    const int32_t storedUnder = key->second;
    activityKeys_.erase(key);
    if (!error) groupPlayerCounts_[storedUnder] = count;
}

// ---- Invitations ----

void IOSPluginGameNetwork::onInvitation(bool hasInvite, int32_t playerGroup, uint32_t playerAttributes,
                                        const std::vector<std::string>& invitees) {
    clearInvite();
    dismissOwnView();
    invitees_ = invitees;
    onInviteReceived(hasInvite ? playerGroup : 0, hasInvite ? static_cast<int>(playerAttributes) : 0);
}

void IOSPluginGameNetwork::platformClearInvite() {
    invitees_.clear();
    IGameService* current = service();
    if (!current) return;
    current->releaseInvite();
    current->cancelMatchmaking();
}

void IOSPluginGameNetwork::platformCancelInvite(const std::string& playerId) {
    IGameService* current = service();
    if (current) current->cancelInvite(playerId);
}

// ---- Scores, achievements and views ----

void IOSPluginGameNetwork::showPlatformView(int) {
    const Device* device = Device::instance();
    if (!available() || !authenticated_ || (device && device->modelId == kSimulatorModel)) return;
    dashboardRequested_ = true;
}

void IOSPluginGameNetwork::showLeaderboard(const std::string& category, int32_t timeScope) {
    const Device* device = Device::instance();
    if (!available() || !authenticated_ || (device && device->modelId == kSimulatorModel)) return;
    leaderboardCategory_ = category;
    leaderboardTimeScope_ = timeScope;
    leaderboardRequested_ = true;
}

void IOSPluginGameNetwork::showAchievements() {
    const Device* device = Device::instance();
    if (!available() || !authenticated_ || (device && device->modelId == kSimulatorModel)) return;
    achievementsRequested_ = true;
}

void IOSPluginGameNetwork::reportScore(const std::string& category, int64_t value) {
    if (!available() || !authenticated_ || category.empty()) return;
    service()->reportScore(category, value);
}

void IOSPluginGameNetwork::reportAchievement(const std::string& id, float percent) {
    if (!available() || !authenticated_) return;
    if (const GameNetworkAchievement* record = findAchievement(id)) {
        if (record->completed || record->percent == 100.0f) return;
    }
    service()->reportAchievement(id, percent);
}

void IOSPluginGameNetwork::onAchievementReported(const std::string& identifier, float percent,
                                                 const GameServiceError& error) {
    if (!error) setAchievementProgress(identifier, percent);
}

void IOSPluginGameNetwork::loadAchievements() {
    if (!available() || !authenticated_) return;
    clearAchievements();
    service()->loadAchievementDescriptions();
}

void IOSPluginGameNetwork::onAchievementDescriptionsLoaded(
    const std::vector<GameServiceAchievementDescription>& descriptions, const GameServiceError& error) {
    if (error) return;
    storeAchievementDescriptions(descriptions);
    IGameService* current = service();
    if (current) current->loadAchievementProgress();
}

void IOSPluginGameNetwork::onAchievementProgressLoaded(const std::vector<GameServiceAchievementProgress>& achievements,
                                                       const GameServiceError& error) {
    if (!error) applyAchievementProgress(achievements);
}

void IOSPluginGameNetwork::storeAchievementDescriptions(
    const std::vector<GameServiceAchievementDescription>& descriptions) {
    for (const GameServiceAchievementDescription& description : descriptions) {
        auto record = std::make_unique<GameNetworkAchievement>();
        record->identifier = description.identifier;
        record->title = description.title;
        record->unachievedDescription = description.unachievedDescription;
        record->achievedDescription = description.achievedDescription;
        record->hidden = description.hidden;
        achievements_.push_back(std::move(record));
    }
}

void IOSPluginGameNetwork::applyAchievementProgress(const std::vector<GameServiceAchievementProgress>& achievements) {
    for (const GameServiceAchievementProgress& achievement : achievements) {
        setAchievementProgress(achievement.identifier, achievement.percent);
    }
}

void IOSPluginGameNetwork::setAchievementProgress(const std::string& identifier, float percent) {
    GameNetworkAchievement* record = findAchievement(identifier);
    if (!record) return;
    record->percent = percent;
    if (percent >= GameNetworkAchievement::kCompletePercent) {
        record->completed = true;
        record->hidden = false;
    }
}

GameNetworkAchievement* IOSPluginGameNetwork::findAchievement(const std::string& identifier) {
    for (const auto& record : achievements_) {
        if (record->identifier == identifier) return record.get();
    }
    return nullptr;
}

}  // namespace keld
