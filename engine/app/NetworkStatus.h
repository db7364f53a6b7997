#pragma once
// What the screens read of the current game network: the service's name,
// the round trip and whether the player is in a room. A default answers
// "The Game Network", 0 and false until the game network sets its own.
// Game thread only.

#include <string>

namespace keld {

class INetworkStatus {
public:
    virtual ~INetworkStatus() = default;
    // The name the platform's game service goes by.
    virtual std::string getServiceName() const = 0;
    // In milliseconds: the largest measured among the room's players; 0
    // while none was measured.
    virtual int getRoundTripTime() const = 0;
    virtual bool isInRoom() const = 0;
};

// The installed status, or the default one (never null).
INetworkStatus& networkStatus();
// Installs the status; the caller keeps ownership and removes it (null)
// before it dies.
void setNetworkStatus(INetworkStatus* status);
// The status answered while none is installed (null: the built-in one); it
// must live to the end of the process. The game network sets it.
void setDefaultNetworkStatus(INetworkStatus* status);

}  // namespace keld
