#pragma once
// The client's direct-connection side: it gives the puncher the local
// player number and a relay channel (raised events with code 220), feeds
// it the relayed punch events, runs its service step and hands received
// user data to the client's listener. Until a puncher is set up it refuses
// every punch and relayed package.

#include <memory>
#include <vector>

#include "relay/client/punch/PunchListener.h"
#include "relay/client/punch/RelayClient.h"
#include "relay/common/Logger.h"
#include "relay/common/Object.h"

namespace RelayKit::Transport::Punchthrough {
class Puncher;
}

namespace RelayKit::LoadBalancing {
class Client;
class Listener;
}  // namespace RelayKit::LoadBalancing

namespace RelayKit::LoadBalancing::Internal {

class PuncherClient : public Transport::Punchthrough::RelayClient, public Transport::Punchthrough::PunchListener {
public:
    // None of the three is owned.
    PuncherClient(Client* client, Listener* listener, const Common::Logger& logger);
    ~PuncherClient() override;
    PuncherClient(const PuncherClient&) = delete;
    PuncherClient& operator=(const PuncherClient&) = delete;

    // A new puncher in place of any previous one; false when its socket
    // cannot be made (the puncher then stays, sending nothing).
    virtual bool initPuncher();
    // False, with an error line, while no puncher is set up.
    virtual bool startPunch(int playerNumber);
    // Punch bytes the server relayed from `senderNumber`; false when not
    // taken.
    virtual bool processRelayPackage(const std::vector<Common::nByte>& package, int senderNumber);
    virtual void service();

    int getLocalID() override;
    // Event 220, reliable, the bytes as a byte array, to `players`.
    bool sendRelay(const std::vector<uint8_t>& message, const Common::RelayVector<int>& players) override;
    // One value decoded from the bytes, to the listener's
    // onDirectMessageReceived.
    void onReceive(const std::vector<uint8_t>& bytes, int sender, bool relayed) override;

    // Null until initPuncher.
    Transport::Punchthrough::Puncher* getPuncher() { return puncher_.get(); }

protected:
    std::unique_ptr<Transport::Punchthrough::Puncher> puncher_;
    Client* client_;
    Listener* listener_;
    const Common::Logger& logger_;
};

}  // namespace RelayKit::LoadBalancing::Internal
