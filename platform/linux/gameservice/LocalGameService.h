#pragma once
// This machine's game service. The local player signs in at once, without
// a view, as "local:" and 16 random hex digits made once per account (not
// the install id: other players see it), named after the profile's player
// ("Player" before there is one). Sign-in fails, leaving the network's
// guest, when it is switched off or while another process of the account
// holds "game_service.lock", so two players never share an id.
//
// Friends, achievement progress and best scores live in the account folder
// (GameServiceRecords); achievement descriptions come from the bundle's
// "game_service_achievements.json" when the game ships one. Nearby sessions
// are LocalLinks. There are no invitations, no matchmaking and no activity:
// online matches are the relay network's, and a matchmaking request ends
// with an error. The dashboard, leaderboard and achievements are windows of
// ours on the top layer (GameServiceViews).
//
// Everything runs on the game thread: answers are queued and delivered by
// serve(), which also services the links.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/IGameService.h"
#include "platform/linux/gameservice/GameServiceRecords.h"
#include "platform/linux/gameservice/LocalLink.h"

namespace keld::linux_platform {

class GameServiceViews;

class LocalGameService : public IGameService {
public:
    static constexpr const char* kLockFileName = "game_service.lock";
    static constexpr const char* kIdPrefix = "local:";
    static constexpr const char* kDefaultAlias = "Player";
    static constexpr const char* kAchievementsFile = "game_service_achievements.json";
    // Error codes of ours (GameServiceError::kCancelled aside).
    static constexpr int32_t kErrorSignInOff = 100;
    static constexpr int32_t kErrorAccountInUse = 101;
    static constexpr int32_t kErrorNotSignedIn = 102;
    static constexpr int32_t kErrorNoMatchmaking = 103;
    static constexpr int32_t kErrorBadProgress = 104;
    // The account folder cannot hold the lock file (its text names the
    // folder and the system's reason).
    static constexpr int32_t kErrorAccountFolder = 105;

    struct Settings {
        std::string accountFolder;  // ends with "/"
        bool signIn = true;
        LocalLink::Settings link;
        // The bundle's descriptions file; empty: none.
        std::string achievementsPath;
        // The profile's player name (empty before one exists).
        std::function<std::string()> playerName;
        // Wall-clock seconds since 1970 for score times.
        std::function<int64_t()> now;
        // False: no windows (tests without a display list).
        bool views = true;
    };

    explicit LocalGameService(Settings settings);
    ~LocalGameService() override;
    LocalGameService(const LocalGameService&) = delete;
    LocalGameService& operator=(const LocalGameService&) = delete;

    void setListener(IGameServiceListener* listener) override { listener_ = listener; }
    void serve() override;

    bool isPresent() override { return true; }
    void authenticate() override;
    bool isAuthenticated() override { return signedIn_; }
    GameServicePlayer localPlayer() override;

    void loadFriendIds() override;
    uint32_t loadPlayers(const std::vector<std::string>& ids) override;
    bool supportsInvitations() override { return false; }

    void addPlayersToMatch(const GameServiceMatchRequest& request) override;
    void findMatchForInvite() override;
    void findMatch(const GameServiceMatchRequest& request) override;

    bool isLocalWifiAvailable() override { return true; }
    bool isBluetoothAvailable() override { return false; }
    GameServiceHandle createLink(const std::string& sessionId, const std::string& displayName,
                                 GameServiceLinkMode mode) override;
    std::string linkPeerId(GameServiceHandle link) override;
    std::string linkPeerName(GameServiceHandle link, const std::string& peerId) override;
    void setLinkAvailable(GameServiceHandle link, bool available) override;
    void acceptPeer(GameServiceHandle link, const std::string& peerId) override;
    void denyPeer(GameServiceHandle link, const std::string& peerId) override;
    void connectToPeer(GameServiceHandle link, const std::string& peerId, double timeoutSeconds) override;
    void disconnectPeer(GameServiceHandle link, const std::string& peerId) override;
    void disconnectAllPeers(GameServiceHandle link) override;
    bool sendToPeers(GameServiceHandle link, const uint8_t* bytes, int32_t length,
                     const std::vector<std::string>& peerIds, bool reliable) override;
    void releaseLink(GameServiceHandle link) override;

    void reportScore(const std::string& category, int64_t value) override;
    void reportAchievement(const std::string& identifier, float percent) override;
    void loadAchievementDescriptions() override;
    void loadAchievementProgress() override;

    bool presentView(GameServiceView view, const std::string& category, int32_t timeScope) override;
    bool isPresenting() override;
    void dismissView() override;

    // Signs out and lets go of everything outside: links, the account's
    // lock, the view; nothing more is reported.
    void shutdown();

    // Friends the player lists (saved at once); false when not signed in.
    bool addFriend(const std::string& id, const std::string& alias);
    bool removeFriend(const std::string& id);

    const GameServiceRecords& records() const { return records_; }
    const Settings& settings() const { return settings_; }
    bool holdsAccountLock() const { return lockFd_ >= 0; }
    // The descriptions of the bundle's file (read on first use).
    const std::vector<GameServiceAchievementDescription>& achievementDescriptions();
    // The view's window finished by the player.
    void onViewClosed(GameServiceView view);

private:
    class LinkAdapter;

    void post(std::function<void(IGameServiceListener&)> call);
    bool takeAccountLock();
    std::string makePlayerId() const;
    std::string alias() const;
    LocalLink* findLink(GameServiceHandle handle);

    Settings settings_;
    IGameServiceListener* listener_ = nullptr;
    GameServiceRecords records_;
    bool recordsLoaded_ = false;
    bool signedIn_ = false;
    int lockFd_ = -1;
    // errno of the last lock that failed.
    int lockError_ = 0;
    uint32_t nextRequest_ = 1;
    GameServiceHandle nextLink_ = 1;
    std::deque<std::function<void(IGameServiceListener&)>> pending_;
    std::map<GameServiceHandle, std::unique_ptr<LinkAdapter>> links_;
    // Released while serving: freed once the serve is over.
    std::vector<std::unique_ptr<LinkAdapter>> released_;
    bool descriptionsRead_ = false;
    std::vector<GameServiceAchievementDescription> descriptions_;
    std::unique_ptr<GameServiceViews> views_;
};

}  // namespace keld::linux_platform
