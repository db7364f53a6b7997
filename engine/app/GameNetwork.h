#pragma once
// The multiplayer service's seam: one current instance (a do-nothing default
// until the platform installs its own) that answers what the profile, the
// achievements and the turn loop ask of the platform's game service, and
// dispatches the network's events on itself, on the game thread. The default
// answers false, plays no match, reports nothing and only announces the end
// of a session. The service's matchmaking, messages and handshake come with
// the multiplayer subsystem.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/EventDispatcher.h"

namespace keld {

// One player of a match as the lockstep sees it.
struct GameNetworkPlayer {
    // The platform's id of the player.
    std::string playerId;
    // The name shown in battle.
    std::string displayName;
    // 1..N in the match's numbered roster.
    uint8_t playerNumber = 1;
};

class IGameNetwork : public EventDispatcher {
public:
    // Dispatched once a successful authentication of the local player was processed.
    static constexpr int GAME_NETWORK_AUTHENTICATED = 281;
    // The network has joined a match (an invitation arrived).
    static constexpr int GAME_NETWORK_INVITE_RECEIVED = 286;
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
    // A session ended before its match began: "reason" (int).
    static constexpr int GAME_NETWORK_SESSION_ENDED = 301;

    IGameNetwork();
    ~IGameNetwork() override;

    // The installed instance, or the default one (made on first use and
    // never destroyed).
    static IGameNetwork* instance();
    // Resets to the default, then installs the instance (owned from now on;
    // null or the default leave the default current).
    static void setInstance(IGameNetwork* network);
    // Deletes the installed instance unless it is the default; the default
    // becomes current.
    static void resetInstance();

    // Whether the platform's game service can be used.
    virtual bool isServiceSupported() { return false; }
    // Whether the local player is signed in; with allowGuest a guest (or a
    // sign-in still pending) counts too.
    virtual bool isAuthenticated(bool allowGuest) { return false; }
    // Whether a multiplayer match has begun and not ended.
    virtual bool isInMatch() { return false; }
    // Reports an achievement's completion (0-100) to the game service.
    virtual void reportAchievement(const std::string& id, float percent) {}

    // Delivers, on the game thread, the events other threads queued (among
    // them the other players' turn records as GAME_NETWORK_DATA_RECEIVED).
    virtual void update() {}
    // The per-frame housekeeping of a match (start handshake, roster).
    virtual void tick() {}
    // Ends the match: leaveMatch, then the base frame rate back (when a rate
    // was ever set), then GAME_NETWORK_MATCH_ENDED with the reason when a
    // match had begun, else GAME_NETWORK_SESSION_ENDED. Dispatched at once.
    virtual void endMatch(int reason);
    // Readies the joined match after an invitation.
    virtual void acceptInvite() {}
    // The local player's number in the match's roster; 1 without a match.
    virtual int localPlayerNumber() { return 1; }
    // The match's other players; none on the default.
    virtual const std::vector<GameNetworkPlayer>& remotePlayers();

protected:
    // Drops the match's own state before endMatch announces the end.
    virtual void leaveMatch() {}
};

}  // namespace keld
