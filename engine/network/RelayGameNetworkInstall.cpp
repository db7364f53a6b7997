#include "engine/network/RelayGameNetworkInstall.h"

#include <memory>

#include "engine/app/LockstepTurns.h"
#include "engine/network/GenericOSPluginRelayGameNetwork.h"
#include "engine/network/Lockstep.h"

namespace keld {

namespace {

// The lockstep the install made; the seam does not own it.
std::unique_ptr<Lockstep>& installedRelayLockstep() {
    static std::unique_ptr<Lockstep> turns;
    return turns;
}

}  // namespace

GenericOSPluginRelayGameNetwork* installRelayGameNetwork() {
    removeRelayGameNetwork();
    auto* network = new GenericOSPluginRelayGameNetwork();
    IGameNetwork::setInstance(network);
    installedRelayLockstep() = std::make_unique<Lockstep>(network);
    setLockstep(installedRelayLockstep().get());
    return network;
}

void removeRelayGameNetwork() {
    std::unique_ptr<Lockstep>& turns = installedRelayLockstep();
    if (turns) {
        if (&lockstep() == turns.get()) setLockstep(nullptr);
        turns.reset();
    }
    if (dynamic_cast<GenericOSPluginRelayGameNetwork*>(IGameNetwork::instance())) IGameNetwork::resetInstance();
}

}  // namespace keld
