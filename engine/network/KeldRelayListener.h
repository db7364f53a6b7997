#pragma once
// Turns the relay client's callbacks into calls on the relay game network;
// every callback not listed here does nothing.

#include "relay/client/Listener.h"

namespace keld {

class GenericOSPluginRelayGameNetwork;

class KeldRelayListener : public RelayKit::LoadBalancing::Listener {
public:
    explicit KeldRelayListener(GenericOSPluginRelayGameNetwork& network) : network_(network) {}

    void onConnectionError(int status) override;
    void onConnectResult(int errorCode, const RelayKit::Common::RelayString& errorText,
                         const RelayKit::Common::RelayString& region,
                         const RelayKit::Common::RelayString& cluster) override;
    void onDisconnected() override;
    void onRegionsReceived(const Strings& regions, const Strings& servers) override;
    void onPlayerJoined(int number, const RelayKit::Common::RelayVector<int>& numbers,
                        const RelayKit::LoadBalancing::Player& player) override;
    void onPlayerLeft(int number, bool inactive) override;
    void onCustomEvent(int number, RelayKit::Common::nByte code, const RelayKit::Common::Object& content) override;
    void onCreateRoomResult(int localNumber, const RelayKit::Common::Hashtable& room,
                            const RelayKit::Common::Hashtable& players, int errorCode,
                            const RelayKit::Common::RelayString& errorText) override;
    void onJoinOrCreateRoomResult(int localNumber, const RelayKit::Common::Hashtable& room,
                                  const RelayKit::Common::Hashtable& players, int errorCode,
                                  const RelayKit::Common::RelayString& errorText) override;
    void onJoinRoomResult(int localNumber, const RelayKit::Common::Hashtable& room,
                          const RelayKit::Common::Hashtable& players, int errorCode,
                          const RelayKit::Common::RelayString& errorText) override;
    void onJoinRandomRoomResult(int localNumber, const RelayKit::Common::Hashtable& room,
                                const RelayKit::Common::Hashtable& players, int errorCode,
                                const RelayKit::Common::RelayString& errorText) override;
    void onLeaveRoomResult(int errorCode, const RelayKit::Common::RelayString& errorText) override;

    // A relay text as UTF-8.
    static std::string utf8(const RelayKit::Common::RelayString& text);

private:
    void onJoinResult(int errorCode);

    GenericOSPluginRelayGameNetwork& network_;
};

}  // namespace keld
