#pragma once
// The platform's game service as IOSPluginGameNetwork sees it: sign-in and
// the local player, friends and player look-ups, invitations, matchmaking and
// a match, a nearby-session link, scores, achievements and the service's own
// views. Every call is made on the game thread; the service answers through
// its listener, also on the game thread, either from inside a call or from
// serve(), which the network runs at the start of each update. A service
// without invitations, matchmaking or activity answers those requests with
// an error, or not at all.
//
// One service is current at a time (none by default); the platform layer
// installs one and keeps ownership. A network binds itself as the current
// service's listener when it first uses it and unbinds on destruction.

#include <cstdint>
#include <string>
#include <vector>

namespace keld {

// A player the service knows.
struct GameServicePlayer {
    std::string id;
    std::string alias;
    std::string displayName;
};

// An achievement description as the service holds it.
struct GameServiceAchievementDescription {
    std::string identifier;
    std::string title;
    std::string unachievedDescription;
    std::string achievedDescription;
    bool hidden = false;
};

// A player's progress on one achievement.
struct GameServiceAchievementProgress {
    std::string identifier;
    float percent = 0.0f;
};

// A match request: player counts, the player group, and the players invited
// with it (empty for none) with their attributes.
struct GameServiceMatchRequest {
    int minPlayers = 2;
    int maxPlayers = 2;
    int playerGroup = 0;
    std::vector<std::string> invitees;
    std::string inviteMessage;
    uint32_t playerAttributes = 0;
    // Whether invitee responses are wanted (onInviteeResponse).
    bool wantsInviteeResponses = false;
};

// The service's views.
enum class GameServiceView : int32_t {
    SignIn = 0,
    Dashboard = 1,
    Leaderboard = 2,
    Achievements = 3,
    Matchmaker = 4,
};

// What a nearby-session link is asked to be.
enum class GameServiceLinkMode : int32_t {
    Server = 0,
    Client = 1,
    Peer = 2,
};

// Link peer states as the service reports them.
enum class GameServicePeerState : int32_t {
    Available = 0,
    Unavailable = 1,
    Connected = 2,
    Disconnected = 3,
    Connecting = 4,
};

// Match player states as the service reports them.
enum class GameServicePlayerState : int32_t {
    Unknown = 0,
    Connected = 1,
    Disconnected = 2,
};

// An invitee's answer to an invitation.
enum class GameServiceInviteeResponse : int32_t {
    Accepted = 0,
    Declined = 1,
    Failed = 2,
    Incompatible = 3,
    UnableToConnect = 4,
    NoAnswer = 5,
};

// An error as the service gives it: 0 none; kErrorCancelled a request the
// player or the service cancelled; anything else a failure with its text.
struct GameServiceError {
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kCancelled = 2;
    int32_t code = kNone;
    std::string text;
    explicit operator bool() const { return code != kNone; }
};

// Links and matches are named by a handle the service chose (0 is none), so
// callbacks of one that is no longer current can be told apart.
using GameServiceHandle = uint64_t;

// The callback sink: what the service tells the network.
class IGameServiceListener {
public:
    virtual ~IGameServiceListener() = default;

    // ---- Sign-in ----
    // The authentication handler: a view to present (presentView SignIn), or
    // the result when none; an error without a view is a failed sign-in.
    virtual void onAuthenticateResult(bool hasView, const GameServiceError& error) = 0;
    // The local player's authentication changed.
    virtual void onAuthenticationChanged() = 0;

    // ---- Friends, players, activity ----
    virtual void onFriendIdsLoaded(const std::vector<std::string>& ids, const GameServiceError& error) = 0;
    // Answers loadPlayers; request is the number loadPlayers handed back.
    virtual void onPlayersLoaded(uint32_t request, const std::vector<GameServicePlayer>& players,
                                 const GameServiceError& error) = 0;
    virtual void onActivityLoaded(int32_t playerGroup, int32_t count, const GameServiceError& error) = 0;

