#pragma once
// The requests the relay client sends, each built by a pure function: the
// operation code and the parameter table in wire order (a table keeps its
// insertion order). The Peer adds only the send flags; tests and the relay
// server's tests read the same builders. Preconditions that refuse a
// request (an empty room name, no friends to find) are the Peer's.

#include "relay/client/AuthenticationValues.h"
#include "relay/client/LobbyStatsRequest.h"
#include "relay/client/RaiseEventOptions.h"
#include "relay/client/RoomOptions.h"
#include "relay/client/WebFlags.h"
#include "relay/common/OperationRequest.h"

namespace RelayKit::LoadBalancing {

using Parameters = Common::OperationRequest::Parameters;
using Strings = Common::RelayVector<Common::RelayString>;

Common::OperationRequest buildJoinLobby(const Common::RelayString& lobbyName, Common::nByte lobbyType);

// The table create and join share: the string-keyed player properties (when
// any), the broadcast flag, the room options' entries when `options` is
// given, then the expected users (when any).
Parameters buildRoomTable(const Common::Hashtable& playerProperties, const RoomOptions* options,
                          const Strings& expectedUsers);

Common::OperationRequest buildCreateRoom(const Common::RelayString& roomName, const RoomOptions& options,
                                         const Common::Hashtable& playerProperties, const Strings& expectedUsers);
// The options travel only with `createIfNotExists`.
Common::OperationRequest buildJoinRoom(const Common::RelayString& roomName, const RoomOptions& options,
                                       const Common::Hashtable& playerProperties, bool createIfNotExists,
                                       bool rejoin, int cacheSliceIndex, const Strings& expectedUsers);
Common::OperationRequest buildJoinRandomRoom(const Common::Hashtable& customRoomProperties, Common::nByte maxPlayers,
                                             Common::nByte matchmakingMode, const Common::RelayString& lobbyName,
                                             Common::nByte lobbyType, const Common::RelayString& sqlLobbyFilter,
                                             const Strings& expectedUsers);
Common::OperationRequest buildLeaveRoom(bool willComeBack, bool sendAuthCookie);
// With a token only the token (and the statistics flag) travels.
Common::OperationRequest buildAuthenticate(const Common::RelayString& appID, const Common::RelayString& appVersion,
                                           const AuthenticationValues& authenticationValues, bool lobbyStats,
                                           const Common::RelayString& regionCode);
Common::OperationRequest buildAuthenticateOnce(const Common::RelayString& appID,
                                               const Common::RelayString& appVersion,
                                               Common::nByte connectionProtocol, Common::nByte encryptionMode,
                                               const AuthenticationValues& authenticationValues, bool lobbyStats,
                                               const Common::RelayString& regionCode);
// `count` ids read from `friendsToFind`; none for a null array.
Common::OperationRequest buildFindFriends(const Common::RelayString* friendsToFind, short count);
Common::OperationRequest buildLobbyStats(const Common::RelayVector<LobbyStatsRequest>& lobbiesToQuery);
// A list that is given is sent, even empty; null: not sent.
Common::OperationRequest buildChangeInterestGroups(const Common::RelayVector<Common::nByte>* groupsToRemove,
                                                   const Common::RelayVector<Common::nByte>* groupsToAdd);
Common::OperationRequest buildGetRegions(const Common::RelayString& appID);
Common::OperationRequest buildSetPlayerProperties(int playerNumber, const Common::Hashtable& properties,
                                                  const Common::Hashtable& expectedProperties,
                                                  const WebFlags& webFlags);
Common::OperationRequest buildSetRoomProperties(const Common::Hashtable& properties,
                                                const Common::Hashtable& expectedProperties,
                                                const WebFlags& webFlags);
Common::OperationRequest buildRaiseEvent(const Common::Object& eventData, Common::nByte eventCode,
                                         const RaiseEventOptions& options);
// Takes the data instead of copying it.
Common::OperationRequest buildRaiseEvent(Common::Object&& eventData, Common::nByte eventCode,
                                         const RaiseEventOptions& options);
Common::OperationRequest buildWebRpc(const Common::RelayString& path, const Common::Object& parameters,
                                     bool sendAuthCookie);

// Whether a raise event with these options works on the server's event
// cache slices (caching 10 to 13), and so always travels reliably.
bool isCacheSliceOperation(const RaiseEventOptions& options);

// The request as a log line shows it: "OperationRequest - operationCode: N
// {k=v, ...}", the token, the custom authentication parameters and data
// written "***".
Common::RelayString loggedRequestText(const Common::OperationRequest& request);

}  // namespace RelayKit::LoadBalancing
