#include "relay/peer/PeerBase.h"

#include <openssl/crypto.h>

#include <cstdlib>

#include "relay/common/ANSIString.h"
#include "relay/common/DeSerializer.h"
#include "relay/common/EventData.h"
#include "relay/common/RelayTime.h"
#include "relay/common/Serializer.h"
#include "relay/common/UTF8String.h"
#include "relay/common/ValueObject.h"
#include "relay/peer/PayloadCipher.h"

namespace RelayKit::Transport::Internal {

using Common::nByte;

namespace {

constexpr int kMessageHeader = 2;

// A line under the name of the operation callers know, from a helper.
#define PEER_LOG_AS(logger, level, function, ...) (logger).log((level), __FILE__, (function), true, __LINE__, __VA_ARGS__)

// Reads the parameters of a response or event: a signed 16-bit count,
// then per parameter a key byte and a typed value. False when the count is
// negative or anything runs past the body.
bool readParameters(Common::DeSerializer& reader, Common::Dictionary<nByte, Common::Object>& parameters) {
    if (reader.bytesLeft() < 2) return false;
    const short count = reader.popShort();
    if (count < 0) return false;
    for (short i = 0; i < count; ++i) {
        if (reader.bytesLeft() < 1) return false;
        const nByte key = reader.popByte();
        Common::Object value;
        if (!reader.popObject(value)) return false;
        parameters.put(key, value);
    }
    return true;
}

}  // namespace

PeerBase::PeerBase(PeerData& data, Common::Logger& logger, uint8_t connectionProtocol, int packetHeaderSize)
    : data_(data),
      logger_(logger),
      incomingStats_(packetHeaderSize),
      outgoingStats_(packetHeaderSize),
      pingResults_(std::make_shared<PingResults>()),
      connectionProtocol_(connectionProtocol),
      packetHeaderSize_(packetHeaderSize) {}

PeerBase::~PeerBase() {
    if (connection_) {
        // A resolution still running only lets go once it sees the stop.
        connection_->stopConnection();
        connection_->release();
    }
}

int PeerBase::getPeerState() const {
    if (state_ == PeerState::CONNECTED && !initialised_) return PeerState::INITIALISING;
    if (state_ == PeerState::LOST) return PeerState::DISCONNECTING;
    return state_;
}

int PeerBase::getServerTime() const {
    return serverTimeKnown_ ? static_cast<int>(static_cast<uint32_t>(serverTimeOffset_) + Common::getTimeMs()) : 0;
}

void PeerBase::reportStatus(int statusCode) {
    if (TransportListener* listener = data_.getListener()) listener->onStatusChanged(statusCode);
}

bool PeerBase::connectCommon(const Common::RelayString& serverAddress, const Common::RelayString& applicationId,
                             const Common::Object& customInitData) {
    PEER_LOG_AS(logger_, Common::DebugLevel::INFO, "connect", L"address: %ls", serverAddress.data());
    if (!serverAddress.length()) {
        PEER_LOG_AS(logger_, Common::DebugLevel::ERRORS, "connect", L"failed: invalid parameters");
        return false;
    }
    if (state_ != PeerState::DISCONNECTED) {
        PEER_LOG_AS(logger_, Common::DebugLevel::ERRORS, "connect", L"failed: Peer is already connected!");
        return false;
    }
    if (customInitData.getType() != Common::TypeCode::EG_NULL) {
        // Refused now rather than once the connection is open.
        Common::Serializer probe;
        if (!probe.push(customInitData)) {
            PEER_LOG_AS(logger_, Common::DebugLevel::ERRORS, "connect", L"failed due to a data type, not supported by protocol");
            return false;
        }
    }
    reset();
    serverAddress_ = serverAddress;
    const Common::ANSIString ascii(applicationId.length() ? applicationId : Common::RelayString(L"Lite"));
    data_.setInitApplicationId(ascii.data(), static_cast<int>(ascii.byteSize()));
    initValues_ = InitValues{serverAddress, applicationId, customInitData, data_.getClientIdSelector(), false};
    if (!connection_ || !connection_->startConnection(serverAddress)) {
        PEER_LOG_AS(logger_, Common::DebugLevel::ERRORS, "connect", L"failed: TransportConnect::startConnection() failed.");
        return false;
    }
    return true;
}

void PeerBase::onConnect(int error) {
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"");
    if (error) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"%u", static_cast<unsigned int>(error));
        state_ = PeerState::LOST;
        reportStatus(StatusCode::CONNECT_FAILED);
        onDisconnected();
        return;
    }
    const bool ipv6 = connection_ && connection_->isIPv6();
    initValues_.ipv6 = ipv6;
    data_.setInitIPv6(ipv6);
    prepareInitRequest();
}

