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
#include "engine/network/GameNetworkMessages.h"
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
    // The message kinds.
    static constexpr uint16_t MESSAGE_KIND_ROSTER = GameNetworkMessageHeader::MESSAGE_KIND_ROSTER;
    static constexpr uint16_t MESSAGE_KIND_PING = GameNetworkMessageHeader::MESSAGE_KIND_PING;
    static constexpr uint16_t MESSAGE_KIND_PING_REPORT = GameNetworkMessageHeader::MESSAGE_KIND_PING_REPORT;
    static constexpr uint16_t MESSAGE_KIND_START = GameNetworkMessageHeader::MESSAGE_KIND_START;
    static constexpr uint16_t MESSAGE_KIND_GAME_DATA = GameNetworkMessageHeader::MESSAGE_KIND_GAME_DATA;
    // Match-end reasons raised here.
    static constexpr int kReasonPlayerLeft = 45;
    static constexpr int kReasonNoOtherPlayer = 47;
    static constexpr int kReasonInviteAccepted = 48;
    static constexpr int kReasonLinkTestFailed = 49;
    static constexpr int kReasonPlatformFailed = 50;
    static constexpr int kReasonReplaced = 51;
    // The link test: pings each device sends, and its states.
    static constexpr int32_t kPingCount = 100;
    static constexpr int32_t kStartPinging = 0;
    static constexpr int32_t kStartReporting = 1;
    static constexpr int32_t kStartSettling = 2;
    static constexpr int32_t kStartDone = 3;
    // The frame rate a match with lockFrameRate runs at.
    static constexpr float kLockedFrameRate = 30.0f;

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
    bool getLockFrameRate() const { return lockFrameRate_; }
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

    // ---- Messages ----
    int32_t messageLength() override { return outgoingLength_; }
    bool appendToMessage(const uint8_t* bytes, int32_t length, bool reliable) override;
    bool writeIntoMessage(const uint8_t* bytes, int32_t offset, int32_t length) override;
    void growMessageBuffers() override;
    void flushMessage() override;
    void receiveMessage(const std::string& senderId, const uint8_t* bytes, int32_t length) override;
    // Messages receiveMessage dropped for the reason since construction.
    int64_t droppedCount(GameNetworkDrop reason) const;
    // The bytes of the outgoing message (its used length is messageLength()).
    const uint8_t* messageBytes() const { return outgoing_.data() + gamemessage::kHeaderSize; }
    // Whether the outgoing message will be sent reliably.
    bool isMessageReliable() const { return messageReliable_; }
    // Messages held until the roster phase, one per sender.
    size_t heldMessageCount() const { return heldMessages_.size(); }

    // ---- Match start, roster and end ----
    void startMatch(bool received) override;
    void broadcastHostInfo() override;
    void onHostInfo(const std::string& sender, const std::string& alias, int16_t hostScore, int32_t startTime,
                    int32_t playerGroup) override;
    void broadcastRoster() override;
    void clearRoster() override;
    void buildNumberedRoster() override;
    void onRosterApplied() override;
    GameNetworkPlayer* addPlayer(const std::string& id, const std::string& alias, int score, bool invited) override;
    void beginMatch() override;
    void endMatch(int reason) override;
    void resetMatchStart() override;
    void beginMatchStart() override;
    void finishMatchStart() override;
    bool runMatchStart() override;
    void onPeerEvent(int state, const std::string& playerId, bool allConnected) override;
    void onPlayerDisconnected(const std::string& id) override;
    void removeDepartedPlayer(const std::string& id) override;
    void onInvitedStart() override;
    // The host score of a device by its model id (11 for one outside the table).
    static int32_t modelHostScore(int modelId);
    int32_t hostScore() const { return hostScore_; }
    int32_t awaitedHostInfos() const { return awaitedHostInfos_; }
    int32_t pendingEndReason() const { return pendingEndReason_; }
    bool isMatchStarted() const { return matchStarted_; }

    // ---- Matchmaking requests and invitations ----
    // A match room holds at most this many players.
    static constexpr int kMaxMatchPlayers = 4;
    // Below this many players seeking a link-quality band, the band is dropped.
    static constexpr int32_t kBandPlayerThreshold = 20;
    // Whether the matchmaking service can be reached; by default, the internet.
    virtual bool canReachMatchService();
    bool findMatch(int minPlayers, int maxPlayers, uint32_t group, bool autoStart) override;
    bool findMatchWithCode(const std::string& code, int minPlayers, int maxPlayers, uint32_t group) override;
    bool requestMatch(int minPlayers, int maxPlayers, int group, float quality) override;
    bool requestMatchWithFriends(const std::map<std::string, std::string>& friends, int minPlayers, int maxPlayers,
                                 int group, float quality) override;
    bool prepareInvite() override;
    bool inviteFriends(const std::map<std::string, std::string>& friends) override;
    void removePlayerFromMatch(const std::string& id) override { kickPlayer(id); }
    bool hasPendingInvite() override { return invitePending_; }
    void acceptInvite() override;
    bool acceptInviteQuietly() override;
    void clearInvite() override;
    void clearExpectedPlayers() override;
    GameNetworkPlayer* addInvitedPlayer(const std::string& id, const std::string& alias, int hostScore) override;
    void onInviteReceived(int group, int inviteKind) override;
    void onMatchmakerCancelled() override;
    void onMatchmakerFailed() override;
    void onMatchFound() override;
    void onPlatformViewClosed() override;
    void onAchievementsViewClosed() override;
    void onLeaderboardsViewClosed() override;
    const std::map<std::string, std::string>& friends() override { return friends_; }
    void addFriend(const std::string& id, const std::string& alias) override;
    void clearFriends() override { friends_.clear(); }
    // The request as the platform reads it.
    bool isMatchRequestActive() const { return matchRequestActive_; }
    int32_t requestedMinPlayers() const { return static_cast<int32_t>(minPlayers_); }
    int32_t requestedMaxPlayers() const { return static_cast<int32_t>(maxPlayers_); }
    float requestedGroup() const { return requestedGroup_; }
    bool isAutoStart() const { return autoStart_; }
    bool isFriendsRequest() const { return friendsRequest_; }
    float pingQuality() const { return pingQuality_; }
    int32_t inviteKind() const { return inviteKind_; }
    const std::map<std::string, std::string, std::less<>>& expectedPlayers() const { return expectedPlayers_; }

    // ---- Nearby sessions ----
    void startLocalHostSession(const std::string& alias, const std::string& sessionId) override;
    void startLocalClientSession(const std::string& alias, const std::string& sessionId) override;
    void startLocalPeerSession(const std::string& alias, const std::string& sessionId) override;
    void acceptLocalPeer(const std::string& peer) override { platformAcceptPeer(peer); }
    void declineLocalPeer(const std::string& peer) override;
    void connectToLocalPeer(const std::string& peer) override { platformConnectToPeer(peer); }
    void disconnectLocalPeer(const std::string& peer) override;
    void stopLocalSession() override { platformStopSession(); }
    void onLocalPeerEvent(const std::string& peer, const std::string& name, int state) override;
    void onLocalPeerAvailable(const std::string& peer, const std::string& name) override;
    void onLocalPeerUnavailable(const std::string& peer) override;
    void onLocalPeersChanged() override;
    void startLocalSessionGame() override;
    // The application's identifier followed by the match version.
    std::string defaultLocalSessionId();
    // Peer id -> name, ordered by peer id.
    using PeerTable = std::map<std::string, std::string, std::less<>>;
    const PeerTable& availablePeers() const { return availablePeers_; }
    const PeerTable& connectedPeers() const { return connectedPeers_; }
    const PeerTable& connectionRequests() const { return connectionRequests_; }
    bool isRosterLocked() const { return rosterLocked_; }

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
    // The start time sent in the host info: whole seconds since 1970. A test
    // transport may shift it per device.
    virtual int64_t startTimeSeconds();
    // This device's host score for the coming start.
    int32_t computeHostScore();
    // Whether another player with that score and id wins the host election.
    bool beatsLocalPlayer(int32_t score, const std::string& id) const;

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
    // Set when this device's host info went out since the start was asked
    // for: one that takes the others' first still owes them its own.
    bool hostInfoSent_ = false;
    int32_t startTime_ = 0;
    // Epoch seconds of every device added with wrap-around; read as int32 it
    // is the seed, alike on every device.
    uint32_t startTimeSum_ = 0;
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
    bool matchmakingOpen_ = false;
    bool rosterLocked_ = false;
    bool platformViewFree_ = false;

    // The link test.
    int32_t pingIndex_ = 0;
    int32_t phaseFrames_ = 0;
    std::map<std::string, int32_t, std::less<>> pingsReceived_;
    std::map<std::string, int32_t, std::less<>> lastPingIndex_;
    std::map<std::string, int32_t, std::less<>> pingReports_;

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
    PeerTable availablePeers_;
    PeerTable connectionRequests_;
    PeerTable connectedPeers_;
    // Friends from the platform: id -> alias.
    std::map<std::string, std::string> friends_;

    // Messages: the outgoing message (12 bytes kept free in front for the
    // header, so a flush sends it in place) and the buffer of control messages.
    std::vector<uint8_t> outgoing_;
    int32_t outgoingLength_ = 0;
    int32_t messageCapacity_ = kMessageBufferStep;
    std::vector<uint8_t> incoming_;
    bool messageReliable_ = false;
    std::map<std::string, int32_t, std::less<>> lastSequence_;
    std::map<std::string, std::vector<uint8_t>, std::less<>> heldMessages_;
    int64_t drops_[static_cast<int>(GameNetworkDrop::Count)] = {};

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
    void onBeginMatchCall();
    void scheduleBeginMatch();
    // The request fields of an accepted invitation.
    void takeInvite();
    // The platform's matchmaking screen is gone.
    void freePlatformView();
    void startLocalSession(int32_t mode, const std::string& alias, const std::string& sessionId);
    void drop(GameNetworkDrop reason) { ++drops_[static_cast<int>(reason)]; }
    void receiveGameData(const std::string& sender, const GameNetworkMessageHeader& header, const uint8_t* bytes,
                         size_t length);
    void receiveRosterOrHostInfo(const std::string& sender, const GameNetworkMessageHeader& header,
                                 const uint8_t* bytes, size_t length);
    void receivePing(const std::string& sender, const GameNetworkMessageHeader& header, const uint8_t* bytes,
                     size_t length);
    void receivePingReport(const std::string& sender, const GameNetworkMessageHeader& header);
    void replayHeldMessages();
    void sendPings();
    void sendPingReports();
    int32_t framesPerSecond() const;
    GameNetworkPlayer* findIn(PlayerTable& table, std::string_view id);

    std::vector<std::unique_ptr<DataEvent>> eventQueue_;
    std::vector<std::unique_ptr<GameNetworkNotification>> notifications_;
    Mutex notificationLock_;
    std::vector<GameNetworkPlayer> remoteView_;
};

}  // namespace keld
