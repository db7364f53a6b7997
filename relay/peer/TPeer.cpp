#include "relay/peer/TPeer.h"

#include "relay/common/OperationResponse.h"
#include "relay/common/RelayTime.h"
#include "relay/common/ValueObject.h"
#include "relay/peer/RegionPing.h"
#include "relay/peer/StatusCode.h"
#include "relay/peer/TConnect.h"

namespace RelayKit::Transport::Internal {

using Common::nByte;

namespace {

uint32_t readBigEndian32(const nByte* bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

void writeBigEndian32(nByte* bytes, uint32_t value) {
    bytes[0] = static_cast<nByte>(value >> 24);
    bytes[1] = static_cast<nByte>(value >> 16);
    bytes[2] = static_cast<nByte>(value >> 8);
    bytes[3] = static_cast<nByte>(value);
}

int intParameter(const Common::OperationResponse& response, nByte key) {
    return Common::ValueObject<int>(response.findParameter(key)).getValueCopy();
}

}  // namespace

TPeer::TPeer(PeerData& data, Common::Logger& logger) : PeerBase(data, logger, ConnectionProtocol::TCP, 0) {}

TPeer::~TPeer() = default;

bool TPeer::connect(const Common::RelayString& serverAddress, const Common::RelayString& applicationId,
                    const Common::Object& customInitData) {
    if (!connection_) connection_ = createConnection(this);
    static_cast<TConnect*>(connection_)->setMaxMessageSize(data_.getMaxIncomingMessageSize());
    if (!connectCommon(serverAddress, applicationId, customInitData)) return false;
    // Connecting from here on: a second connect is refused and a
    // disconnect stops the attempt.
    state_ = PeerState::CONNECTING;
    return true;
}

void TPeer::disconnect() {
    if (state_ == PeerState::DISCONNECTED || state_ == PeerState::DISCONNECTING) return;
    clearAllQueues();
    stopConnection();
    reportStatus(StatusCode::DISCONNECTED);
}

void TPeer::reset() {
    PeerBase::reset();
    // Frames of an earlier connection must not lead the next one's init.
    clearAllQueues();
    lastPingTime_ = Common::getTimeMs();
}

void TPeer::onConnect(int error) {
    PeerBase::onConnect(error);
    if (error || state_ == PeerState::CONNECTED) return;
    std::vector<nByte> frame(FRAME_HEADER_SIZE, 0);
    frame[0] = TcpFrameReader::FRAME_MAGIC;
    frame.insert(frame.end(), initRequest_.begin(), initRequest_.end());
    send(SendCommand::RELIABLE, frame.data(), static_cast<int>(frame.size()), 0);
    if (statisticsRunning()) outgoingStats_.countCommand(CommandKind::CONTROL, static_cast<int>(frame.size()));
    state_ = PeerState::CONNECTING;
    sendOutgoingCommands();
}

void TPeer::onReceiveData(nByte* bytes, int length, int error) {
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"length = %d, error = %d", length, error);
    if (error) {
        state_ = PeerState::LOST;
        reportStatus(StatusCode::RECEIVE_FAILED);
        onDisconnected();
        return;
    }
    if (!bytes || length <= 0) return;
    const uint32_t now = Common::getTimeMs();
    lastReceiveClock_ = now;
    if (statisticsRunning()) {
        incomingStats_.countPacket();
        incomingStats_.addCommandsInPackets(1);
        incomingStats_.countCommand(CommandKind::RELIABLE, length);
    }
    if (bytes[0] == MessageType::MAGIC) {
        incoming_.emplace_back(bytes, static_cast<uint32_t>(length));
        if (incoming_.size() == data_.getWarningLimit(PeerData::INCOMING_RELIABLE))
            reportStatus(StatusCode::INCOMING_RELIABLE_WARNING);
    } else if (bytes[0] == TcpFrameReader::PING_MAGIC) {
        if (length < PING_ANSWER_SIZE) {
            RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"a ping answer of %d bytes is too short", length);
        } else {
            updateTime(readBigEndian32(bytes + 1), readBigEndian32(bytes + 5));
            if (statisticsRunning()) incomingStats_.countCommand(CommandKind::CONTROL, PING_ANSWER_SIZE);
        }
    } else {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"Magic number should be 0xF0 or 0xF3, but it is: 0x%X",
                  static_cast<unsigned int>(bytes[0]));
    }
    lastReceiveTime_ = now;
}

void TPeer::updateTime(uint32_t serverTime, uint32_t echoedClientTime) {
    const uint32_t now = Common::getTimeMs();
    const int sample = static_cast<int>(now - echoedClientTime);
    // An echo from the future is no measurement: it would become the round
    // trip and skew the offset.
    if (sample < 0) {
        RELAY_LOG(logger_, Common::DebugLevel::WARNINGS, L"ignored: a time answer with a negative round trip %d", sample);
        return;
    }
    if (!serverTimeKnown_) roundTripTime_ = sample;
    updateRoundTripTimeAndVariance(sample);
    if (!serverTimeKnown_) {
        serverTimeOffset_ = static_cast<int>(serverTime + static_cast<uint32_t>(sample >> 1) - now);
        serverTimeKnown_ = true;
    }
}

void TPeer::onTimeResponse(const Common::OperationResponse& response) {
    updateTime(static_cast<uint32_t>(intParameter(response, 2)), static_cast<uint32_t>(intParameter(response, 1)));
}