void PeerBase::prepareInitRequest() {
    const nByte* plain = data_.getInitBytes();
    if (initValues_.customInitData.getType() == Common::TypeCode::EG_NULL) {
        initRequest_.assign(plain, plain + PeerData::INIT_BYTES_LENGTH);
        return;
    }
    Common::Serializer custom;
    custom.push(initValues_.customInitData);  // checked by the connect
    Common::RelayString text(L"POST /?init=&app=");
    text += initValues_.applicationId;
    text += L"&clientversion=4.1.12.0&protocol=GpBinaryV16&sid=";
    text += static_cast<unsigned int>(plain[4]);
    if (initValues_.ipv6) text += L"&IPv6";
    text += L" HTTP/1.1\r\nHost: ";
    text += initValues_.serverAddress;
    text += L"\r\nContent-Length: ";
    text += custom.getSize();
    text += L"\r\n\r\n";
    const Common::UTF8String head(text);
    initRequest_.assign(head.data(), head.data() + head.byteSize());
    initRequest_.insert(initRequest_.end(), custom.getData(), custom.getData() + custom.getSize());
}

void PeerBase::onSendCompleted(int error) {
    waitingForSend_ = false;
    if (!error) return;
    if (state_ == PeerState::CONNECTING) {
        state_ = PeerState::LOST;
        reportStatus(StatusCode::CONNECT_FAILED);
        onDisconnected();
    } else if (error == ConnectError::NETWORK || error == ConnectError::RESET) {
        state_ = PeerState::LOST;
        reportStatus(StatusCode::CONNECTION_BROKEN);
        onDisconnected();
    } else {
        reportStatus(StatusCode::SEND_ERROR);
    }
}

void PeerBase::service(bool dispatchIncomingCommands) {
    serviceBasic();
    RELAY_LOG(logger_, Common::DebugLevel::ALL, dispatchIncomingCommands ? L"dispatch == true" : L"dispatch == false");
    if (dispatchIncomingCommands) {
        while (this->dispatchIncomingCommands()) {
        }
    }
    while (sendOutgoingCommands()) {
    }
}

void PeerBase::serviceBasic() {
    if (connection_) connection_->service();
    // Taken under the ping lock, reported after it is released: a listener
    // may service the peer again from onPingResponse.
    const std::vector<PingResult> results = pingResults_->takeAll();
    TransportListener* listener = data_.getListener();
    for (const PingResult& result : results) {
        if (listener) listener->onPingResponse(result.address, static_cast<unsigned int>(result.time));
    }
}

bool PeerBase::opCustom(const Common::OperationRequest& request, bool sendReliable, nByte channelId, bool encrypt,
                        nByte messageType) {
    if (encrypt && !data_.getEncryptionAvailable()) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed - exchange keys first to enable encryption!");
        return false;
    }
    if (state_ != PeerState::CONNECTED) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed - call Connect() first!");
        return false;
    }
    if (channelId >= data_.getChannelCount()) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed - channelId %d is out of channel-count bounds %d-%d)",
                  static_cast<int>(channelId), 0, static_cast<int>(data_.getChannelCount()) - 1);
        return false;
    }
    std::vector<nByte> message;
    if (!serializeOperation(request, message, encrypt, messageType) || message.empty()) return false;
    return send(sendReliable ? SendCommand::RELIABLE : SendCommand::UNRELIABLE, message.data(),
                static_cast<int>(message.size()), channelId);
}

