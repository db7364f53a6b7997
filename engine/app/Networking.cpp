#include "engine/app/Networking.h"

namespace keld {

namespace {

INetworking*& installedNetworking() {
    static INetworking* installed = nullptr;
    return installed;
}

INetworking* defaultNetworking() {
    static auto* const networking = new INetworking();  // never destroyed
    return networking;
}

}  // namespace

INetworking::INetworking() { className_ = "INetworking"; }

INetworking::~INetworking() = default;

INetworking* INetworking::getInstance() {
    INetworking* installed = installedNetworking();
    return installed ? installed : defaultNetworking();
}

void INetworking::setInstance(INetworking* networking) {
    if (networking && networking == installedNetworking()) return;
    resetInstance();
    if (networking && networking != defaultNetworking()) installedNetworking() = networking;
}

void INetworking::resetInstance() {
    INetworking* previous = installedNetworking();
    installedNetworking() = nullptr;
    delete previous;
}

}  // namespace keld
