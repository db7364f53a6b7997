#pragma once
// The local participant: a Player that knows its client and sends its own
// name change.

#include "relay/client/Player.h"
#include "relay/client/WebFlags.h"

namespace RelayKit::LoadBalancing {

class Client;

class MutablePlayer : public Player {
public:
    MutablePlayer(int number, const Common::Hashtable& properties, MutableRoom* room, Client* client);
    MutablePlayer(const MutablePlayer& other);
    ~MutablePlayer() override;

    bool isMutable() const override { return true; }
    // Also takes the client of another mutable player.
    Player& assign(const Player& other) override;
    Player& operator=(const Player& other) override { return assign(other); }
    virtual MutablePlayer& operator=(const MutablePlayer& other);

    // An unchanged name does nothing; otherwise the name changes and the
    // client is asked to send it (which it does only in a room).
    void setName(const Common::RelayString& name, const WebFlags& webFlags = WebFlags());
    Client* getClient() const { return client_; }

protected:
    Client* client_;
};

}  // namespace RelayKit::LoadBalancing
