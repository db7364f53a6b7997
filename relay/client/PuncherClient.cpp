#include "relay/client/PuncherClient.h"

#include "relay/client/Client.h"
#include "relay/client/EventCode.h"
#include "relay/client/punch/Puncher.h"
#include "relay/common/DeSerializer.h"

namespace RelayKit::LoadBalancing::Internal {

using Common::DebugLevel::ALL;
using Common::DebugLevel::ERRORS;
using Common::DebugLevel::INFO;

PuncherClient::PuncherClient(Client* client, Listener* listener, const Common::Logger& logger)
    : client_(client), listener_(listener), logger_(logger) {}

PuncherClient::~PuncherClient() = default;

bool PuncherClient::initPuncher() {
    puncher_.reset();
    puncher_ = std::make_unique<Transport::Punchthrough::Puncher>(this, logger_);
    const bool ok = puncher_->init(this);
    if (ok)
        RELAY_LOG(logger_, INFO, L"Puncher init OK");
    else
        RELAY_LOG(logger_, ERRORS, L"Failed to init Puncher");
    return ok;
}

bool PuncherClient::startPunch(int playerNumber) {
    if (!puncher_) {
        RELAY_LOG(logger_, ERRORS, L"startPunch: puncher is not initialized");
        return false;
    }
    const bool ok = puncher_->startPunch(playerNumber);
    if (ok)
        RELAY_LOG(logger_, ALL, L"punch started with player %d", playerNumber);
    else
        RELAY_LOG(logger_, ERRORS, L"punch start failed with player %d", playerNumber);
    return ok;
}

bool PuncherClient::processRelayPackage(const std::vector<Common::nByte>& package, int senderNumber) {
    return puncher_ && puncher_->processPackage(package, true, std::nullopt, senderNumber);
}

void PuncherClient::service() {
    if (puncher_) puncher_->service();
}

int PuncherClient::getLocalID() { return client_ ? client_->getLocalPlayer().getNumber() : -1; }

bool PuncherClient::sendRelay(const std::vector<uint8_t>& message, const Common::RelayVector<int>& players) {
    if (message.empty() || !client_) return false;
    RaiseEventOptions options;
    options.setTargetPlayers(players.getCArray(), static_cast<short>(players.getSize()));
    return client_->opRaiseEvent(true, message.data(), static_cast<int>(message.size()), EventCode::PUNCH_DATA,
                                 options);
}

void PuncherClient::onReceive(const std::vector<uint8_t>& bytes, int sender, bool relayed) {
    Common::DeSerializer reader(bytes.data(), static_cast<unsigned int>(bytes.size()));
    Common::Object value;
    if (!reader.pop(value)) {
        RELAY_LOG(logger_, ERRORS, L"user data from player %d holds no value", sender);
        return;
    }
    if (listener_) listener_->onDirectMessageReceived(value, sender, relayed);
}

}  // namespace RelayKit::LoadBalancing::Internal
