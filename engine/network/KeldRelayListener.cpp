#include "engine/network/KeldRelayListener.h"

#include "engine/network/GenericOSPluginRelayGameNetwork.h"
#include "engine/network/KeldRelayClient.h"
#include "relay/common/UTF8String.h"

namespace keld {

namespace RC = RelayKit::Common;

std::string KeldRelayListener::utf8(const RC::RelayString& text) {
    const RC::UTF8String bytes = text.toUTF8();
    return std::string(bytes.data(), bytes.byteSize());
}

void KeldRelayListener::onConnectionError(int) {
    KeldRelayClient& client = network_.relayClient();
    client.setState(KeldRelayClient::kDisconnected);
    client.connectWithRetry();
}

void KeldRelayListener::onConnectResult(int errorCode, const RC::RelayString&, const RC::RelayString&,
                                        const RC::RelayString&) {
    KeldRelayClient& client = network_.relayClient();
    if (errorCode == 0) {
        client.setState(KeldRelayClient::kConnected);
        return;
    }
    client.setState(KeldRelayClient::kDisconnected);
    client.connectWithRetry();
}

void KeldRelayListener::onDisconnected() { network_.relayClient().setState(KeldRelayClient::kDisconnected); }

void KeldRelayListener::onRegionsReceived(const Strings&, const Strings&) {
    const std::string region = network_.getRegion();
    network_.relayClient().selectRegion(RC::RelayString(region.c_str()));
}

void KeldRelayListener::onPlayerJoined(int number, const RC::RelayVector<int>& numbers,
                                       const RelayKit::LoadBalancing::Player& player) {
    network_.onPlayerJoinedRoom(utf8(player.getName()), number, static_cast<int>(numbers.getSize()));
}

void KeldRelayListener::onPlayerLeft(int number, bool) {
    std::string name;
    if (const GameNetworkPlayer* player = network_.findPlayerByPlatformNumber(number, false)) {
        name = player->playerId;
    } else {
        for (unsigned int roomPlayerIndex = 0; roomPlayerIndex < network_.relayClient().getCurrentRoom().getPlayers().getSize(); ++roomPlayerIndex) {
        const RelayKit::LoadBalancing::Player* roomPlayer = network_.relayClient().getCurrentRoom().getPlayers()[roomPlayerIndex];
            if (roomPlayer && roomPlayer->getNumber() == number) name = utf8(roomPlayer->getName());
        }
    }
    network_.onPlayerLeftRoom(name, number);
}

void KeldRelayListener::onCustomEvent(int number, RC::nByte code, const RC::Object& content) {
    network_.onCustomEvent(number, code, content);
}

void KeldRelayListener::onCreateRoomResult(int, const RC::Hashtable&, const RC::Hashtable&, int errorCode,
                                           const RC::RelayString&) {
    KeldRelayClient& client = network_.relayClient();
    if (errorCode == 0) {
        client.setState(KeldRelayClient::kInRoom);
        return;
    }
    network_.endMatch(GenericOSPluginRelayGameNetwork::kReasonRoomFailed);
    client.setState(KeldRelayClient::kConnected);
    network_.onRoomRequestFailed();
}

void KeldRelayListener::onJoinResult(int errorCode) {
    network_.relayClient().setState(KeldRelayClient::kInRoom);
    if (errorCode != 0) {
        network_.endMatch(GenericOSPluginRelayGameNetwork::kReasonRoomFailed);
        network_.onRoomRequestFailed();
    }
}

void KeldRelayListener::onJoinOrCreateRoomResult(int, const RC::Hashtable&, const RC::Hashtable&, int errorCode,
                                                 const RC::RelayString&) {
    onJoinResult(errorCode);
}

void KeldRelayListener::onJoinRoomResult(int, const RC::Hashtable&, const RC::Hashtable&, int errorCode,
                                         const RC::RelayString&) {
    onJoinResult(errorCode);
}

void KeldRelayListener::onJoinRandomRoomResult(int, const RC::Hashtable&, const RC::Hashtable&, int errorCode,
                                               const RC::RelayString&) {
    network_.onJoinRandomRoomResult(errorCode);
}

void KeldRelayListener::onLeaveRoomResult(int errorCode, const RC::RelayString&) {
    if (errorCode == 0) network_.relayClient().setState(KeldRelayClient::kConnected);
}

}  // namespace keld
