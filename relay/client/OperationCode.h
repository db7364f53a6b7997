#pragma once
// The operation codes of the requests the relay client sends. The relay
// server reads the same constants.

#include "relay/common/Object.h"

namespace RelayKit::LoadBalancing::OperationCode {

enum : Common::nByte {
    WEB_RPC = 219,
    GET_REGIONS = 220,
    LOBBY_STATS = 221,
    FIND_FRIENDS = 222,
    JOIN_RANDOM_ROOM = 225,
    JOIN_ROOM = 226,  // also join-or-create
    CREATE_ROOM = 227,
    LEAVE_LOBBY = 228,
    JOIN_LOBBY = 229,
    AUTHENTICATE = 230,
    AUTHENTICATE_ONCE = 231,
    CHANGE_GROUPS = 248,
    SET_PROPERTIES = 252,  // of a player or of the room
    RAISE_EVENT = 253,
    LEAVE_ROOM = 254,
};

}  // namespace RelayKit::LoadBalancing::OperationCode
