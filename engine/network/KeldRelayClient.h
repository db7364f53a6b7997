#pragma once
// The relay client of the relay game network: a connection state of its
// own (0 connecting, 1 connected in no room, 2 entering a room, 3 in a room,
// 4 leaving, 5 disconnecting, 6 disconnected) and a bounded reconnect.

#include <cstdint>

#include "relay/client/Client.h"

namespace keld {

class GenericOSPluginRelayGameNetwork;

class KeldRelayClient : public RelayKit::LoadBalancing::Client {
public:
    static constexpr int32_t kConnecting = 0;
    static constexpr int32_t kConnected = 1;
    static constexpr int32_t kEnteringRoom = 2;
    static constexpr int32_t kInRoom = 3;
    static constexpr int32_t kLeavingRoom = 4;
    static constexpr int32_t kDisconnecting = 5;
    static constexpr int32_t kDisconnected = 6;
    // Connects in a row before the network gives up.
    static constexpr int32_t kMaxConnectAttempts = 3;
    // The attempt count after a drop in matchmaking or a room: no reconnect.
    static constexpr int32_t kNoReconnect = 99;

    KeldRelayClient(GenericOSPluginRelayGameNetwork& network, RelayKit::LoadBalancing::Listener& listener,
                    const RelayKit::Common::RelayString& applicationId);
    ~KeldRelayClient() override;

    // False once three connects in a row went nowhere (the network is told)
    // or when the connect cannot start.
    virtual bool connectWithRetry();
    // Disconnects in states 1 and 3; elsewhere the wish is kept and the
    // network's frame step repeats the call.
    void disconnect() override;
    virtual void setState(int32_t state);
    virtual int32_t getState() const { return connectionState_; }

    int32_t connectAttempts() const { return connectAttempts_; }
    // Connects tried since construction (started or not).
    int64_t connectTries() const { return connectTries_; }
    int32_t previousState() const { return previousConnectionState_; }
    bool isDisconnectWanted() const { return disconnectWanted_; }
    // The load-balancing client's own state.
    int clientState() const { return Client::getState(); }

private:
    GenericOSPluginRelayGameNetwork& network_;
    int32_t connectAttempts_ = 0;
    int32_t connectionState_ = kDisconnected;
    int32_t previousConnectionState_ = kDisconnected;
    bool disconnectWanted_ = true;
    int64_t connectTries_ = 0;
};

}  // namespace keld
