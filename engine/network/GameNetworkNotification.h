#pragma once
// A platform's authentication report on its way to the game thread: an event
// whose type is the kind (0 authenticated, 1 logged out, 2 log-in cancelled),
// with no target and no payload.

#include "engine/core/object/Event.h"

namespace keld {

class GameNetworkNotification : public Event {
public:
    static constexpr int AUTHENTICATED = 0;
    static constexpr int LOGGED_OUT = 1;
    static constexpr int LOGIN_CANCELLED = 2;

    explicit GameNetworkNotification(int kind, void* data = nullptr) : Event(kind, data) {}

    static bool isKnownKind(int kind) { return kind >= AUTHENTICATED && kind <= LOGIN_CANCELLED; }
};

}  // namespace keld
