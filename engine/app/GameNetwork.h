#pragma once
// The multiplayer service's seam: one current instance that the game, the
// lobby, the lockstep and the top layer ask about the platform's game
// service, matches, players and messages, and that dispatches the network's
// events (280 to 308) on itself, on the game thread. Every operation is
// declared here, in the service's slot order, with the answer of a network
// without a platform: platform operations answer false, 0, -1 or empty,
// lookups none, the fixed texts and sizes as they stand. engine/network's
// GameNetwork holds the shared logic and becomes the default instance before
// main; until then (and in programs without it) this class is the default,
// which plays no match, reports nothing and only announces a session's end.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object/EventDispatcher.h"

namespace keld {

// One player of a match.
struct GameNetworkPlayer {
    // The platform's id of the player; the key of every player table.
    std::string playerId;
    // A further name for the platform implementation; the shared logic leaves it alone.
    std::string platformName;
    // The player's chosen name (lobby, bug reports).
    std::string alias;
    // The name shown in battle.
    std::string displayName;
    // -1 while unknown.
    int32_t hostScore = -1;
    // 1..N in the match's numbered roster.
    uint8_t playerNumber = 1;
    // The platform's own number for the player.
    int32_t platformNumber = 0;
    // Entered as an invited player.
    bool invited = false;
};

class IGameNetwork : public EventDispatcher {
public:
    // Events dispatched on the network; payload keys in double quotes.
    // An authentication attempt ended (also by its time-out).
    static constexpr int GAME_NETWORK_AUTH_DONE = 280;
    // Dispatched once a successful authentication of the local player was processed.
    static constexpr int GAME_NETWORK_AUTHENTICATED = 281;
    static constexpr int GAME_NETWORK_LOGGED_OUT = 282;
    static constexpr int GAME_NETWORK_LOGIN_CANCELLED = 283;
    // Raised by the platform network of its own.
    static constexpr int GAME_NETWORK_FRIENDS_LOADED = 284;
    static constexpr int GAME_NETWORK_FRIENDS_FAILED = 285;
    // The network has joined a match (an invitation arrived).
    static constexpr int GAME_NETWORK_INVITE_RECEIVED = 286;
    static constexpr int GAME_NETWORK_INVITE_ACCEPTED = 287;
    // The match began; the synchronised random stream holds the match seed.
    static constexpr int GAME_NETWORK_MATCH_BEGAN = 288;
    // Right after GAME_NETWORK_MATCH_BEGAN.
    static constexpr int GAME_NETWORK_MATCH_BEGAN_LATE = 289;
    // A message arrived: "playerId" (text), "data" (pointer), "dataSize" and
    // "playerNumber" (ints). The data lives only while the event is dispatched.
    static constexpr int GAME_NETWORK_DATA_RECEIVED = 290;
    // A begun match ended: "reason" (int).
    static constexpr int GAME_NETWORK_MATCH_ENDED = 291;
    // The player group is known: "playerGroup" (int).
    static constexpr int GAME_NETWORK_PLAYER_GROUP = 292;
    // A player left a begun match: "name", "playerId" (texts), "playerNumber" (int).
    static constexpr int GAME_NETWORK_PLAYER_LEFT = 293;
    // Nearby peers found or lost: "serverLost" (text) for a lost one.
    static constexpr int GAME_NETWORK_PEERS_CHANGED = 294;
    // A nearby peer connected, disconnected or asks: "newPeer" or "dcPeer" (text).
    static constexpr int GAME_NETWORK_ROSTER_CHANGED = 295;
    static constexpr int GAME_NETWORK_SESSION_JOINED = 296;
    static constexpr int GAME_NETWORK_START_HANDSHAKE = 298;
    static constexpr int GAME_NETWORK_START_DONE = 299;
    static constexpr int GAME_NETWORK_START_DONE_LOCAL = 300;
    // A session ended before its match began: "reason" (int).
    static constexpr int GAME_NETWORK_SESSION_ENDED = 301;
    // A player left before the match began: as GAME_NETWORK_PLAYER_LEFT.
    static constexpr int GAME_NETWORK_PLAYER_LEFT_EARLY = 302;
    // Raised by the platform network of its own.
    static constexpr int GAME_NETWORK_INVITEE_RESPONDED = 303;
    static constexpr int GAME_NETWORK_INVITED_START = 304;
    // "error" (text).
    static constexpr int GAME_NETWORK_ERROR = 305;
    static constexpr int GAME_NETWORK_NAME_CHANGED = 306;
    static constexpr int GAME_NETWORK_CONNECT_FAILED = 307;
    static constexpr int GAME_NETWORK_ROOM_JOINED = 308;

