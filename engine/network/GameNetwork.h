#pragma once
// The game network's shared logic behind the IGameNetwork seam: the player
// tables, the settings, the event queue (game thread, no lock) and the
// notification queue (the platform's authentication reports, under the
// network's Mutex), the per-frame update and tick, the authentication flow
// with its time-out, the "loading" prompt and the time-out of a match that
// does not start. It is the default instance (made before main by this
// folder's initialiser) and the base of every platform network and test
// transport; the platform and transport operations keep the seam's answers
// until a derived network supplies them.
//
// A network never reaches for IGameNetwork::instance(): several may live in
// one process. Everything runs on the game thread except the three
// on...ThreadSafe reports.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/os/Mutex.h"
#include "engine/network/GameNetworkNotification.h"

namespace keld {

class GameNetwork : public IGameNetwork {
public:
    // loadingPromptState: to show, shown, to close, closed.
    static constexpr int32_t kPromptToShow = 0;
    static constexpr int32_t kPromptShown = 1;
    static constexpr int32_t kPromptToClose = 2;
    static constexpr int32_t kPromptClosed = 3;
    // The size of each message buffer at construction and of each growth step.
    static constexpr int32_t kMessageBufferStep = 1024;
    // The reason of a match that did not start in time.
    static constexpr int kReasonTimeout = 46;
    // tick sends the roster or host info outside a match on every this-many frames.
    static constexpr uint32_t kHostInfoFrames = 15;

    GameNetwork();
    ~GameNetwork() override;
    GameNetwork(const GameNetwork&) = delete;
    GameNetwork& operator=(const GameNetwork&) = delete;

    // ---- Identity, lookups and texts ----
    std::string getKeyPrefix() override;
    bool canAuthenticate() override;
    GameNetworkPlayer* findPlayerByNumber(int number, bool includeDeparted) override;
    GameNetworkPlayer* findPlayerByPlatformNumber(int number, bool includeDeparted) override;
    GameNetworkPlayer* findPlayerById(const std::string& id, bool includeAll) override;
    const std::vector<uint8_t>* getCustomDataByNumber(int number) override;
    const std::vector<uint8_t>* getCustomDataById(const std::string& id) override;
    int32_t getCustomDataSizeByNumber(int number) override;
    int32_t getCustomDataSizeById(const std::string& id) override;
    bool hasDepartedPlayerNumber(int number) override;
    bool hasDepartedPlayer(const std::string& id) override;
    void setPlayerName(const std::string& id, const std::string& name) override;
    int32_t currentMessageSizeLimit() override;

    // ---- Authentication ----
    void authenticate(float timeoutSeconds) override;
    void showAuthentication() override;
    void setUpPlayer() override { setUpLocalPlayer(); }
    bool isIdle() override { return !authenticating_; }
    void startAuthenticationTimeout(float seconds) override;

    // ---- Settings and accessors ----
    void setPingQuality(float fraction) override { pingQuality_ = fraction; }
    void setKeepMessagesReliable(bool keep) override { keepReliable_ = keep; }
    void setLockFrameRate(bool lock) override { lockFrameRate_ = lock; }
    bool getPlatformFlag() override { return platformFlag_; }
    void setPlatformFlag(bool flag) override { platformFlag_ = flag; }
    bool isRosterComplete() override { return awaitedHostInfos_ <= 0; }
    int32_t getLinkQuality() override { return linkQuality_; }
    int32_t getPlayerGroup() override { return playerGroup_; }
    std::string getMatchCode() override { return matchCode_; }
    bool isMatchmakerShown() override { return matchmakerShown_; }
    int32_t getMaxPlayers() override { return static_cast<int32_t>(maxPlayers_); }
    int32_t getMaxLocalPeers() override { return maxLocalPeers_; }
    int32_t getLocalSessionMode() override { return localSessionMode_; }
    bool isLocalSessionHost() override { return localSessionMode_ == 0; }
    bool canAcceptLocalPeer() override;
    int32_t getGroupPlayerCount(int group, float variant) override;
    void setMatchVersion(const std::string& version) override { matchVersion_ = version; }
    std::string getMatchVersion() override { return matchVersion_; }
    void setRegion(const std::string& region) override { region_ = region; }
    std::string getRegion() override { return region_; }
    int32_t getStartState() override { return startState_; }
    bool isCrossPlatform() override { return crossPlatform_; }
    void setPlayerGroup(int32_t value) override;
    void setCustomData(const uint8_t* bytes, int32_t length) override;
    void appendCustomData(const uint8_t* bytes, int32_t length) override;
    void setMaxLocalPeers(int count) override { maxLocalPeers_ = count; }
    std::string getLocalPlayerAlias() override;
    bool isAuthenticated(bool allowGuest) override;
    GameNetworkPlayer* allocatePlayer(const uint8_t* id, int32_t length) override;
    void clearInvitedPlayers() override { invitedPlayers_.clear(); }
    void freeAllocatedPlayers() override { allocatedPlayers_.clear(); }
    void onRoomJoined() override { queueEvent(GAME_NETWORK_ROOM_JOINED); }
    void reportError(const std::string& text) override;
    void resetMatchmaking() override;
    void destroyService() override;

    // ---- Frame work ----
    void update() override;
    void tick() override;
    void onAuthenticatedThreadSafe() override;
    void onLoggedOutThreadSafe() override;
    void onLoginCancelledThreadSafe() override;
    void onAuthenticationTimeout() override;
    void setAuthenticating(bool value) override;