bool PeerBase::serializeOperation(const Common::OperationRequest& request, std::vector<nByte>& out, bool encrypt,
                                  nByte messageType) {
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"");
    out.clear();
    const auto& parameters = request.parameters();
    const auto& keys = parameters.keys();
    const unsigned int count = parameters.getSize();
    Common::Serializer body;
    bool ok = count <= 0x7FFF && body.reserve(3);
    if (ok) {
        const nByte code = request.operationCode();
        const short written = static_cast<short>(count);
        body.writeReversed(&code, 1);
        body.writeReversed(&written, 2);
    }
    for (unsigned int i = 0; ok && i < count; ++i) {
        const Common::ValueObject<nByte> key(keys[i]);
        const nByte* keyByte = key.getValueAddress();
        const Common::Object* value = &parameters.getHashtable()[i];
        ok = keyByte && value && body.reserve(1);
        if (ok) {
            body.writeReversed(keyByte, 1);
            ok = body.push(*value);
        }
    }
    if (!ok) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed due to a data type, not supported by protocol");
        return false;
    }
    const bool encrypted = encrypt && data_.getEncryptionAvailable() && data_.getKey();
    out.reserve(kMessageHeader + body.getSize() + (encrypted ? PayloadCipher::BLOCK_SIZE : 0));
    out.push_back(MessageType::MAGIC);
    out.push_back(static_cast<nByte>(encrypted ? messageType | MessageType::ENCRYPTED : messageType));
    if (!encrypted) {
        out.insert(out.end(), body.getData(), body.getData() + body.getSize());
        return true;
    }
    if (!PayloadCipher::encrypt(body.getData(), static_cast<int>(body.getSize()), data_.getKey(), out)) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed: the operation could not be encrypted");
        out.clear();
        return false;
    }
    return true;
}

bool PeerBase::deserializeOperation(const nByte* bytes, int length) {
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"");
    if (!bytes || length < kMessageHeader) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed: UDP/TCP data too short! %d", length);
        return false;
    }
    if (bytes[0] != MessageType::MAGIC) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed: MagicNumber should be 0xF3, but it is %X ",
                  static_cast<unsigned int>(bytes[0]));
        return false;
    }
    const nByte type = bytes[1] & 0x7F;
    const bool encrypted = (bytes[1] & MessageType::ENCRYPTED) != 0;
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"bodyBuff: %d, msgType: %d (event = %d)", length,
              static_cast<int>(type), static_cast<int>(MessageType::EVENT));
    switch (type) {
        case MessageType::INIT_RESPONSE:
            initCallback();
            break;
        case MessageType::OPERATION_RESPONSE:
        case MessageType::INTERNAL_OPERATION_RESPONSE:
            deserializeOperationResponse(bytes, encrypted, length - kMessageHeader, type);
            break;
        case MessageType::EVENT:
            deserializeEvent(bytes, encrypted, length - kMessageHeader);
            break;
        default:
            break;
    }
    return true;
}

bool PeerBase::bodyOf(const nByte* message, bool encrypted, int bodyLength, nByte type, std::vector<nByte>& plain,
                      const nByte*& body, int& length) const {
    if (!encrypted) {
        body = message + kMessageHeader;
        length = bodyLength;
        return true;
    }
    const nByte* key = data_.getKey();
    if (!key || !PayloadCipher::decrypt(message + kMessageHeader, bodyLength, key, plain)) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed: the body of a message of type %d (%d bytes) does not decrypt",
                  static_cast<int>(type), bodyLength);
        return false;
    }
    body = plain.data();
    length = static_cast<int>(plain.size());
    return true;
}