void TPeer::sendPing() {
    if (!connection_) return;
    nByte ping[PING_SIZE] = {TcpFrameReader::PING_MAGIC};
    writeBigEndian32(ping + 1, Common::getTimeMs());
    // No socket, no report to wait for.
    if (connection_->send(ping, PING_SIZE) == ConnectResult::NO_SOCKET) return;
    waitingForSend_ = true;
    if (statisticsRunning()) outgoingStats_.countCommand(CommandKind::CONTROL, PING_SIZE);
}

void TPeer::serviceBasic() {
    PeerBase::serviceBasic();
    const uint32_t now = Common::getTimeMs();
    const int silence = state_ == PeerState::CONNECTED ? static_cast<int>(now - lastReceiveTime_) : 0;
    if (silence > data_.getDisconnectTimeout()) {
        RELAY_LOG(logger_, Common::DebugLevel::INFO, L"disconnect due to a timeout - time: %d   time of last receive: %d",
                  static_cast<int>(now), static_cast<int>(lastReceiveTime_));
        state_ = PeerState::LOST;
        reportStatus(StatusCode::TIMEOUT);
        onDisconnected();
    } else if (silence > data_.getPingInterval()) {
        sendPing();
    }
}

bool TPeer::sendOutgoingCommands() {
    if (statisticsRunning()) gameLevelStats_.sendOutgoingCommandsCalled();
    if (state_ == PeerState::DISCONNECTED || waitingForSend_ || !connection_) return false;
    const uint32_t now = Common::getTimeMs();
    const int pingInterval = data_.getPingInterval();
    if (state_ == PeerState::CONNECTED && outgoing_.empty() && pingInterval > 0 &&
        static_cast<int>(now - lastPingTime_) > pingInterval) {
        RELAY_LOG(logger_, Common::DebugLevel::ALL, L"adding PING");
        sendPing();
        lastPingTime_ = now;
    }
    if (outgoing_.empty()) return false;
    waitingForSend_ = true;
    lastPingTime_ = now;
    int handed = 0;
    while (!outgoing_.empty()) {
        const Operation& frame = outgoing_.front();
        if (connection_->send(frame.data(), static_cast<int>(frame.size())) == ConnectResult::WOULD_BLOCK) break;
        outgoing_.pop_front();
        ++handed;
    }
    if (statisticsRunning() && handed > 0) {
        outgoingStats_.countPacket();
        outgoingStats_.addCommandsInPackets(handed);
    }
    return false;
}

bool TPeer::sendAcksOnly() {
    if (statisticsRunning()) gameLevelStats_.sendOutgoingCommandsCalled();
    if (state_ != PeerState::CONNECTED || waitingForSend_) return false;
    const uint32_t now = Common::getTimeMs();
    const int pingInterval = data_.getPingInterval();
    if (pingInterval > 0 && static_cast<int>(now - lastPingTime_) > pingInterval) {
        RELAY_LOG(logger_, Common::DebugLevel::ALL, L"adding PING");
        sendPing();
        lastPingTime_ = now;
    }
    return false;
}

bool TPeer::dispatchIncomingCommands() {
    if (statisticsRunning()) gameLevelStats_.dispatchIncomingCommandsCalled();
    if (incoming_.empty()) return false;
    // Taken out first: a listener may disconnect, and so clear the queue,
    // from inside the dispatch.
    const Operation message = std::move(incoming_.front());
    incoming_.pop_front();
    dispatchBytes_ = static_cast<int>(message.size());
    return deserializeOperation(message.data(), static_cast<int>(message.size()));
}

bool TPeer::fetchServerTimestamp() {
    if (!serverTimeRequestAllowed()) return false;
    sendPing();
    return true;
}

bool TPeer::send(nByte commandType, const nByte* payload, int length, nByte channelId) {
    (void)channelId;
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"cType: %d payloadSize: %d", static_cast<int>(commandType), length);
    if (!payload || length <= 0) return false;
    if (length < FRAME_HEADER_SIZE) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"failed: a frame of %d bytes has no room for its header", length);
        return false;
    }
    outgoing_.emplace_back(payload, static_cast<uint32_t>(length));
    nByte* frame = outgoing_.back().data();
    writeBigEndian32(frame + 1, static_cast<uint32_t>(length));
    frame[5] = 0;
    frame[6] = 1;
    if (outgoing_.size() == data_.getWarningLimit(PeerData::OUTGOING_RELIABLE))
        reportStatus(StatusCode::OUTGOING_RELIABLE_WARNING);
    return true;
}

bool TPeer::serializeOperation(const Common::OperationRequest& request, std::vector<nByte>& out, bool encrypt,
                               nByte messageType) {
    std::vector<nByte> message;
    if (!PeerBase::serializeOperation(request, message, encrypt, messageType)) {
        out.clear();
        lastOperationBytes_ = 0;
        return false;
    }
    out.assign(FRAME_HEADER_SIZE, 0);
    out[0] = TcpFrameReader::FRAME_MAGIC;
    out.insert(out.end(), message.begin(), message.end());
    lastOperationBytes_ = static_cast<int>(out.size());
    if (statisticsRunning()) {
        outgoingStats_.countCommand(CommandKind::RELIABLE, lastOperationBytes_);
        gameLevelStats_.countOperation(lastOperationBytes_);
    }
    return true;
}

void TPeer::initCallback() {
    if (state_ == PeerState::CONNECTING) state_ = PeerState::CONNECTED;
    PeerBase::initCallback();
}

void TPeer::clearAllQueues() {
    outgoing_.clear();
    incoming_.clear();
}

TransportConnect* TPeer::createConnection(TransportConnectListener* listener) { return new TConnect(listener); }

const nByte* TPeer::getPingBytes() const { return PING_BYTES; }

}  // namespace RelayKit::Transport::Internal