    // Message sizes: reliable (large) and unreliable messages.
    static constexpr int32_t kMaxLargeMessageSize = 89088;
    static constexpr int32_t kMaxMessageSize = 960;
    // The start state of a network with no match start under way.
    static constexpr int32_t kStartStateIdle = 4;

    IGameNetwork();
    ~IGameNetwork() override;

    // The installed instance, or the default one (never null).
    static IGameNetwork* instance();
    // Resets to the default, then installs the instance (owned from now on;
    // null or the default leave the default current).
    static void setInstance(IGameNetwork* network);
    // Deletes the installed instance unless it is the default; the default
    // becomes current.
    static void resetInstance();
    // What resetInstance returns to from now on (null: this class's own
    // default). The default is never destroyed; when it was installed, it is
    // now current as the default.
    static void setDefaultInstance(IGameNetwork* network);

    // ---- Identity, lookups and texts ----
    // "gn_x_" unless the platform picks another prefix.
    virtual std::string getKeyPrefix() { return "gn_x_"; }
    virtual void onPlatformInit() {}
    virtual bool canAuthenticate() { return false; }
    virtual GameNetworkPlayer* findPlayerByNumber(int number, bool includeDeparted) { return nullptr; }
    virtual GameNetworkPlayer* findPlayerByPlatformNumber(int number, bool includeDeparted) { return nullptr; }
    virtual GameNetworkPlayer* findPlayerById(const std::string& id, bool includeAll) { return nullptr; }
    // A player's custom data; none when missing or empty.
    virtual const std::vector<uint8_t>* getCustomDataByNumber(int number) { return nullptr; }
    virtual const std::vector<uint8_t>* getCustomDataById(const std::string& id) { return nullptr; }
    virtual int32_t getCustomDataSizeByNumber(int number) { return 0; }
    virtual int32_t getCustomDataSizeById(const std::string& id) { return 0; }
    virtual bool hasDepartedPlayerNumber(int number) { return false; }
    virtual bool hasDepartedPlayer(const std::string& id) { return false; }
    virtual void setPlayerName(const std::string& id, const std::string& name) {}
    virtual int32_t maxLargeMessageSize() { return kMaxLargeMessageSize; }
    virtual int32_t maxMessageSize() { return kMaxMessageSize; }
    virtual int32_t currentMessageSizeLimit() { return kMaxMessageSize; }
    virtual int32_t serverTime() { return 0; }

    // ---- Authentication ----
    virtual void authenticate(float timeoutSeconds) {}
    virtual void showAuthentication() {}
    virtual void setUpPlayer() {}
    virtual bool isIdle() { return true; }
    virtual void startAuthenticationTimeout(float seconds) {}

    // ---- Platform state and capabilities ----
    // Whether the platform's game service can be used.
    virtual bool isServiceSupported() { return false; }
    virtual bool hasPlatformLobby() { return false; }
    virtual bool isLocalWifiAvailable() { return false; }
    virtual bool isBluetoothAvailable() { return false; }
    // In an online room or match, or in a nearby session.
    virtual bool isConnected() { return false; }
    // In an online room or match.
    virtual bool isInRoom() { return false; }
    // In a nearby session.
    virtual bool isLocalSession() { return false; }
    // Whether a multiplayer match has begun and not ended.
    virtual bool isInMatch() { return false; }
    virtual bool isStartRequested() { return false; }
    virtual bool supportsOnlineMatches() { return false; }
    // Asks the platform how many players seek a match in the group.
    virtual void queryActivity(int group, float variant) {}
    virtual bool supportsInvitations() { return true; }
    virtual bool supportsCustomGames() { return false; }
    // The other players of the online match.
    virtual int32_t matchPlayerCount() { return 0; }
    virtual void setPingQuality(float fraction) {}
    virtual std::string getOtherPlayerName(int index) { return {}; }
    virtual std::string getPlatformName(const std::string& text) { return {}; }

