#pragma once
// The load-balancing client's states and how it picks a region.

namespace RelayKit::LoadBalancing {

namespace ClientState {
enum : int {
    Initial = 0,
    Idle = 1,
    ConnectingToNameServer = 2,
    ConnectedToNameServer = 3,
    LeavingNameServer = 4,
    ConnectingToMaster = 5,
    ConnectedToMaster = 6,
    AwaitingAuthenticationStep = 7,
    Authenticated = 8,
    InLobby = 9,
    LeavingMasterForGame = 10,
    ConnectingToGameServer = 11,
    ConnectedToGameServer = 12,
    JoiningRoom = 14,
    InRoom = 15,
    LeavingRoom = 16,
    LeavingGameServer = 18,
    ReconnectingToMaster = 19,
    ReconnectedToMaster = 20,
    ReauthenticatedOnMaster = 21,
    Disconnecting = 22,
};
}  // namespace ClientState

namespace RegionSelectionMode {
enum : unsigned char { FIRST = 0, SELECT = 1, LOWEST_PING = 2 };
}  // namespace RegionSelectionMode

}  // namespace RelayKit::LoadBalancing
