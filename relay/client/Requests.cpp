#include "relay/client/Requests.h"

#include <utility>

#include "relay/client/OperationCode.h"
#include "relay/client/ParameterCode.h"
#include "relay/client/PropertyKey.h"
#include "relay/common/HashtableFilters.h"
#include "relay/common/ValueObject.h"

namespace RelayKit::LoadBalancing {

namespace {

using Common::nByte;
using Common::Object;
using Common::OperationRequest;
using Common::RelayString;
using Common::ValueObject;
namespace PC = ParameterCode;

// Event caching 10 removes a cache slice, 11 to 13 work on the slice of
// cacheSliceIndex.
constexpr nByte kSliceIncreaseIndex = 10;
constexpr nByte kSliceRemoveUpToIndex = 13;

Object stringArray(const Strings& strings) {
    return ValueObject<const RelayString*>(strings.getCArray(), static_cast<int>(strings.getSize()));
}

Object byteArray(const Common::RelayVector<nByte>& bytes) {
    return ValueObject<const nByte*>(bytes.getCArray(), static_cast<int>(bytes.getSize()));
}

// Moved into the table: a request's values are copied once, when the
// caller's value is wrapped.
void put(Parameters& p, nByte key, Object&& value) {
    p.DictionaryBase::put(Object(&key, Common::TypeCode::BYTE, 0, true), std::move(value));
}

// The value types of the table as the protocol fixes them.
void putByte(Parameters& p, nByte key, nByte value) { put(p, key, Object(&value, Common::TypeCode::BYTE, 0, true)); }
void putInt(Parameters& p, nByte key, int value) { put(p, key, Object(&value, Common::TypeCode::INTEGER, 0, true)); }
void putBool(Parameters& p, nByte key, bool value) { put(p, key, Object(&value, Common::TypeCode::BOOLEAN, 0, true)); }
void putString(Parameters& p, nByte key, const RelayString& value) { put(p, key, ValueObject<RelayString>(value)); }
void putTable(Parameters& p, nByte key, const Common::Hashtable& value) {
    put(p, key, ValueObject<Common::Hashtable>(value));
}

// The lobby name when not empty, and only then its type when not 0.
void putLobby(Parameters& p, const RelayString& lobbyName, nByte lobbyType) {
    if (lobbyName.length() == 0) return;
    putString(p, PC::LOBBY_NAME, lobbyName);
    if (lobbyType != 0) putByte(p, PC::LOBBY_TYPE, lobbyType);
}

void putWebForward(Parameters& p, const WebFlags& webFlags) {
    if (webFlags.getHttpForward()) putByte(p, PC::WEB_FLAGS, webFlags.getFlags());
}

void putCookieOnly(Parameters& p, bool sendAuthCookie) {
    if (sendAuthCookie) putByte(p, PC::WEB_FLAGS, WebFlags().setSendAuthCookie(true).getFlags());
}

// What opAuthenticate and opAuthenticateOnce share when no token travels.
void putIdentity(Parameters& p, const RelayString& appID, const RelayString& appVersion,
                 const AuthenticationValues& values, const RelayString& regionCode) {
    putString(p, PC::APPLICATION_ID, appID);
    putString(p, PC::APPLICATION_VERSION, appVersion);
    if (regionCode.length() > 0) putString(p, PC::REGION, regionCode);
    if (values.getUserID().length() > 0) putString(p, PC::USER_ID, values.getUserID());
    if (values.getType() == AuthenticationValues::NONE) return;
    putByte(p, PC::CLIENT_AUTHENTICATION_TYPE, values.getType());
    if (values.getParameters().length() > 0)
        putString(p, PC::CLIENT_AUTHENTICATION_PARAMETERS, values.getParameters());
    if (values.getData().getSize() > 0) put(p, PC::CLIENT_AUTHENTICATION_DATA, byteArray(values.getData()));
}

Common::Hashtable roomPropertyTable(const RoomOptions& options) {
    Common::Hashtable table = Common::keepStringKeys(options.getCustomRoomProperties());
    namespace Key = PropertyKey::Room;
    if (!options.getIsOpen()) table.put(nByte{Key::IS_OPEN}, false);
    if (!options.getIsVisible()) table.put(nByte{Key::IS_VISIBLE}, false);
    if (options.getMaxPlayers() != 0) table.put(nByte{Key::MAX_PLAYERS}, options.getMaxPlayers());
    if (options.getDirectMode() != 0) table.put(nByte{Key::DIRECT_MODE}, options.getDirectMode());
    table.put(Object(ValueObject<nByte>(Key::PROPS_LISTED_IN_LOBBY)), stringArray(options.getPropsListedInLobby()));
    return table;
}

}  // namespace

OperationRequest buildJoinLobby(const RelayString& lobbyName, nByte lobbyType) {
    Parameters p;
    putLobby(p, lobbyName, lobbyType);
    return OperationRequest(OperationCode::JOIN_LOBBY, std::move(p));
}

Parameters buildRoomTable(const Common::Hashtable& playerProperties, const RoomOptions* options,
                          const Strings& expectedUsers) {
    Parameters p;
    const Common::Hashtable players = Common::keepStringKeys(playerProperties);
    if (players.getSize() > 0) putTable(p, PC::PLAYER_PROPERTIES, players);
    putBool(p, PC::BROADCAST, true);
    if (options) {
        putTable(p, PC::ROOM_PROPERTIES, roomPropertyTable(*options));
        putBool(p, PC::CLEANUP_CACHE_ON_LEAVE, true);
        putLobby(p, options->getLobbyName(), options->getLobbyType());
        // -1 keeps a player's slot for ever; other negatives mean nothing.
        if (options->getPlayerTtl() > 0 || options->getPlayerTtl() == -1)
            putInt(p, PC::PLAYER_TTL, options->getPlayerTtl());
        if (options->getEmptyRoomTtl() > 0) putInt(p, PC::EMPTY_ROOM_TTL, options->getEmptyRoomTtl());
        putBool(p, PC::CHECK_USER_ON_JOIN, true);
        if (options->getSuppressRoomEvents()) putBool(p, PC::SUPPRESS_ROOM_EVENTS, true);
        if (options->getPlugins()) put(p, PC::PLUGINS, stringArray(*options->getPlugins()));
        if (options->getPublishUserID()) putBool(p, PC::PUBLISH_USER_ID, true);
    }
    if (expectedUsers.getSize() > 0) put(p, PC::EXPECTED_USERS, stringArray(expectedUsers));
    return p;
}

OperationRequest buildCreateRoom(const RelayString& roomName, const RoomOptions& options,
                                 const Common::Hashtable& playerProperties, const Strings& expectedUsers) {
    Parameters p = buildRoomTable(playerProperties, &options, expectedUsers);
    if (roomName.length() > 0) putString(p, PC::ROOM_NAME, roomName);
    return OperationRequest(OperationCode::CREATE_ROOM, std::move(p));
}

OperationRequest buildJoinRoom(const RelayString& roomName, const RoomOptions& options,
                               const Common::Hashtable& playerProperties, bool createIfNotExists, bool rejoin,
                               int cacheSliceIndex, const Strings& expectedUsers) {
    Parameters p = buildRoomTable(playerProperties, createIfNotExists ? &options : nullptr, expectedUsers);
    putString(p, PC::ROOM_NAME, roomName);
    if (createIfNotExists) {
        putByte(p, PC::JOIN_MODE, 1);
    } else {
        if (rejoin) putByte(p, PC::JOIN_MODE, 3);
        if (cacheSliceIndex > 0) putInt(p, PC::CACHE_SLICE_INDEX, cacheSliceIndex);
    }
    return OperationRequest(OperationCode::JOIN_ROOM, std::move(p));
}

OperationRequest buildJoinRandomRoom(const Common::Hashtable& customRoomProperties, nByte maxPlayers,
                                     nByte matchmakingMode, const RelayString& lobbyName, nByte lobbyType,
                                     const RelayString& sqlLobbyFilter, const Strings& expectedUsers) {
    Parameters p;
    Common::Hashtable expected = Common::keepStringKeys(customRoomProperties);
    if (maxPlayers != 0) expected.put(nByte{PropertyKey::Room::MAX_PLAYERS}, maxPlayers);
    if (expected.getSize() > 0) putTable(p, PC::ROOM_PROPERTIES, expected);
    if (matchmakingMode != 0) putByte(p, PC::MATCHMAKING_MODE, matchmakingMode);
    putLobby(p, lobbyName, lobbyType);
    if (sqlLobbyFilter.length() > 0) putString(p, PC::LOBBY_SQL_FILTER, sqlLobbyFilter);
    if (expectedUsers.getSize() > 0) put(p, PC::EXPECTED_USERS, stringArray(expectedUsers));
    return OperationRequest(OperationCode::JOIN_RANDOM_ROOM, std::move(p));
}

OperationRequest buildLeaveRoom(bool willComeBack, bool sendAuthCookie) {
    Parameters p;
    if (willComeBack) putBool(p, PC::IS_COMING_BACK, true);
    putCookieOnly(p, sendAuthCookie);
    return OperationRequest(OperationCode::LEAVE_ROOM, std::move(p));
}

OperationRequest buildAuthenticate(const RelayString& appID, const RelayString& appVersion,
                                   const AuthenticationValues& authenticationValues, bool lobbyStats,
                                   const RelayString& regionCode) {
    Parameters p;
    if (lobbyStats) putBool(p, PC::LOBBY_STATS, true);
    if (authenticationValues.getToken().length() > 0) {
        putString(p, PC::TOKEN, authenticationValues.getToken());
        return OperationRequest(OperationCode::AUTHENTICATE, std::move(p));
    }
    putIdentity(p, appID, appVersion, authenticationValues, regionCode);
    return OperationRequest(OperationCode::AUTHENTICATE, std::move(p));
}

OperationRequest buildAuthenticateOnce(const RelayString& appID, const RelayString& appVersion,
                                       nByte connectionProtocol, nByte encryptionMode,
                                       const AuthenticationValues& authenticationValues, bool lobbyStats,
                                       const RelayString& regionCode) {
    Parameters p;
    putIdentity(p, appID, appVersion, authenticationValues, regionCode);
    Common::Dictionary<Object, Object> options;
    if (lobbyStats) options.put(ValueObject<nByte>(PC::LOBBY_STATS), ValueObject<bool>(true));
    if (options.getSize() > 0)
        put(p, PC::AUTHENTICATION_OPTIONS, ValueObject<Common::Dictionary<Object, Object>>(options));
    putByte(p, PC::ENCRYPTION_MODE, encryptionMode);
    putByte(p, PC::CONNECTION_PROTOCOL, connectionProtocol);
    return OperationRequest(OperationCode::AUTHENTICATE_ONCE, std::move(p));
}

OperationRequest buildFindFriends(const RelayString* friendsToFind, short count) {
    Parameters p;
    put(p, PC::FRIEND_USER_IDS, ValueObject<const RelayString*>(friendsToFind, friendsToFind && count > 0 ? count : 0));
    return OperationRequest(OperationCode::FIND_FRIENDS, std::move(p));
}

OperationRequest buildLobbyStats(const Common::RelayVector<LobbyStatsRequest>& lobbiesToQuery) {
    Parameters p;
    const unsigned int n = lobbiesToQuery.getSize();
    if (n == 0) return OperationRequest(OperationCode::LOBBY_STATS, std::move(p));
    Strings names(n);
    Common::RelayVector<nByte> types(n);
    for (unsigned int i = 0; i < n; ++i) {
        names.append(lobbiesToQuery[i].getName());
        types.append(lobbiesToQuery[i].getType());
    }
    put(p, PC::LOBBY_NAMES, stringArray(names));
    put(p, PC::LOBBY_TYPES, byteArray(types));
    return OperationRequest(OperationCode::LOBBY_STATS, std::move(p));
}

OperationRequest buildChangeInterestGroups(const Common::RelayVector<nByte>* groupsToRemove,
                                           const Common::RelayVector<nByte>* groupsToAdd) {
    Parameters p;
    if (groupsToRemove) put(p, PC::REMOVE_GROUPS, byteArray(*groupsToRemove));
    if (groupsToAdd) put(p, PC::ADD_GROUPS, byteArray(*groupsToAdd));
    return OperationRequest(OperationCode::CHANGE_GROUPS, std::move(p));
}

OperationRequest buildGetRegions(const RelayString& appID) {
    Parameters p;
    putString(p, PC::APPLICATION_ID, appID);
    return OperationRequest(OperationCode::GET_REGIONS, std::move(p));
}

OperationRequest buildSetPlayerProperties(int playerNumber, const Common::Hashtable& properties,
                                          const Common::Hashtable& expectedProperties, const WebFlags& webFlags) {
    Parameters p;
    putTable(p, PC::PROPERTIES, properties);
    putInt(p, PC::PLAYER_NUMBER, playerNumber);
    putBool(p, PC::BROADCAST, true);
    if (expectedProperties.getSize() > 0) putTable(p, PC::EXPECTED_VALUES, expectedProperties);
    putWebForward(p, webFlags);
    return OperationRequest(OperationCode::SET_PROPERTIES, std::move(p));
}

OperationRequest buildSetRoomProperties(const Common::Hashtable& properties,
                                        const Common::Hashtable& expectedProperties, const WebFlags& webFlags) {
    Parameters p;
    putTable(p, PC::PROPERTIES, properties);
    putBool(p, PC::BROADCAST, true);
    if (expectedProperties.getSize() > 0) putTable(p, PC::EXPECTED_VALUES, expectedProperties);
    putWebForward(p, webFlags);
    return OperationRequest(OperationCode::SET_PROPERTIES, std::move(p));
}

bool isCacheSliceOperation(const RaiseEventOptions& options) {
    return options.getEventCaching() >= kSliceIncreaseIndex && options.getEventCaching() <= kSliceRemoveUpToIndex;
}

OperationRequest buildRaiseEvent(const Object& eventData, nByte eventCode, const RaiseEventOptions& options) {
    return buildRaiseEvent(Object(eventData), eventCode, options);
}

OperationRequest buildRaiseEvent(Object&& eventData, nByte eventCode, const RaiseEventOptions& options) {
    Parameters p;
    p.ensureCapacity(5);
    if (isCacheSliceOperation(options)) {
        putByte(p, PC::EVENT_CACHING, options.getEventCaching());
        if (options.getEventCaching() != kSliceIncreaseIndex)
            putInt(p, PC::CACHE_SLICE_INDEX, options.getCacheSliceIndex());
        return OperationRequest(OperationCode::RAISE_EVENT, std::move(p));
    }
    put(p, PC::EVENT_DATA, std::move(eventData));
    putByte(p, PC::EVENT_CODE, eventCode);
    if (options.getEventCaching() != 0) putByte(p, PC::EVENT_CACHING, options.getEventCaching());
    if (options.getNumTargetPlayers() > 0)
        put(p, PC::TARGET_PLAYERS,
              ValueObject<const int*>(options.getTargetPlayers(), static_cast<int>(options.getNumTargetPlayers())));
    else if (options.getInterestGroup() != 0)
        putByte(p, PC::INTEREST_GROUP, options.getInterestGroup());
    else if (options.getReceiverGroup() != 0)
        putByte(p, PC::RECEIVER_GROUP, options.getReceiverGroup());
    putWebForward(p, options.getWebFlags());
    return OperationRequest(OperationCode::RAISE_EVENT, std::move(p));
}

OperationRequest buildWebRpc(const RelayString& path, const Object& parameters, bool sendAuthCookie) {
    Parameters p;
    putString(p, PC::WEB_RPC_PATH, path);
    put(p, PC::WEB_RPC_PARAMETERS, Object(parameters));
    putCookieOnly(p, sendAuthCookie);
    return OperationRequest(OperationCode::WEB_RPC, std::move(p));
}

RelayString loggedRequestText(const OperationRequest& request) {
    RelayString out(L"OperationRequest - operationCode: ");
    out += static_cast<unsigned int>(request.operationCode());
    out += L" {";
    const Parameters& p = request.parameters();
    for (unsigned int i = 0; i < p.getSize(); ++i) {
        if (i) out += L", ";
        const nByte key = ValueObject<nByte>(p.keys()[i]).getValueCopy();
        out += static_cast<unsigned int>(key);
        out += L"=";
        if (key == PC::TOKEN || key == PC::CLIENT_AUTHENTICATION_PARAMETERS || key == PC::CLIENT_AUTHENTICATION_DATA)
            out += AuthenticationValues::MASK;
        else
            p.getHashtable()[i].toString(out, false);
    }
    out += L"}";
    return out;
}

}  // namespace RelayKit::LoadBalancing