    // ---- Settings and accessors ----
    virtual std::string getLocalUnavailableText() { return "Local multiplayer not available."; }
    virtual std::string getLocalInviteText() { return "Play with friends over Local WiFi or Bluetooth!"; }
    virtual std::string getServiceName() { return "The Game Network"; }
    // An image name.
    virtual std::string getServiceIcon() { return {}; }
    virtual std::string getBestRegion() { return getLastRegion(); }
    virtual std::string getLastRegion() { return {}; }
    virtual std::string getRegionName(const std::string& code) { return {}; }
    virtual std::string getNextRegion(const std::string& code) { return {}; }
    virtual void startRegionProbe(bool force) {}
    virtual bool isProbingRegions() { return false; }
    virtual void setKeepMessagesReliable(bool keep) {}
    virtual void setLockFrameRate(bool lock) {}
    virtual bool getPlatformFlag() { return true; }
    virtual void setPlatformFlag(bool flag) {}
    virtual bool isRosterComplete() { return true; }
    virtual int32_t getLinkQuality() { return 0; }
    virtual int32_t getPlayerGroup() { return -1; }
    virtual std::string getMatchCode() { return {}; }
    virtual bool isMatchmakerShown() { return false; }
    virtual int32_t getMaxPlayers() { return 0; }
    virtual int32_t getMaxLocalPeers() { return 4; }
    virtual int32_t getLocalSessionMode() { return 2; }
    virtual bool isLocalSessionHost() { return false; }
    virtual bool canAcceptLocalPeer() { return false; }
    // group + 100000 + variant × 100000, rounded: the same group on every device.
    virtual int32_t encodeMatchGroup(int group, float variant);
    virtual int32_t getGroupPlayerCount(int group, float variant) { return 0; }
    virtual void setMatchVersion(const std::string& version) {}
    virtual std::string getMatchVersion() { return {}; }
    virtual void setRegion(const std::string& region) {}
    virtual std::string getRegion() { return {}; }
    virtual int32_t getStartState() { return kStartStateIdle; }
    virtual bool isCrossPlatform() { return true; }
    // The text of label 1003.
    virtual std::string getPlatformLabel();
    virtual std::string getPlatformCode() { return "ios"; }

    // ---- Matchmaking, match start and end, custom data, messages ----
    virtual bool findMatch(int minPlayers, int maxPlayers, uint32_t group, bool autoStart) { return false; }
    virtual bool hasPendingInvite() { return false; }
    // Readies the joined match after an invitation.
    virtual void acceptInvite() {}
    virtual void clearInvite() {}
    virtual void clearExpectedPlayers() {}
    virtual void beginMatch() {}
    virtual void setPlayerGroup(int32_t value) {}
    // Ends the match: leaveMatch, then the base frame rate back (when a rate
    // was ever set), then GAME_NETWORK_MATCH_ENDED with the reason when a
    // match had begun, else GAME_NETWORK_SESSION_ENDED. Dispatched at once.
    virtual void endMatch(int reason);
    virtual void setCustomData(const uint8_t* bytes, int32_t length) {}
    virtual void appendCustomData(const uint8_t* bytes, int32_t length) {}
    // The used length of the outgoing message; 0 when empty.
    virtual int32_t messageLength() { return 0; }
    // False when the bytes do not fit.
    virtual bool appendToMessage(const uint8_t* bytes, int32_t length, bool reliable) { return false; }
    // Overwrites bytes already in the outgoing message; false outside it.
    virtual bool writeIntoMessage(const uint8_t* bytes, int32_t offset, int32_t length) { return false; }
    virtual void growMessageBuffers() {}
    virtual bool findMatchWithCode(const std::string& code, int minPlayers, int maxPlayers, uint32_t group) {
        return false;
    }
    // Accepts the pending invitation again without announcing it; false (and
    // nothing done) when none is pending.
    virtual bool acceptInviteQuietly() { return false; }
    virtual bool requestMatch(int minPlayers, int maxPlayers, int group, float quality) { return false; }
    virtual bool prepareInvite() { return false; }
    virtual bool inviteFriends(const std::map<std::string, std::string>& friends) { return false; }
    virtual bool requestMatchWithFriends(const std::map<std::string, std::string>& friends, int minPlayers,
                                         int maxPlayers, int group, float quality) {
        return false;
    }
    virtual void removePlayerFromMatch(const std::string& id) {}
    virtual void setMaxLocalPeers(int count) {}
    // The device's name unless a player is signed in.
    virtual std::string getLocalPlayerAlias();

