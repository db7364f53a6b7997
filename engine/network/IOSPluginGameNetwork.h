#pragma once
// The platform's game network over the current game service (IGameService):
// sign-in and the local player, friends, invitations, the service's
// matchmaking and match, a nearby-session link, scores, achievements and the
// service's views. Without a current service, or where the service is not
// available, the player's log-in is reported as cancelled, so the network
// below makes a guest and online matches still work.
//
// Everything runs on the game thread: the service's calls are made there and
// its callbacks arrive there, most of them from serve(), which
// servePlatformRequests runs first, at the start of every update. A derived
// network takes matchmaking requests over in servePlatformRequests.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/GameNetwork.h"
#include "engine/network/GameNetworkAchievement.h"
#include "engine/network/IGameService.h"

namespace keld {

class IOSPluginGameNetwork : public GameNetwork, public IGameServiceListener {
public:
    // The largest message inflated on receipt; a stream that inflates past it is dropped.
    static constexpr int32_t kMaxInflatedMessage = kMaxLargeMessageSize;
    // Leaderboard time scopes: today, the week, all time.
    static constexpr int32_t kTimeScopeAllTime = 2;
    // The device model whose view requests are ignored (the simulator).
    static constexpr int kSimulatorModel = 10;

    IOSPluginGameNetwork();
    ~IOSPluginGameNetwork() override;

    // ---- IGameNetwork ----
    bool isServiceSupported() override;
    bool isLocalWifiAvailable() override;
    bool isBluetoothAvailable() override;
    bool isLocalSession() override { return link_ != 0; }
    bool isConnected() override { return match_ != 0 || link_ != 0; }
    bool isInMatch() override { return isConnected() && matchStarted_; }
    bool isStartRequested() override { return isConnected() && startRequested_; }
    bool supportsInvitations() override;
    int32_t matchPlayerCount() override;
    std::string getOtherPlayerName(int index) override;
    std::string getPlatformName(const std::string& text) override { return text; }
    std::string getLocalUnavailableText() override;
    std::string getServiceIcon() override { return "icon_gamecenter"; }
    void queryActivity(int group, float variant) override;
    void update() override;
    void platformAuthenticatePlayer() override;
    void setUpLocalPlayer() override;
    void loadFriends() override;
    void sendToPlayers(const uint8_t* message, int32_t length, const std::vector<std::string>& playerIds,
                       bool reliable) override;
    void sendToAll(const uint8_t* message, int32_t length, bool reliable) override;
    std::string platformStartHostSession(const std::string& sessionId, const std::string& alias) override;
    std::string platformStartClientSession(const std::string& sessionId, const std::string& alias) override;
    std::string platformStartPeerSession(const std::string& sessionId, const std::string& alias) override;
    void platformAcceptPeer(const std::string& peer) override;
    void platformDeclinePeer(const std::string& peer) override;
    void platformConnectToPeer(const std::string& peer) override;
    void platformDisconnectPeer(const std::string& peer) override;
    void platformStopSession() override;
    void platformCloseSession() override;
    // Leaves the match, or hands the link to the release list.
    void cancelMatchmaking() override;
    void platformClearInvite() override;
    void platformCancelInvite(const std::string& playerId) override;
    bool isExpectingPlayers() override;
    void autoMatch(int minPlayers, int maxPlayers, int group) override;
    void dismissPlatformView() override;
    void showPlatformView(int view) override;
    void showLeaderboard(const std::string& category) override { showLeaderboard(category, kTimeScopeAllTime); }
    void showAchievements() override;
    void reportScore(const std::string& category, int64_t value) override;
    void reportAchievement(const std::string& id, float percent) override;
    void loadAchievements() override;
    // The shared shutdown, then the service is let go until the next sign-in.
    void destroyService() override;

    // ---- Own operations ----
    void showLeaderboard(const std::string& category, int32_t timeScope);
    // Tells the service matchmaking for the match is done.
    void finishMatchmaking();
    // The match's players become the roster.
    void loadMatchPlayers();
    virtual void makeSessionAvailable();
    virtual void loadPlayerRecords(const std::vector<std::string>& ids);
    virtual void loadFriendRecords(const std::vector<std::string>& ids);
    virtual void applyAchievementProgress(const std::vector<GameServiceAchievementProgress>& achievements);
    virtual void storeAchievementDescriptions(const std::vector<GameServiceAchievementDescription>& descriptions);
    virtual void setAchievementProgress(const std::string& identifier, float percent);
    GameNetworkAchievement* findAchievement(const std::string& identifier);
    void clearAchievements() { achievements_.clear(); }
    const std::vector<std::unique_ptr<GameNetworkAchievement>>& achievements() const { return achievements_; }

    // ---- Messages ----
    void setCompressMessages(bool compress) { compressMessages_ = compress; }
    bool compressesMessages() const { return compressMessages_; }
    // Deflates a message for sending; empty on failure.
    static std::vector<uint8_t> packMessage(const uint8_t* bytes, int32_t length);
    // Inflates a received message; false (out empty) when damaged or past kMaxInflatedMessage.
    static bool unpackMessage(const uint8_t* bytes, int32_t length, std::vector<uint8_t>& out);
    // Compressed messages dropped on receipt since construction.
    int64_t inflateDropCount() const { return inflateDrops_; }