    // ---- Invitations and matchmaking ----
    // The player accepted an invitation (hasInvite false: none, but players
    // chosen to invite).
    virtual void onInvitation(bool hasInvite, int32_t playerGroup, uint32_t playerAttributes,
                              const std::vector<std::string>& invitees) = 0;
    virtual void onInviteeResponse(const std::string& playerId, GameServiceInviteeResponse response) = 0;
    virtual void onAddPlayersFinished(const GameServiceError& error) = 0;
    // A match for the pending invite (forInvite) or one found programmatically.
    virtual void onMatchmakingFinished(bool forInvite, GameServiceHandle match, const GameServiceError& error) = 0;
    // The matchmaker view: cancelled, failed, or found a match.
    virtual void onMatchmakerViewCancelled() = 0;
    virtual void onMatchmakerViewFailed(const GameServiceError& error) = 0;
    virtual void onMatchmakerViewFoundMatch(GameServiceHandle match) = 0;

    // ---- The match ----
    virtual void onMatchData(GameServiceHandle match, const std::string& playerId, const uint8_t* bytes,
                             int32_t length) = 0;
    virtual void onMatchPlayerState(GameServiceHandle match, const std::string& playerId,
                                    GameServicePlayerState state) = 0;
    virtual void onMatchConnectionFailed(GameServiceHandle match, const std::string& playerId) = 0;
    virtual void onMatchFailed(GameServiceHandle match) = 0;

    // ---- The nearby-session link ----
    virtual void onLinkData(GameServiceHandle link, const std::string& peerId, const uint8_t* bytes,
                            int32_t length) = 0;
    virtual void onLinkPeerState(GameServiceHandle link, const std::string& peerId, GameServicePeerState state) = 0;
    virtual void onLinkConnectionRequest(GameServiceHandle link, const std::string& peerId) = 0;
    virtual void onLinkConnectionFailed(GameServiceHandle link, const std::string& peerId) = 0;
    virtual void onLinkFailed(GameServiceHandle link) = 0;

    // ---- Achievements ----
    virtual void onAchievementReported(const std::string& identifier, float percent,
                                       const GameServiceError& error) = 0;
    virtual void onAchievementDescriptionsLoaded(const std::vector<GameServiceAchievementDescription>& descriptions,
                                                 const GameServiceError& error) = 0;
    virtual void onAchievementProgressLoaded(const std::vector<GameServiceAchievementProgress>& achievements,
                                             const GameServiceError& error) = 0;

    // ---- Views ----
    // A view of the service was finished by the player (not by dismissView).
    virtual void onViewFinished(GameServiceView view) = 0;
};

// The service: the calls the network makes, on the game thread.
class IGameService {
public:
    virtual ~IGameService() = default;

    // The listener that receives the callbacks (null: none).
    virtual void setListener(IGameServiceListener* listener) = 0;
    // Delivers what the service has to tell; called at the start of update.
    virtual void serve() {}

    // ---- Sign-in and the local player ----
    // Whether the service exists on this machine at all.
    virtual bool isPresent() = 0;
    // Starts a sign-in; the answer comes through onAuthenticateResult and,
    // on a change, onAuthenticationChanged.
    virtual void authenticate() = 0;
    virtual bool isAuthenticated() = 0;
    virtual GameServicePlayer localPlayer() = 0;
    // Installs or removes the invitation handler (onInvitation).
    virtual void setInvitationHandler(bool installed) { (void)installed; }

    // ---- Friends, players, activity ----
    virtual void loadFriendIds() = 0;
    // Starts a look-up; answers a request number for onPlayersLoaded.
    virtual uint32_t loadPlayers(const std::vector<std::string>& ids) = 0;
    // Asks the activity of a player group (-1: overall).
    virtual void queryActivity(int32_t playerGroup) { (void)playerGroup; }
    virtual bool supportsInvitations() { return false; }

