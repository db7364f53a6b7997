#include "relay/peer/TransportPeer.h"

#include <algorithm>
#include <atomic>

namespace RelayKit::Transport {

namespace {

std::atomic<TransportPeer::EngineMaker>& installedMaker() {
    static std::atomic<TransportPeer::EngineMaker> maker{nullptr};
    return maker;
}

}  // namespace

void TransportPeer::setEngineMaker(EngineMaker maker) { installedMaker().store(maker); }

TransportPeer::TransportPeer(TransportListener* listener, uint8_t connectionProtocol)
    : logger_(Common::DebugLevel::WARNINGS),
      data_(std::make_unique<Internal::PeerData>(listener, 0)),
      connectionProtocol_(connectionProtocol) {
    logger_.setListener(listener);
    createPeerBase();
}

TransportPeer::~TransportPeer() {
    // The engine refers to the data and the logger: it goes first.
    engine_.reset();
}

void TransportPeer::createPeerBase() {
    if (engine_ && engineProtocol_ == connectionProtocol_) return;
    engine_.reset();
    uint8_t made = connectionProtocol_;
    if (made != Internal::ConnectionProtocol::UDP && made != Internal::ConnectionProtocol::TCP) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"TransportPeer: Unknown ConnectionProtocol: %u. Falling back to UDP.",
                  static_cast<unsigned int>(made));
        made = Internal::ConnectionProtocol::UDP;
    }
    const EngineMaker maker = installedMaker().load();
    engine_ = maker ? maker(made, *data_, logger_) : Internal::makeBuiltInEngine(made, *data_, logger_);
    engineProtocol_ = connectionProtocol_;
}

bool TransportPeer::connect(const Common::RelayString& serverAddress, const Common::RelayString& applicationId) {
    return connect(serverAddress, applicationId, Common::Object());
}

bool TransportPeer::connect(const Common::RelayString& serverAddress, const Common::RelayString& applicationId,
                            const Common::Object& customInitData) {
    createPeerBase();
    // A listener called from inside the engine's connect may replace it.
    const std::shared_ptr<Internal::PeerBase> engine = engine_;
    return engine && engine->connect(serverAddress, applicationId, customInitData);
}

void TransportPeer::disconnect() {
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"");
    const std::shared_ptr<Internal::PeerBase> engine = engine_;
    if (engine) engine->disconnect();
}

void TransportPeer::service(bool dispatchIncomingCommands) {
    // Held for the whole call: a callback may reconnect and replace engine_.
    const std::shared_ptr<Internal::PeerBase> engine = engine_;
    if (engine) engine->service(dispatchIncomingCommands);
}

void TransportPeer::serviceBasic() {
    const std::shared_ptr<Internal::PeerBase> engine = engine_;
    if (engine) engine->serviceBasic();
}

bool TransportPeer::opCustom(const Common::OperationRequest& request, bool sendReliable, Common::nByte channelId,
                             bool encrypt) {
    const std::shared_ptr<Internal::PeerBase> engine = engine_;
    return engine && engine->opCustom(request, sendReliable, channelId, encrypt, Internal::MessageType::OPERATION);
}

bool TransportPeer::sendOutgoingCommands() {
    const std::shared_ptr<Internal::PeerBase> engine = engine_;
    return engine && engine->sendOutgoingCommands();
}

bool TransportPeer::sendAcksOnly() {
    const std::shared_ptr<Internal::PeerBase> engine = engine_;
    return engine && engine->sendAcksOnly();
}

bool TransportPeer::dispatchIncomingCommands() {
    const std::shared_ptr<Internal::PeerBase> engine = engine_;
    return engine && engine->dispatchIncomingCommands();
}

bool TransportPeer::establishEncryption() {
    const std::shared_ptr<Internal::PeerBase> engine = engine_;
    return engine && engine->establishEncryption();
}

void TransportPeer::fetchServerTimestamp() {
    const std::shared_ptr<Internal::PeerBase> engine = engine_;
    if (engine) engine->fetchServerTimestamp();
}

void TransportPeer::resetTrafficStats() {
    if (engine_)
        engine_->resetTrafficStats();
    else
        data_->restartStopwatch();
}

void TransportPeer::resetTrafficStatsMaximumCounters() {
    if (engine_) engine_->resetTrafficStatsMaximumCounters();
}

Common::RelayString TransportPeer::vitalStatsToString(bool all) const {
    return engine_ ? engine_->vitalStatsToString(all) : Common::RelayString();
}

bool TransportPeer::pingServer(const Common::RelayString& address, unsigned int attempts) {
    return engine_ && engine_->pingServer(address, attempts);
}

bool TransportPeer::setEncryptionSecret(const std::vector<Common::nByte>& secret) {
    if (secret.size() < static_cast<size_t>(Internal::PeerData::KEY_SIZE)) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed: the secret holds %d bytes, 32 are needed",
                  static_cast<int>(secret.size()));
        return false;
    }
    data_->setKey(secret.data(), false);
    data_->setEncryptionAvailable(true);
    return true;
}

int TransportPeer::getRoundTripTime() const { return engine_ ? engine_->getRoundTripTime() : 0; }

int TransportPeer::getServerTime() const { return engine_ ? engine_->getServerTime() : 0; }

int TransportPeer::getPeerState() const {
    return engine_ ? engine_->getPeerState() : Internal::PeerState::DISCONNECTED;
}

int TransportPeer::getQueuedOutgoingCommands() const {
    return engine_ ? std::max(0, engine_->getQueuedOutgoingCommands()) : 0;
}

}  // namespace RelayKit::Transport
