#include "engine/network/KeldRelayClient.h"

#include "engine/network/GenericOSPluginRelayGameNetwork.h"
#include "relay/client/AuthenticationValues.h"
#include "relay/client/NameServerAddress.h"

namespace keld {

namespace LB = RelayKit::LoadBalancing;

KeldRelayClient::KeldRelayClient(GenericOSPluginRelayGameNetwork& network, LB::Listener& listener,
                                 const RelayKit::Common::RelayString& applicationId)
    : Client(listener, applicationId, RelayKit::Common::RelayString(), 0, true, LB::RegionSelectionMode::SELECT,
             false),
      network_(network) {
    setLogLevel(2);
}

KeldRelayClient::~KeldRelayClient() = default;

bool KeldRelayClient::connectWithRetry() {
    if (connectAttempts_++ >= kMaxConnectAttempts) {
        network_.onConnectFailed();
        connectAttempts_ = 0;
        return false;
    }
    disconnectWanted_ = false;
    ++connectTries_;
    const std::string user = network_.localPlayer().playerId;
    if (!connect(LB::AuthenticationValues(), RelayKit::Common::RelayString(user.c_str()),
                 LB::defaultNameServerAddress())) {
        return false;
    }
    setState(kConnecting);
    return true;
}

void KeldRelayClient::disconnect() {
    disconnectWanted_ = true;
    if (connectionState_ == kConnected || connectionState_ == kInRoom) {
        Client::disconnect();
        setState(kDisconnecting);
    }
}

void KeldRelayClient::setState(int32_t state) {
    if (state == connectionState_) return;
    previousConnectionState_ = connectionState_;
    if (state == kDisconnected) {
        // Still connected during this end, so the network may reset the link.
        network_.endMatch(GenericOSPluginRelayGameNetwork::kReasonConnectionLost);
        connectionState_ = kDisconnected;
        if (previousConnectionState_ == kEnteringRoom || previousConnectionState_ == kInRoom) {
            connectAttempts_ = kNoReconnect;
            network_.onConnectFailed();
        } else {
            network_.endMatch(GenericOSPluginRelayGameNetwork::kReasonConnectionLost);
        }
        return;
    }
    connectionState_ = state;
    if (state == kConnected) connectAttempts_ = 0;
    if (state == kInRoom) network_.onRoomJoined();
}

}  // namespace keld
