#include "engine/app/GameNetwork.h"

namespace keld {

namespace {

IGameNetwork*& installedGameNetwork() {
    static IGameNetwork* installed = nullptr;
    return installed;
}

IGameNetwork* defaultGameNetwork() {
    static auto* const network = new IGameNetwork();  // never destroyed
    return network;
}

}  // namespace

IGameNetwork::IGameNetwork() { className_ = "IGameNetwork"; }

IGameNetwork::~IGameNetwork() = default;

IGameNetwork* IGameNetwork::instance() {
    IGameNetwork* installed = installedGameNetwork();
    return installed ? installed : defaultGameNetwork();
}

void IGameNetwork::setInstance(IGameNetwork* network) {
    if (network && network == installedGameNetwork()) return;
    resetInstance();
    if (network && network != defaultGameNetwork()) installedGameNetwork() = network;
}

void IGameNetwork::resetInstance() {
    IGameNetwork* previous = installedGameNetwork();
    installedGameNetwork() = nullptr;
    delete previous;
}

}  // namespace keld
