#include "relay/client/Peer.h"

#include "relay/client/OperationCode.h"

namespace RelayKit::LoadBalancing {

using Common::nByte;
using Common::RelayString;

Peer::Peer(Transport::TransportListener* listener, nByte connectionProtocol)
    : TransportPeer(listener, connectionProtocol) {}

Peer::~Peer() = default;

bool Peer::opJoinLobby(const RelayString& lobbyName, nByte lobbyType) {
    return opCustom(buildJoinLobby(lobbyName, lobbyType), true);
}

bool Peer::opLeaveLobby() { return opCustom(Common::OperationRequest(OperationCode::LEAVE_LOBBY), true); }

bool Peer::opCreateRoom(const RelayString& roomName, const RoomOptions& options,
                        const Common::Hashtable& customLocalPlayerProperties, const Strings& expectedUsers) {
    return opCustom(buildCreateRoom(roomName, options, customLocalPlayerProperties, expectedUsers), true);
}

bool Peer::opJoinRoom(const RelayString& roomName, const RoomOptions& options,
                      const Common::Hashtable& customLocalPlayerProperties, bool createIfNotExists, bool rejoin,
                      int cacheSliceIndex, const Strings& expectedUsers) {
    if (roomName.length() == 0) return false;
    return opCustom(buildJoinRoom(roomName, options, customLocalPlayerProperties, createIfNotExists, rejoin,
                                  cacheSliceIndex, expectedUsers),
                    true);
}

bool Peer::opJoinRandomRoom(const Common::Hashtable& customRoomProperties, nByte maxPlayers, nByte matchmakingMode,
                            const RelayString& lobbyName, nByte lobbyType, const RelayString& sqlLobbyFilter,
                            const Strings& expectedUsers) {
    return opCustom(buildJoinRandomRoom(customRoomProperties, maxPlayers, matchmakingMode, lobbyName, lobbyType,
                                        sqlLobbyFilter, expectedUsers),
                    true);
}

bool Peer::opLeaveRoom(bool willComeBack, bool sendAuthCookie) {
    return opCustom(buildLeaveRoom(willComeBack, sendAuthCookie), true);
}

bool Peer::opAuthenticate(const RelayString& appID, const RelayString& appVersion, bool encrypted,
                          const AuthenticationValues& authenticationValues, bool lobbyStats,
                          const RelayString& regionCode) {
    const Common::OperationRequest request =
        buildAuthenticate(appID, appVersion, authenticationValues, lobbyStats, regionCode);
    RELAY_LOG(getLogger(), Common::DebugLevel::INFO, L"%ls", loggedRequestText(request).data());
    // A later server takes the token before any key exchange with it: the
    // request goes unencrypted, as the protocol has it.
    const bool withToken = authenticationValues.getToken().length() > 0;
    return opCustom(request, true, 0, withToken ? false : encrypted);
}

bool Peer::opAuthenticateOnce(const RelayString& appID, const RelayString& appVersion, nByte connectionProtocol,
                              nByte encryptionMode, const AuthenticationValues& authenticationValues, bool lobbyStats,
                              const RelayString& regionCode) {
    const Common::OperationRequest request = buildAuthenticateOnce(
        appID, appVersion, connectionProtocol, encryptionMode, authenticationValues, lobbyStats, regionCode);
    RELAY_LOG(getLogger(), Common::DebugLevel::INFO, L"%ls", loggedRequestText(request).data());
    return opCustom(request, true, 0, true);
}

bool Peer::opFindFriends(const RelayString* friendsToFind, short numFriendsToFind) {
    if (!friendsToFind || numFriendsToFind <= 0) return false;
    return opCustom(buildFindFriends(friendsToFind, numFriendsToFind), true);
}

bool Peer::opLobbyStats(const Common::RelayVector<LobbyStatsRequest>& lobbiesToQuery) {
    return opCustom(buildLobbyStats(lobbiesToQuery), true);
}

bool Peer::opChangeInterestGroups(const Common::RelayVector<nByte>* groupsToRemove,
                                  const Common::RelayVector<nByte>* groupsToAdd) {
    return opCustom(buildChangeInterestGroups(groupsToRemove, groupsToAdd), true);
}

bool Peer::opGetRegions(bool encrypted, const RelayString& appID) {
    return opCustom(buildGetRegions(appID), true, 0, encrypted);
}

bool Peer::opSetPlayerProperties(int playerNumber, const Common::Hashtable& properties,
                                 const Common::Hashtable& expectedProperties, const WebFlags& webFlags) {
    return opCustom(buildSetPlayerProperties(playerNumber, properties, expectedProperties, webFlags), true);
}

bool Peer::opSetRoomProperties(const Common::Hashtable& properties, const Common::Hashtable& expectedProperties,
                               const WebFlags& webFlags) {
    return opCustom(buildSetRoomProperties(properties, expectedProperties, webFlags), true);
}

bool Peer::opRaiseEvent(bool reliable, const Common::Object& parameters, nByte eventCode,
                        const RaiseEventOptions& options) {
    return sendEvent(reliable, buildRaiseEvent(parameters, eventCode, options), options);
}

bool Peer::sendEvent(bool reliable, const Common::OperationRequest& request, const RaiseEventOptions& options) {
    return opCustom(request, reliable || isCacheSliceOperation(options), options.getChannelID());
}

bool Peer::opWebRpc(const RelayString& uriPath, const Common::Object& parameters, bool sendAuthCookie) {
    return opCustom(buildWebRpc(uriPath, parameters, sendAuthCookie), true);
}

bool Peer::opWebRpc(const RelayString& uriPath) { return opWebRpc(uriPath, Common::Object(), false); }

void Peer::refuseArray(int size) {
    RELAY_LOG(getLogger(), Common::DebugLevel::ERRORS, L"failed: no array of %d values to send", size);
}

}  // namespace RelayKit::LoadBalancing
