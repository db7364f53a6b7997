#pragma once
// The byte keys of the well-known entries of room and player property
// tables; string keys are the game's own properties.

#include "relay/common/Object.h"

namespace RelayKit::LoadBalancing::PropertyKey {

namespace Room {
enum : Common::nByte {
    MAX_PLAYERS = 255,
    IS_VISIBLE = 254,
    IS_OPEN = 253,
    PLAYER_COUNT = 252,
    REMOVED = 251,  // in room-list updates
    PROPS_LISTED_IN_LOBBY = 250,
    MASTER_CLIENT_ID = 248,
    EXPECTED_USERS = 247,
    DIRECT_MODE = 244,
};
}  // namespace Room

namespace Player {
enum : Common::nByte {
    NAME = 255,
    IS_INACTIVE = 254,
    USER_ID = 253,
};
}  // namespace Player

}  // namespace RelayKit::LoadBalancing::PropertyKey
