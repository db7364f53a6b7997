#pragma once
// The process's default game network: a GameNetwork named "IGameNetwork",
// made before main and made the seam's default (what resetInstance returns
// to), with the network status that follows the current network. Never
// destroyed.

namespace keld {

class GameNetwork;

// Makes both on first use and installs them; the same network afterwards.
GameNetwork& defaultGameNetwork();

}  // namespace keld
