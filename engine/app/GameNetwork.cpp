#include "engine/app/GameNetwork.h"

#include "engine/app/ServiceInstance.h"

namespace keld {

namespace {

ServiceInstance<IGameNetwork>& gameNetworkSlot() {
    static ServiceInstance<IGameNetwork> slot;
    return slot;
}

}  // namespace

IGameNetwork::IGameNetwork() { className_ = "IGameNetwork"; }

IGameNetwork::~IGameNetwork() = default;

IGameNetwork* IGameNetwork::instance() { return gameNetworkSlot().current(); }

void IGameNetwork::setInstance(IGameNetwork* network) { gameNetworkSlot().install(network); }

void IGameNetwork::resetInstance() { gameNetworkSlot().reset(); }

}  // namespace keld