void PeerBase::deserializeOperationResponse(const nByte* message, bool encrypted, int bodyLength, nByte messageType) {
    std::vector<nByte> plain;
    const nByte* body = nullptr;
    int length = 0;
    if (!bodyOf(message, encrypted, bodyLength, messageType, plain, body, length)) return;
    Common::DeSerializer reader(body, static_cast<unsigned int>(length));
    bool ok = reader.bytesLeft() >= 3;
    const nByte code = ok ? reader.popByte() : 0;
    const short returnCode = ok ? reader.popShort() : 0;
    Common::Object debugMessage;
    ok = ok && reader.popObject(debugMessage);
    Common::OperationResponse response(code, returnCode);
    Common::Dictionary<nByte, Common::Object> parameters;
    ok = ok && readParameters(reader, parameters);
    if (!plain.empty()) OPENSSL_cleanse(plain.data(), plain.size());
    if (!ok) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed: a response of type %d ends inside its fields",
                  static_cast<int>(messageType));
        return;
    }
    // Only a plain string is a message; anything else, null included, none.
    if (debugMessage.getType() == Common::TypeCode::STRING && debugMessage.getDimensions() == 0)
        response.setMessage(Common::ValueObject<Common::RelayString>(debugMessage).getValueCopy());
    const auto& keys = parameters.keys();
    for (unsigned int i = 0; i < parameters.getSize(); ++i)
        response.addParameter(Common::ValueObject<nByte>(keys[i]).getValueCopy(), parameters.getHashtable()[i]);

    const bool counting = statisticsRunning();
    if (messageType != MessageType::OPERATION_RESPONSE && messageType != MessageType::INTERNAL_OPERATION_RESPONSE) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"msgType not expected here: %d", static_cast<int>(messageType));
        return;
    }
    if (counting) gameLevelStats_.countResult(dispatchBytes_);
    const uint32_t start = Common::getTimeMs();
    if (messageType == MessageType::INTERNAL_OPERATION_RESPONSE) {
        if (code == InternalOperation::EXCHANGE_KEYS)
            deriveSharedKey(response);
        else if (code == InternalOperation::SERVER_TIME)
            onTimeResponse(response);
    } else if (TransportListener* listener = data_.getListener()) {
        listener->onOperationResponse(response);
    }
    if (counting) gameLevelStats_.updateLongestOpResponseCallback(static_cast<int>(Common::getTimeMs() - start), code);
}

void PeerBase::deserializeEvent(const nByte* message, bool encrypted, int bodyLength) {
    std::vector<nByte> plain;
    const nByte* body = nullptr;
    int length = 0;
    if (!bodyOf(message, encrypted, bodyLength, MessageType::EVENT, plain, body, length)) return;
    Common::DeSerializer reader(body, static_cast<unsigned int>(length));
    bool ok = reader.bytesLeft() >= 1;
    const nByte code = ok ? reader.popByte() : 0;
    Common::EventData::Parameters parameters;
    ok = ok && readParameters(reader, parameters);
    if (!plain.empty()) OPENSSL_cleanse(plain.data(), plain.size());
    if (!ok) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed: an event ends inside its fields");
        return;
    }
    const Common::EventData event(code, parameters);
    const bool counting = statisticsRunning();
    if (counting) gameLevelStats_.countEvent(dispatchBytes_);
    const uint32_t start = Common::getTimeMs();
    if (TransportListener* listener = data_.getListener()) listener->onEvent(event);
    if (counting) gameLevelStats_.updateLongestEventCallback(static_cast<int>(Common::getTimeMs() - start), code);
}

bool PeerBase::establishEncryption() { return exchangeKeys(); }

bool PeerBase::exchangeKeys() {
    auto exchange = std::make_unique<KeyExchange>();
    if (!exchange->generate()) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed: no private value could be made");
        return false;
    }
    const std::vector<nByte>& publicValue = exchange->getPublicValue();
    keyExchange_ = std::move(exchange);
    data_.setEncryptionAvailable(false);
    Common::OperationRequest::Parameters parameters;
    parameters.put(1, Common::ValueObject<const nByte*>(publicValue.data(), static_cast<int>(publicValue.size())));
    const bool queued = opCustom(Common::OperationRequest(InternalOperation::EXCHANGE_KEYS, parameters), true, 0, false,
                                 MessageType::INTERNAL_OPERATION);
    // No answer can come to a request never sent.
    if (!queued) keyExchange_.reset();
    return queued;
}