    // ---- The lobby's queries ----
    bool isRoomHost() override { return hostCandidate_; }
    int32_t groupActivity(int32_t group) override;
    int32_t getRoundTripTime() override { return roundTripTime_; }

    // ---- The lockstep's view ----
    int localPlayerNumber() override { return localPlayer_.playerNumber; }
    const std::vector<GameNetworkPlayer>& remotePlayers() override;

    // ---- Queues ----
    // Appends a new event of the id, targeted at this network, to the event
    // queue and hands it back for its payload; update dispatches it. A 290's
    // "data" must come from new uint8_t[]: the queue frees it after dispatch.
    DataEvent* queueEvent(int id);
    // Appends a prepared event (its target becomes this network).
    void queueEvent(std::unique_ptr<DataEvent> event);
    // Takes the notification into the locked queue; refuses (and deletes)
    // one whose kind is not 0 to 2. Any thread.
    bool postNotification(std::unique_ptr<GameNetworkNotification> notification);
    // Events waiting for the next update.
    size_t queuedEventCount() const { return eventQueue_.size(); }

    // ---- State the frame work reads ----
    const GameNetworkPlayer& localPlayer() const { return localPlayer_; }
    GameNetworkPlayer& localPlayer() { return localPlayer_; }

protected:
    using PlayerTable = std::map<std::string, std::unique_ptr<GameNetworkPlayer>, std::less<>>;

    // One notification's turn in update's second step.
    virtual void handleNotification(GameNetworkNotification& notification);

    // Identity and settings.
    std::string matchVersion_;
    int32_t networkKind_ = -1;
    bool crossPlatform_ = true;
    bool platformFlag_ = true;
    float startDelay_ = 2.5f;
    float pingQuality_ = 0.9f;
    int32_t maxLocalPeers_ = 4;
    int32_t localSessionMode_ = 2;
    bool keepReliable_ = true;
    bool lockFrameRate_ = false;
    std::string region_;
    std::string matchCode_;

    // Players. The local player lives as long as the network.
    GameNetworkPlayer localPlayer_;
    PlayerTable players_;
    std::map<std::string, GameNetworkPlayer*, std::less<>> numberedRoster_;
    PlayerTable departedPlayers_;
    PlayerTable invitedPlayers_;
    std::vector<std::unique_ptr<GameNetworkPlayer>> allocatedPlayers_;
    std::set<std::string, std::less<>> leftPlayers_;
    std::map<std::string, std::string, std::less<>> expectedPlayers_;
    std::map<std::string, std::vector<uint8_t>, std::less<>> playerCustomData_;
    std::vector<uint8_t> localCustomData_;
    std::map<std::string, std::string, std::less<>> nameOverrides_;
    std::map<int32_t, int32_t> groupPlayerCounts_;

    // Match state.
    int32_t hostScore_ = 0;
    bool hostCandidate_ = false;
    int32_t playerGroup_ = -1;
    int32_t awaitedHostInfos_ = 0;
    int32_t startTime_ = 0;
    int32_t startTimeSum_ = 0;
    bool startRequested_ = false;
    bool matchStarted_ = false;
    bool matchmakerShown_ = false;
    bool invitedMatch_ = false;
    bool endingMatch_ = false;
    int32_t pendingEndReason_ = 0;
    int32_t startTimeoutFrames_ = 0;
    int32_t roundTripTime_ = 0;
    int32_t startState_ = kStartStateIdle;
    int32_t linkQuality_ = 0;
    int32_t loadingPromptState_ = kPromptClosed;
    Timeout loadingTimeout_;
    int32_t retryCount_ = 0;

    // Matchmaking request.
    bool matchRequestActive_ = false;
    float minPlayers_ = 0.0f;
    float maxPlayers_ = 0.0f;
    float requestedGroup_ = 0.0f;
    bool autoStart_ = false;
    bool friendsRequest_ = false;
    bool invitePending_ = false;
    int32_t inviteKind_ = 0;
    bool matchmakerPending_ = false;

    // Nearby session: peer id -> name.
    std::map<std::string, std::string, std::less<>> availablePeers_;
    std::map<std::string, std::string, std::less<>> connectionRequests_;
    std::map<std::string, std::string, std::less<>> connectedPeers_;

    // Messages: the outgoing message and the receive buffer.
    std::vector<uint8_t> outgoing_;
    std::vector<uint8_t> incoming_;
    bool messageReliable_ = false;

    // Authentication.
    bool authenticating_ = true;
    bool authenticated_ = false;
    bool guestPlayer_ = false;
    bool loggedOutSeen_ = false;
    bool loginCancelled_ = true;

private:
    void onUpdateEvent();
    void onUpdateEndEvent();
    void onDestroyingEvent();
    void onAuthenticationTimeoutCall();
    // The first step of update; false when a listener deleted the network.
    bool drainEvents();
    void drainNotifications();
    void runStartTimeout();
    void runLoadingPrompt();
    GameNetworkPlayer* findIn(PlayerTable& table, std::string_view id);

    std::vector<std::unique_ptr<DataEvent>> eventQueue_;
    std::vector<std::unique_ptr<GameNetworkNotification>> notifications_;
    Mutex notificationLock_;
    std::vector<GameNetworkPlayer> remoteView_;
};

}  // namespace keld
