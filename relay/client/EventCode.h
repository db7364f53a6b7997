#pragma once
// The codes of the events the relay service pushes that the client handles
// itself; every other code is a custom event of the game.

#include "relay/common/Object.h"

namespace RelayKit::LoadBalancing::EventCode {

enum : Common::nByte {
    JOIN = 255,
    LEAVE = 254,
    PROPERTIES_CHANGED = 253,
    CACHE_SLICE_CHANGED = 250,
    ROOM_LIST = 230,
    ROOM_LIST_UPDATE = 229,
    APP_STATS = 226,
    LOBBY_STATS = 224,
    TOKEN_UPDATE = 223,
    PUNCH_DATA = 220,
};

}  // namespace RelayKit::LoadBalancing::EventCode