    // ---- Nearby sessions ----
    virtual void startLocalSessionGame() {}
    virtual void startLocalHostSession(const std::string& alias, const std::string& sessionId) {}
    virtual void startLocalClientSession(const std::string& alias, const std::string& sessionId) {}
    virtual void startLocalPeerSession(const std::string& alias, const std::string& sessionId) {}
    virtual void acceptLocalPeer(const std::string& peer) {}
    virtual void declineLocalPeer(const std::string& peer) {}
    virtual void connectToLocalPeer(const std::string& peer) {}
    virtual void disconnectLocalPeer(const std::string& peer) {}
    virtual void stopLocalSession() {}

    // ---- Authentication state and platform services ----
    // Whether the local player is signed in; with allowGuest a guest counts too.
    virtual bool isAuthenticated(bool allowGuest) { return false; }
    virtual void loadFriends() {}
    // The friends the platform loaded, id -> alias; none on the default.
    virtual const std::map<std::string, std::string>& friends();
    virtual void addFriend(const std::string& id, const std::string& alias) {}
    virtual void clearFriends() {}
    virtual void showPlatformView(int view) {}
    virtual void reportScore(const std::string& category, int64_t value) {}
    virtual void showLeaderboard(const std::string& category) {}
    // A record for the platform with that id (none on the default).
    virtual GameNetworkPlayer* allocatePlayer(const uint8_t* id, int32_t length) { return nullptr; }
    // Reports an achievement's completion (0-100) to the game service.
    virtual void reportAchievement(const std::string& id, float percent) {}
    virtual void showAchievements() {}
    virtual void loadAchievements() {}

    // ---- Frame work ----
    // Delivers, on the game thread, the events other threads queued (among
    // them the other players' turn records as GAME_NETWORK_DATA_RECEIVED).
    virtual void update() {}
    // The per-frame housekeeping of a match (start handshake, roster).
    virtual void tick() {}
    virtual void destroyService() {}
    virtual void dismissPlatformView() {}
    // The platform's authentication reports; callable from any thread.
    virtual void onAuthenticatedThreadSafe() {}
    virtual void onLoggedOutThreadSafe() {}
    virtual void onLoginCancelledThreadSafe() {}
    virtual void onMatchmakerCancelled() {}
    virtual void onMatchmakerFailed() {}
    virtual void onMatchFound() {}
    virtual void onPlatformViewClosed() {}
    virtual void onAchievementsViewClosed() {}
    virtual void onLeaderboardsViewClosed() {}
    virtual void onLocalPeerEvent(const std::string& peer, const std::string& name, int state) {}
    virtual void onPeerEvent(int state, const std::string& playerId, bool allConnected) {}
    virtual void onPlayerDisconnected(const std::string& id) {}
    virtual void onInviteReceived(int group, int inviteKind) {}
    virtual void receiveMessage(const std::string& senderId, const uint8_t* bytes, int32_t length) {}
    virtual void onRoomJoined() {}
    virtual void startMatch(bool received) {}
    virtual void reportError(const std::string& text) {}
    virtual void clearRoster() {}
    virtual void buildNumberedRoster() {}
    virtual void onRosterApplied() {}
    virtual GameNetworkPlayer* addPlayer(const std::string& id, const std::string& alias, int score, bool invited) {
        return nullptr;
    }
    virtual GameNetworkPlayer* addInvitedPlayer(const std::string& id, const std::string& alias, int hostScore) {
        return nullptr;
    }
    virtual void clearInvitedPlayers() {}
    virtual void freeAllocatedPlayers() {}
    virtual void resetMatchStart() {}
    virtual void beginMatchStart() {}
    virtual void finishMatchStart() {}
    // True while the start handshake runs this frame.
    virtual bool runMatchStart() { return false; }
    virtual void onLocalPeerAvailable(const std::string& peer, const std::string& name) {}
    virtual void onLocalPeerUnavailable(const std::string& peer) {}
    virtual void onLocalPeersChanged() {}
    virtual void broadcastHostInfo() {}
    virtual void flushMessage() {}
    virtual void onHostInfo(const std::string& sender, const std::string& alias, int16_t hostScore, int32_t startTime,
                            int32_t playerGroup) {}
    virtual void onInvitedStart() {}
    virtual void resetMatchmaking() {}
    virtual void removeDepartedPlayer(const std::string& id) {}
    virtual void broadcastRoster() {}
    virtual void onAuthenticationTimeout() {}
    virtual void setAuthenticating(bool value) {}

