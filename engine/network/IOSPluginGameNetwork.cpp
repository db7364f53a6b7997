#include "engine/network/IOSPluginGameNetwork.h"

namespace keld {

IOSPluginGameNetwork::IOSPluginGameNetwork() {
    className_ = "IOSPluginGameNetwork";
    networkKind_ = 0;
}

IOSPluginGameNetwork::~IOSPluginGameNetwork() = default;

std::string IOSPluginGameNetwork::getLocalUnavailableText() {
    return "Local multiplayer not available. Requires either a wifi connection or bluetooth.";
}

void IOSPluginGameNetwork::update() {
    servePlatformRequests();
    GameNetwork::update();
}

void IOSPluginGameNetwork::platformAuthenticatePlayer() {
    // No game service to sign in to: the player plays as a guest.
    onLoginCancelledThreadSafe();
}

}  // namespace keld