    // ---- Matchmaking ----
    // Each answers through onAddPlayersFinished / onMatchmakingFinished.
    virtual void addPlayersToMatch(const GameServiceMatchRequest& request) { (void)request; }
    virtual void findMatchForInvite() {}
    virtual void findMatch(const GameServiceMatchRequest& request) { (void)request; }
    // Presents the matchmaker view for the pending invite (forInvite) or the
    // request; false when it could not be made.
    virtual bool presentMatchmaker(bool forInvite, const GameServiceMatchRequest& request) {
        (void)forInvite;
        (void)request;
        return false;
    }
    virtual void finishMatchmaking() {}
    virtual void cancelMatchmaking() {}
    virtual void releaseInvite() {}
    virtual void cancelInvite(const std::string& playerId) { (void)playerId; }

    // ---- The match (the handle from onMatchmakingFinished / onMatchmakerViewFoundMatch) ----
    virtual std::vector<std::string> matchPlayerIds(GameServiceHandle match) {
        (void)match;
        return {};
    }
    virtual int32_t matchExpectedPlayerCount(GameServiceHandle match) {
        (void)match;
        return 0;
    }
    // An empty list of players sends to all. False when the send failed.
    virtual bool sendToMatch(GameServiceHandle match, const uint8_t* bytes, int32_t length,
                             const std::vector<std::string>& playerIds, bool reliable) {
        (void)match, (void)bytes, (void)length, (void)playerIds, (void)reliable;
        return false;
    }
    virtual void disconnectMatch(GameServiceHandle match) { (void)match; }

    // ---- The nearby-session link ----
    virtual bool isLocalWifiAvailable() { return false; }
    virtual bool isBluetoothAvailable() { return false; }
    // Creates a link; 0 when none could be made.
    virtual GameServiceHandle createLink(const std::string& sessionId, const std::string& displayName,
                                         GameServiceLinkMode mode) {
        (void)sessionId, (void)displayName, (void)mode;
        return 0;
    }
    virtual std::string linkPeerId(GameServiceHandle link) {
        (void)link;
        return {};
    }
    virtual std::string linkPeerName(GameServiceHandle link, const std::string& peerId) {
        (void)link;
        return peerId;
    }
    virtual void setLinkAvailable(GameServiceHandle link, bool available) { (void)link, (void)available; }
    virtual void acceptPeer(GameServiceHandle link, const std::string& peerId) { (void)link, (void)peerId; }
    virtual void denyPeer(GameServiceHandle link, const std::string& peerId) { (void)link, (void)peerId; }
    // A timeout of 0 uses the link's disconnect timeout.
    virtual void connectToPeer(GameServiceHandle link, const std::string& peerId, double timeoutSeconds) {
        (void)link, (void)peerId, (void)timeoutSeconds;
    }
    // Disconnects one peer from every peer.
    virtual void disconnectPeer(GameServiceHandle link, const std::string& peerId) { (void)link, (void)peerId; }
    // Disconnects the local player from every peer.
    virtual void disconnectAllPeers(GameServiceHandle link) { (void)link; }
    // An empty list of peers sends to all. False when the send failed.
    virtual bool sendToPeers(GameServiceHandle link, const uint8_t* bytes, int32_t length,
                             const std::vector<std::string>& peerIds, bool reliable) {
        (void)link, (void)bytes, (void)length, (void)peerIds, (void)reliable;
        return false;
    }
    // Frees the link; no callback names it afterwards.
    virtual void releaseLink(GameServiceHandle link) { (void)link; }

    // ---- Scores and achievements ----
    virtual void reportScore(const std::string& category, int64_t value) = 0;
    // Answers through onAchievementReported.
    virtual void reportAchievement(const std::string& identifier, float percent) = 0;
    virtual void loadAchievementDescriptions() = 0;
    virtual void loadAchievementProgress() = 0;

    // ---- Views ----
    // Presents a view; false when it could not be made. The leaderboard
    // takes a category (empty: the default board) and a time scope 0-2.
    virtual bool presentView(GameServiceView view, const std::string& category, int32_t timeScope) = 0;
    // Whether any view of the service is presented.
    virtual bool isPresenting() = 0;
    // Dismisses the presented view (no onViewFinished).
    virtual void dismissView() = 0;
};

// The current service, or null (the default).
IGameService* currentGameService();
// Makes a service current (null: none); the caller keeps ownership and
// clears it before the service goes.
void setCurrentGameService(IGameService* service);

}  // namespace keld