void PeerBase::deriveSharedKey(const Common::OperationResponse& response) {
    if (!keyExchange_) {
        // Without a private value the shared value would be 1: a key
        // everybody knows. Nothing changes.
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"ignored: an answer to a key exchange that is not running");
        return;
    }
    // The exchange ends with its answer, whatever it says.
    const std::unique_ptr<KeyExchange> exchange = std::move(keyExchange_);
    if (response.returnCode() != 0) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"establishing encryption keys failed. Return code: %d",
                  static_cast<int>(response.returnCode()));
        reportStatus(StatusCode::ENCRYPTION_FAILED);
        return;
    }
    const Common::ValueObject<const nByte*> serverValue(response.findParameter(1));
    const nByte* bytes = serverValue.getValueAddress();
    const int length = bytes ? serverValue.getSize() : 0;
    nByte key[PayloadCipher::KEY_SIZE];
    if (!bytes || !exchange->deriveKey(bytes, length, key)) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS,
                  L"establishing encryption keys failed. Server's public key is NULL or has an unexpected size. Keysize is %d",
                  length);
        reportStatus(StatusCode::ENCRYPTION_FAILED);
        return;
    }
    data_.setKey(key, true);
    OPENSSL_cleanse(key, sizeof key);
    data_.setEncryptionAvailable(true);
    reportStatus(StatusCode::ENCRYPTION_ESTABLISHED);
}

void PeerBase::initCallback() {
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"< read init");
    initialised_ = true;
    fetchServerTimestamp();
    reportStatus(StatusCode::CONNECTED);
}

bool PeerBase::serverTimeRequestAllowed() {
    if (state_ != PeerState::DISCONNECTED && state_ != PeerState::DISCONNECTING) return true;
    PEER_LOG_AS(logger_, Common::DebugLevel::WARNINGS, "fetchServerTimestamp",
              L"called in a disconnected state. The relay client can't fetch the servertime while disconnected and "
              L"will ignore this call. Please repeat it, when you are connected.");
    reportStatus(StatusCode::SEND_ERROR);
    return false;
}

void PeerBase::updateRoundTripTimeAndVariance(int sample) {
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"");
    if (sample < 0) return;
    roundTripTime_ += (sample - roundTripTime_) / 8;
    roundTripTimeVariance_ = std::abs(sample - roundTripTime_) / 4 + (3 * roundTripTimeVariance_) / 4;
}

bool PeerBase::pingServer(const Common::RelayString& address, unsigned int attempts) {
    auto* listener = new PingListener;
    TransportConnect* connection = createConnection(listener);
    if (!connection) {
        delete listener;
        return false;
    }
    return startPingThread(pingResults_, address, static_cast<int>(attempts), getPingBytes(), PING_BYTES_LENGTH,
                           connection, listener);
}

void PeerBase::stopConnection() {
    if (connection_) connection_->stopConnection();
    cleanup();
    timeBase_ = challenge_ = Common::getTimeMs();
}

void PeerBase::cleanup() {
    state_ = PeerState::DISCONNECTED;
    // An exchange of a closed connection gets no answer.
    keyExchange_.reset();
    if (data_.getKeyFromExchange()) data_.clearKey();
}

void PeerBase::reset() {
    cleanup();
    peerId_ = -1;
    timeBase_ = challenge_ = Common::getTimeMs();
    roundTripTime_ = 300;
    roundTripTimeVariance_ = 0;
    waitingForSend_ = false;
    initialised_ = false;
    serverTimeKnown_ = false;
    serverTimeOffset_ = 0;
}

void PeerBase::onDisconnected() {
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"");
    stopConnection();
    reportStatus(StatusCode::DISCONNECTED);
}

void PeerBase::resetTrafficStats() {
    incomingStats_ = TrafficStatsCounter(packetHeaderSize_);
    outgoingStats_ = TrafficStatsCounter(packetHeaderSize_);
    gameLevelStats_ = TrafficStatsGameLevelCounter();
    data_.restartStopwatch();
}

Common::RelayString PeerBase::vitalStatsToString(bool all) const {
    Common::RelayString out(L"Rtt(variance): ");
    out += roundTripTime_;
    out += L"(";
    out += roundTripTimeVariance_;
    out += L"). Ms since last receive: ";
    out += Common::getTimeMs() - lastReceiveClock_;
    out += L". Stats elapsed: ";
    out += data_.stopwatchElapsedMs() / 1000;
    out += L"sec. ";
    out += gameLevelStats_.toStringVitalStats();
    if (all) {
        out += L"Incoming: ";
        incomingStats_.toString(out, false);
        out += L". Outgoing: ";
        outgoingStats_.toString(out, false);
    }
    return out;
}

}  // namespace RelayKit::Transport::Internal

#undef PEER_LOG_AS
