#pragma once
// What the load-balancing client reports to the game. Every callback does
// nothing unless overridden; results carry the server's return code and
// debug message (0 and empty on success).

#include "relay/client/LobbyStatsResponse.h"
#include "relay/client/Player.h"
#include "relay/common/BaseListener.h"
#include "relay/common/Dictionary.h"
#include "relay/common/OperationResponse.h"
#include "relay/common/RelayVector.h"

namespace RelayKit::LoadBalancing {

class Listener : public Common::BaseListener {
public:
    using Strings = Common::RelayVector<Common::RelayString>;
    using LobbyStats = Common::RelayVector<LobbyStatsResponse>;

    ~Listener() override = default;
    void debugOutput(int, const Common::RelayString&) override {}
    virtual void onConnectionError(int) {}
    virtual void onClientError(int) {}
    virtual void onWarning(int) {}
    virtual void onServerError(int) {}
    virtual void onPlayerJoined(int, const Common::RelayVector<int>&, const Player&) {}
    virtual void onPlayerLeft(int, bool) {}
    // The content as it arrived; null when the event carried none.
    virtual void onCustomEvent(int, Common::nByte, const Common::Object&) {}
    virtual void onConnectResult(int, const Common::RelayString&, const Common::RelayString&,
                                 const Common::RelayString&) {}
    virtual void onDisconnected() {}
    // (local player number, room table, player table, code, message)
    virtual void onCreateRoomResult(int, const Common::Hashtable&, const Common::Hashtable&, int,
                                    const Common::RelayString&) {}
    virtual void onJoinOrCreateRoomResult(int, const Common::Hashtable&, const Common::Hashtable&, int,
                                          const Common::RelayString&) {}
    virtual void onJoinRoomResult(int, const Common::Hashtable&, const Common::Hashtable&, int,
                                  const Common::RelayString&) {}
    virtual void onJoinRandomRoomResult(int, const Common::Hashtable&, const Common::Hashtable&, int,
                                        const Common::RelayString&) {}
    virtual void onLeaveRoomResult(int, const Common::RelayString&) {}
    virtual void onJoinLobbyResult() {}
    virtual void onLeaveLobbyResult() {}
    virtual void onFindFriendsResult() {}
    virtual void onLobbyStatsResult(const LobbyStats&) {}
    // (code, message, path, result code, return data)
    virtual void onWebRpcResult(int, const Common::RelayString&, const Common::RelayString&, int,
                                const Common::Dictionary<Common::Object, Common::Object>&) {}
    virtual void onRoomListChanged() {}
    virtual void onRoomPropertiesChanged(const Common::Hashtable&) {}
    virtual void onPlayerPropertiesChanged(int, const Common::Hashtable&) {}
    virtual void onAppStatsChanged() {}
    virtual void onLobbyStatsChanged(const LobbyStats&) {}
    virtual void onCacheSliceIndexChanged(int) {}
    // (new master client, old one)
    virtual void onMasterClientSwitched(int, int) {}
    virtual void onAuthenticationStep(const Common::Dictionary<Common::RelayString, Common::Object>&) {}
    // Region codes and their servers, index for index.
    virtual void onRegionsReceived(const Strings&, const Strings&) {}
    virtual void onTokenReceived(const Common::RelayString&) {}
    // (message, sender's player number, relayed)
    virtual void onDirectMessageReceived(const Common::Object&, int, bool) {}
    virtual void onCustomOperationResult(const Common::OperationResponse&) {}
};

}  // namespace RelayKit::LoadBalancing
