#pragma once
// The client's direct-connection side. Until a puncher is set up it
// refuses every punch and relayed package.

#include <vector>

#include "relay/common/Logger.h"
#include "relay/common/Object.h"

namespace RelayKit::LoadBalancing {
class Client;
class Listener;
}  // namespace RelayKit::LoadBalancing

namespace RelayKit::LoadBalancing::Internal {

class PuncherClient {
public:
    // None of the three is owned.
    PuncherClient(Client* client, Listener* listener, const Common::Logger& logger);
    virtual ~PuncherClient();
    PuncherClient(const PuncherClient&) = delete;
    PuncherClient& operator=(const PuncherClient&) = delete;

    // False, with an error line, while no puncher is set up.
    virtual bool startPunch(int playerNumber);
    // Punch bytes the server relayed from `senderNumber`; false when not
    // taken.
    virtual bool processRelayPackage(const std::vector<Common::nByte>& package, int senderNumber);
    virtual void service();

protected:
    Client* client_;
    Listener* listener_;
    const Common::Logger& logger_;
};

}  // namespace RelayKit::LoadBalancing::Internal