    // ---- Transport and sessions: what every platform network provides ----
    virtual void platformAuthenticatePlayer() {}
    virtual void platformShowAuthentication() {}
    virtual void sendToPlayers(const uint8_t* message, int32_t length, const std::vector<std::string>& playerIds,
                               bool reliable) {}
    virtual void sendToAll(const uint8_t* message, int32_t length, bool reliable) {}
    // Each returns the local peer id.
    virtual std::string platformStartHostSession(const std::string& sessionId, const std::string& alias) { return {}; }
    virtual std::string platformStartClientSession(const std::string& sessionId, const std::string& alias) {
        return {};
    }
    virtual std::string platformStartPeerSession(const std::string& sessionId, const std::string& alias) { return {}; }
    virtual void platformAcceptPeer(const std::string& peer) {}
    virtual void platformDeclinePeer(const std::string& peer) {}
    virtual void platformConnectToPeer(const std::string& peer) {}
    virtual void platformDisconnectPeer(const std::string& peer) {}
    virtual void kickPlayer(const std::string& playerId) {}
    virtual void platformStopSession() {}
    virtual void cancelMatchmaking() {}
    virtual void setUpLocalPlayer() {}
    virtual void platformClearInvite() {}
    virtual void platformCancelInvite(const std::string& playerId) {}
    virtual bool isExpectingPlayers() { return false; }
    virtual int32_t otherPlayerCount() { return 0; }
    virtual void leaveRoom(bool flag) {}
    virtual void platformCloseSession() {}
    virtual void exchangeHostInfo() {}
    virtual void autoMatch(int minPlayers, int maxPlayers, int group) {}
    virtual void joinNamedGame(const std::string& matchCode, int minPlayers, int maxPlayers, int group) {}

    // ---- The lobby's queries ----
    // Whether this device is the candidate host of the room.
    virtual bool isRoomHost() { return false; }
    // Room names are player ids.
    virtual std::string getOtherPlayerId(int index) { return getOtherPlayerName(index); }
    virtual bool supportsMoreThanTwoPlayers() { return supportsOnlineMatches(); }
    // Players seeking a match in the encoded group; -1 when nothing is known.
    virtual int32_t groupActivity(int32_t group) { return -1; }
    // Milliseconds: the largest round trip measured among the room's players; 0 after a match.
    virtual int32_t getRoundTripTime() { return 0; }

    // ---- The lockstep's view ----
    // The local player's number in the match's roster; 1 without a match.
    virtual int localPlayerNumber() { return 1; }
    // The match's other players in number order; none on the default.
    virtual const std::vector<GameNetworkPlayer>& remotePlayers();

protected:
    // Drops the match's own state before endMatch announces the end.
    virtual void leaveMatch() {}
};

}  // namespace keld
