#include "relay/client/PuncherClient.h"

namespace RelayKit::LoadBalancing::Internal {

PuncherClient::PuncherClient(Client* client, Listener* listener, const Common::Logger& logger)
    : client_(client), listener_(listener), logger_(logger) {}

PuncherClient::~PuncherClient() = default;

bool PuncherClient::startPunch(int playerNumber) {
    (void)playerNumber;
    RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"startPunch: puncher is not initialized");
    return false;
}

bool PuncherClient::processRelayPackage(const std::vector<Common::nByte>& package, int senderNumber) {
    (void)package;
    (void)senderNumber;
    return false;
}

void PuncherClient::service() {}

}  // namespace RelayKit::LoadBalancing::Internal
