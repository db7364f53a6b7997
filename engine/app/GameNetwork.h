#pragma once
// The multiplayer service's seam: one current instance (a do-nothing default
// until the platform installs its own) that answers what the profile and the
// achievements ask of the platform's game service, and dispatches the
// network's events on itself, on the game thread. The default answers false
// and reports nothing. The service's matches, messages and lockstep turns
// come with the multiplayer subsystem.

#include <string>

#include "engine/core/object/EventDispatcher.h"

namespace keld {

class IGameNetwork : public EventDispatcher {
public:
    // Dispatched once a successful authentication of the local player was processed.
    static constexpr int GAME_NETWORK_AUTHENTICATED = 281;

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
};

}  // namespace keld