    // ---- Inspection ----
    GameServiceHandle currentMatch() const { return match_; }
    GameServiceHandle currentLink() const { return link_; }
    size_t linksToReleaseCount() const { return linksToRelease_.size(); }
    bool isPlatformViewShowing() const { return platformViewShowing_; }
    bool isFriendsLoading() const { return friendsLoading_; }

    // ---- IGameServiceListener ----
    void onAuthenticateResult(bool hasView, const GameServiceError& error) override;
    void onAuthenticationChanged() override;
    void onFriendIdsLoaded(const std::vector<std::string>& ids, const GameServiceError& error) override;
    void onPlayersLoaded(uint32_t request, const std::vector<GameServicePlayer>& players,
                         const GameServiceError& error) override;
    void onActivityLoaded(int32_t playerGroup, int32_t count, const GameServiceError& error) override;
    void onInvitation(bool hasInvite, int32_t playerGroup, uint32_t playerAttributes,
                      const std::vector<std::string>& invitees) override;
    void onInviteeResponse(const std::string& playerId, GameServiceInviteeResponse response) override;
    void onAddPlayersFinished(const GameServiceError& error) override;
    void onMatchmakingFinished(bool forInvite, GameServiceHandle match, const GameServiceError& error) override;
    void onMatchmakerViewCancelled() override;
    void onMatchmakerViewFailed(const GameServiceError& error) override;
    void onMatchmakerViewFoundMatch(GameServiceHandle match) override;
    void onMatchData(GameServiceHandle match, const std::string& playerId, const uint8_t* bytes,
                     int32_t length) override;
    void onMatchPlayerState(GameServiceHandle match, const std::string& playerId,
                            GameServicePlayerState state) override;
    void onMatchConnectionFailed(GameServiceHandle match, const std::string& playerId) override;
    void onMatchFailed(GameServiceHandle match) override;
    void onLinkData(GameServiceHandle link, const std::string& peerId, const uint8_t* bytes,
                    int32_t length) override;
    void onLinkPeerState(GameServiceHandle link, const std::string& peerId, GameServicePeerState state) override;
    void onLinkConnectionRequest(GameServiceHandle link, const std::string& peerId) override;
    void onLinkConnectionFailed(GameServiceHandle link, const std::string& peerId) override;
    void onLinkFailed(GameServiceHandle link) override;
    void onAchievementReported(const std::string& identifier, float percent, const GameServiceError& error) override;
    void onAchievementDescriptionsLoaded(const std::vector<GameServiceAchievementDescription>& descriptions,
                                         const GameServiceError& error) override;
    void onAchievementProgressLoaded(const std::vector<GameServiceAchievementProgress>& achievements,
                                     const GameServiceError& error) override;
    void onViewFinished(GameServiceView view) override;

protected:
    // Serves the service's callbacks, the link release list, the view
    // requests and the platform's matchmaking request, in that order.
    virtual void servePlatformRequests();
    void handleNotification(GameNetworkNotification& notification) override;

    // The current service with this network as its listener (bound on the
    // first call; the last network to bind a service is its one listener), or null.
    IGameService* service();
    // Whether the OS is recent enough for the service's newer calls.
    static bool serviceVersionHolds();
    // Whether availability allows a call now (decided on the first call).
    bool available() { return isServiceSupported(); }

private:
    std::string startLink(GameServiceLinkMode mode, const std::string& sessionId, const std::string& alias);
    // No player ids: to everyone.
    void sendMessage(const uint8_t* message, int32_t length, const std::vector<std::string>& playerIds,
                     bool reliable);
    void deliver(const std::string& sender, const uint8_t* bytes, int32_t length);
    void releaseLinks();
    void presentRequestedView();
    // Dismisses a view of ours that is showing.
    void dismissOwnView();
    // Starts the countdown of a match still filling, or reports it found.
    void onMatchReady(float countdownSeconds);
    void unbind();

    bool availabilityDecided_ = false;
    bool available_ = false;
    bool friendsLoading_ = false;
    bool dashboardRequested_ = false;
    bool leaderboardRequested_ = false;
    bool achievementsRequested_ = false;
    std::string leaderboardCategory_;
    int32_t leaderboardTimeScope_ = 0;
    bool linkAvailableRequested_ = false;
    bool compressMessages_ = false;
    bool platformViewShowing_ = false;
    bool joiningInvite_ = false;
    int32_t playerCount_ = 0;
    GameServiceHandle match_ = 0;
    GameServiceHandle link_ = 0;
    std::vector<std::string> invitees_;
    std::string inviteMessage_ = "Want to play a game with me?";
    std::vector<GameServiceHandle> linksToRelease_;
    // The service whose listener this network is.
    IGameService* bound_ = nullptr;
    // Made at the first sign-in: views and matchmaking wait for it.
    bool delegateMade_ = false;
    uint32_t friendsLookup_ = 0;
    uint32_t playersLookup_ = 0;
    // Asked activity group -> the group its count is stored under.
    std::map<int32_t, int32_t> activityKeys_;
    std::vector<std::unique_ptr<GameNetworkAchievement>> achievements_;
    int64_t inflateDrops_ = 0;
};

}  // namespace keld
