#pragma once
// What the program installs for online play: the relay game network as the
// current IGameNetwork and a Lockstep over it as the current lockstep.
// The program registers install on INITIALIZE_INTERFACES and remove on
// QUIT; tests that boot an application keep the default network unless
// they install one this way.

namespace keld {

class GenericOSPluginRelayGameNetwork;

// Both made and made current; the network is returned (owned by the seam).
GenericOSPluginRelayGameNetwork* installRelayGameNetwork();
// Both removed (and deleted) when they are still the current ones.
void removeRelayGameNetwork();

}  // namespace keld
