#pragma once
// The one-byte keys of request, response and event parameters. A code the
// protocol uses for more than one thing has one name per meaning, all of
// the same value. The relay server reads the same constants.

#include "relay/common/Object.h"

namespace RelayKit::LoadBalancing::ParameterCode {

enum : Common::nByte {
    FRIEND_USER_IDS = 1,      // find friends: the ids asked for (string array)
    FRIENDS_ONLINE = 1,       // its answer: one online flag per id (bool array)
    FRIEND_ROOMS = 2,         // its answer: the room of each friend (string array)
    ENCRYPTION_DATA = 192,    // Dictionary: 0 the mode, 1 the secret
    ENCRYPTION_MODE = 193,
    AUTHENTICATION_OPTIONS = 194,  // authenticate once: Dictionary over (Object, Object)
    CONNECTION_PROTOCOL = 195,
    CLUSTER = 196,
    NICKNAME = 202,
    MASTER_CLIENT_ID = 203,   // leave event: the new master client
    PLUGINS = 204,
    CACHE_SLICE_INDEX = 205,
    WEB_RPC_RETURN_CODE = 207,
    WEB_RPC_PARAMETERS = 208,
    WEB_RPC_RETURN_DATA = 208,
    WEB_RPC_PATH = 209,
    REGION = 210,             // the region of an authentication
    REGION_CODES = 210,       // get regions: the region codes
    LOBBY_STATS = 211,        // ask for lobby statistics events
    LOBBY_TYPE = 212,
    LOBBY_TYPES = 212,        // lobby statistics (byte array)
    LOBBY_NAME = 213,
    LOBBY_NAMES = 213,        // lobby statistics (string array)
    CLIENT_AUTHENTICATION_DATA = 214,
    JOIN_MODE = 215,          // 1 create when missing, 3 rejoin only
    CLIENT_AUTHENTICATION_PARAMETERS = 216,
    CLIENT_AUTHENTICATION_TYPE = 217,
    APPLICATION_VERSION = 220,
    TOKEN = 221,
    ROOM_LIST = 222,
    MATCHMAKING_MODE = 223,
    APPLICATION_ID = 224,
    USER_ID = 225,
    MASTER_PEER_COUNT = 227,  // application statistics: players on the master
    ROOM_COUNT = 228,
    PLAYER_COUNT = 229,
    ADDRESS = 230,            // the next server; per region in get regions
    EXPECTED_VALUES = 231,    // compare-and-set
    CHECK_USER_ON_JOIN = 232,
    IS_COMING_BACK = 233,     // leave request
    IS_INACTIVE = 233,        // leave event
    WEB_FLAGS = 234,
    PLAYER_TTL = 235,
    EMPTY_ROOM_TTL = 236,
    SUPPRESS_ROOM_EVENTS = 237,
    EXPECTED_USERS = 238,
    ADD_GROUPS = 238,         // interest groups to add (byte array)
    PUBLISH_USER_ID = 239,
    REMOVE_GROUPS = 239,      // interest groups to remove (byte array)
    INTEREST_GROUP = 240,
    CLEANUP_CACHE_ON_LEAVE = 241,
    EVENT_CODE = 244,
    EVENT_DATA = 245,
    LOBBY_SQL_FILTER = 245,   // random join
    AUTHENTICATION_DATA = 245,  // intermediate custom-authentication data
    PUNCH_DATA = 245,         // event 220
    RECEIVER_GROUP = 246,
    EVENT_CACHING = 247,
    ROOM_PROPERTIES = 248,
    PLAYER_PROPERTIES = 249,
    BROADCAST = 250,
    PROPERTIES = 251,
    TARGET_PLAYERS = 252,     // an event's targets; the players of a room
    PLAYER_NUMBERS = 252,
    TARGET_PLAYER = 253,      // property change: 0 the room, else a player
    PLAYER_NUMBER = 254,
    ROOM_NAME = 255,
};

}  // namespace RelayKit::LoadBalancing::ParameterCode
