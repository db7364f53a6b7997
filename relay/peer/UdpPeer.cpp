#include "relay/peer/UdpPeer.h"

#include "relay/peer/RegionPing.h"
#include "relay/peer/StatusCode.h"
#include "relay/peer/UdpConnect.h"
#include "relay/peer/UdpWire.h"

namespace RelayKit::Transport::Internal {

using Common::nByte;
namespace Type = UdpWire::CommandType;
namespace Flags = UdpWire::CommandFlags;

namespace {

// A line under the name of the operation it belongs to, from a helper.
#define UDP_LOG_AS(logger, level, function, ...) (logger).log((level), __FILE__, (function), true, __LINE__, __VA_ARGS__)

bool udpTimeAfter(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

}  // namespace

UdpPeer::UdpPeer(PeerData& data, Common::Logger& logger)
    : PeerBase(data, logger, ConnectionProtocol::UDP, PACKET_HEADER_SIZE),
      lastRestart_(static_cast<int>(Common::getTimeMs() - static_cast<uint32_t>(data.getDisconnectTimeout()))) {}

UdpPeer::~UdpPeer() = default;

bool UdpPeer::connect(const Common::RelayString& serverAddress, const Common::RelayString& applicationId,
                      const Common::Object& customInitData) {
    if (!connection_) connection_ = createConnection(this);
    if (!connectCommon(serverAddress, applicationId, customInitData)) return false;
    // Connecting from here on: a second connect is refused and a
    // disconnect stops the attempt.
    state_ = PeerState::CONNECTING;
    return true;
}

void UdpPeer::reset() {
    PeerBase::reset();
    channels_.clear();
    const int count = data_.getChannelCount();
    channels_.reserve(static_cast<size_t>(count) + 1);
    for (int i = 0; i <= count; ++i)
        channels_.emplace_back(i == count ? UdpWire::INTERNAL_CHANNEL : static_cast<uint8_t>(i));
    datagram_.clear();
    datagram_.shrink_to_fit();
    bytesUsed_ = 0;
    commandsInDatagram_ = 0;
    peerTime_ = nextResendCheck_ = serverSentTime_ = lastAckTime_ = 0;
    ++generation_;
}

void UdpPeer::cleanup() {
    channels_.clear();
    datagram_.clear();
    datagram_.shrink_to_fit();
    acks_.clear();
    sent_.clear();
    ++generation_;
    PeerBase::cleanup();
}

void UdpPeer::clearAllQueues() {
    acks_.clear();
    sent_.clear();
    for (UdpChannel& channel : channels_) channel.clear();
}

UdpChannel* UdpPeer::channelFor(uint8_t channelId) {
    if (channels_.empty()) return nullptr;
    const size_t internal = channels_.size() - 1;
    if (channelId == UdpWire::INTERNAL_CHANNEL) return &channels_[internal];
    return channelId <= internal ? &channels_[channelId] : nullptr;
}

void UdpPeer::onConnect(int error) {
    PeerBase::onConnect(error);
    if (error || state_ == PeerState::CONNECTED) return;
    UdpCommand connectCommand = UdpWire::makeCommand(Type::CONNECT, Flags::RELIABLE, UdpWire::INTERNAL_CHANNEL);
    connectCommand.payload.resize(UdpWire::CONNECT_DATA_SIZE);
    UdpWire::writeConnectData(connectCommand.payload.data(), data_.getChannelCount());
    connectCommand.commandLength = static_cast<uint32_t>(UdpWire::wireSize(connectCommand));
    if (statisticsRunning())
        outgoingStats_.countCommand(CommandKind::CONTROL, static_cast<int>(connectCommand.commandLength));
    queueOutgoingReliableCommand(std::move(connectCommand));
    state_ = PeerState::CONNECTING;
}

bool UdpPeer::send(nByte commandType, const nByte* payload, int length, nByte channelId) {
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"cType: %d payloadSize: %d", static_cast<int>(commandType), length);
    lastOperationBytes_ = 0;
    if (length < 0 || (length > 0 && !payload)) return false;
    if (length > UdpWire::FRAGMENT_PAYLOAD) return sendInFragments(payload, length, channelId);
    const bool reliable = commandType != Type::SEND_UNRELIABLE;
    UdpCommand command = UdpWire::makeCommand(commandType, reliable ? Flags::RELIABLE : Flags::UNRELIABLE, channelId,
                                              payload, length);
    const int size = static_cast<int>(command.commandLength);
    lastOperationBytes_ = size;
    const bool queued = reliable ? queueOutgoingReliableCommand(std::move(command))
                                 : queueOutgoingUnreliableCommand(std::move(command));
    if (queued && statisticsRunning()) {
        outgoingStats_.countCommand(reliable ? CommandKind::RELIABLE : CommandKind::UNRELIABLE, size);
        gameLevelStats_.countOperation(size);
    }
    return queued;
}

bool UdpPeer::sendInFragments(const nByte* payload, int length, nByte channelId) {
    UdpChannel* channel = channelFor(channelId);
    if (!channel) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"channels are NULL");
        return false;
    }
    const int count = (length + UdpWire::FRAGMENT_PAYLOAD - 1) / UdpWire::FRAGMENT_PAYLOAD;
    RELAY_LOG(logger_, Common::DebugLevel::INFO, L"payload will be sent in %d fragments", count);
    const uint32_t start = channel->outgoingReliableSequenceNumber + 1;
    for (int number = 0, offset = 0; number < count; ++number, offset += UdpWire::FRAGMENT_PAYLOAD) {
        const int piece = length - offset < UdpWire::FRAGMENT_PAYLOAD ? length - offset : UdpWire::FRAGMENT_PAYLOAD;
        UdpCommand fragment =
            UdpWire::makeCommand(Type::FRAGMENT, Flags::RELIABLE, channelId, payload + offset, piece);
        fragment.startSequenceNumber = start;
        fragment.fragmentCount = static_cast<uint32_t>(count);
        fragment.fragmentNumber = static_cast<uint32_t>(number);
        fragment.totalLength = static_cast<uint32_t>(length);
        fragment.fragmentOffset = static_cast<uint32_t>(offset);
        const int size = static_cast<int>(fragment.commandLength);
        queueOutgoingReliableCommand(std::move(fragment));
        lastOperationBytes_ += size;
        if (statisticsRunning()) {
            outgoingStats_.countCommand(CommandKind::FRAGMENT, size);
            gameLevelStats_.countOperation(size);
        }
    }
    return true;
}

bool UdpPeer::queueOutgoingReliableCommand(UdpCommand command) {
    UdpChannel* channel = channelFor(command.channelId);
    if (!channel) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"channels are NULL");
        return false;
    }
    if (command.reliableSequenceNumber == 0) command.reliableSequenceNumber = ++channel->outgoingReliableSequenceNumber;
    channel->outgoingReliable.push_back(std::move(command));
    const size_t length = channel->outgoingReliable.size();
    if (length == data_.getWarningLimit(PeerData::OUTGOING_RELIABLE)) {
        RELAY_LOG(logger_, Common::DebugLevel::WARNINGS,
                  L"WARNING! There are %d outgoing messages waiting in the local sendQueue (TransportPeer reliable commands)!",
                  static_cast<int>(length));
        reportStatus(StatusCode::OUTGOING_RELIABLE_WARNING);
    }
    return true;
}

bool UdpPeer::queueOutgoingUnreliableCommand(UdpCommand command) {
    UdpChannel* channel = channelFor(command.channelId);
    if (!channel) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"channels are NULL");
        return false;
    }
    command.reliableSequenceNumber = channel->outgoingReliableSequenceNumber;
    command.unreliableSequenceNumber = ++channel->outgoingUnreliableSequenceNumber;
    channel->outgoingUnreliable.push_back(std::move(command));
    const size_t length = channel->outgoingUnreliable.size();
    if (length == data_.getWarningLimit(PeerData::OUTGOING_UNRELIABLE)) {
        RELAY_LOG(logger_, Common::DebugLevel::WARNINGS,
                  L"WARNING! There are %d outgoing messages waiting in the local sendQueue (TransportPeer unreliable commands)!",
                  static_cast<int>(length));
        reportStatus(StatusCode::OUTGOING_UNRELIABLE_WARNING);
    }
    return true;
}

void UdpPeer::queueOutgoingAcknowledgement(UdpCommand ack) {
    acks_.push_back(std::move(ack));
    if (acks_.size() == data_.getWarningLimit(PeerData::OUTGOING_ACKS)) {
        RELAY_LOG(logger_, Common::DebugLevel::WARNINGS, L"WARNING! There are %d outgoing acknowledgements waiting in the queue!",
                  static_cast<int>(acks_.size()));
        reportStatus(StatusCode::OUTGOING_ACKS_WARNING);
    }
}

void UdpPeer::queueSentReliableCommand(const UdpCommand& command) {
    sent_.push_back(command);
    if (sent_.size() == data_.getWarningLimit(PeerData::SENT_AWAITING_ACK)) {
        RELAY_LOG(logger_, Common::DebugLevel::WARNINGS,
                  L"WARNING! There are %d sent reliable messages waiting for their acknowledgement!",
                  static_cast<int>(sent_.size()));
        reportStatus(StatusCode::SENT_AWAITING_ACK_WARNING);
    }
}

bool UdpPeer::removeSentReliableCommand(uint32_t number, uint8_t channelId, UdpCommand& removed) {
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"removeSentReliableCommand(%d, %d)", static_cast<int>(number),
              static_cast<int>(channelId));
    for (auto it = sent_.begin(); it != sent_.end(); ++it) {
        if (it->reliableSequenceNumber != number || it->channelId != channelId) continue;
        removed = std::move(*it);
        sent_.erase(it);
        if (!sent_.empty()) nextResendCheck_ = sent_.front().sentTime + sent_.front().resendInterval;
        return true;
    }
    if (state_ == PeerState::CONNECTED)
        RELAY_LOG(logger_, Common::DebugLevel::ALL, L"ACK w/o command! ackReceivedReliableSequenceNumber=%d  ackReceivedChannel=%d",
                  static_cast<int>(number), static_cast<int>(channelId));
    return false;
}

int UdpPeer::serializeToBuffer(std::deque<UdpCommand>& queue) {
    size_t written = 0;
    for (; written < queue.size(); ++written) {
        UdpCommand& command = queue[written];
        const int size = UdpWire::wireSize(command);
        if (bytesUsed_ + size >= UdpWire::MTU) {
            RELAY_LOG(logger_, Common::DebugLevel::ALL,
                      L"udp package is full. Commands in Package: %d . Commands left in queue: %d",
                      static_cast<int>(commandsInDatagram_), static_cast<int>(queue.size() - written));
            break;
        }
        UdpWire::writeCommand(command, datagram_.data() + bytesUsed_);
        bytesUsed_ += size;
        ++commandsInDatagram_;
        if (!command.isReliable()) continue;
        command.sentTime = peerTime_;
        ++command.sentCount;
        if (command.resendInterval == 0) {
            command.firstSentTime = peerTime_;
            // At least a millisecond: 0 marks a command never sent, and a
            // round trip of 0 on a fast link would make every send a first.
            const int interval = roundTripTime_ + 4 * roundTripTimeVariance_;
            command.resendInterval = std::max(interval > 0 ? static_cast<uint32_t>(interval) : 1u,
                                              minimumResendInterval());
        } else if (command.sentCount > data_.getFastResends() + 1) {
            command.resendInterval *= 2;
        }
        if (sent_.empty()) nextResendCheck_ = command.sentTime + command.resendInterval;
        queueSentReliableCommand(command);
    }
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(written));
    return static_cast<int>(queue.size());
}

uint32_t UdpPeer::minimumResendInterval() const {
    // The sends a command is allowed, their intervals doubling after the
    // fast resends, span the disconnect time-out: on a round trip of a
    // millisecond the count would otherwise end a link within a fraction of
    // a second of silence.
    const int limit = std::max(0, data_.getSendCountLimit());
    const int fast = static_cast<int>(data_.getFastResends());
    uint64_t multiplier = 1;
    uint64_t span = 0;
    for (int send = 1; send <= limit + 1 && span < (1u << 30); ++send) {
        if (send > fast + 1 && multiplier < (1u << 20)) multiplier *= 2;
        span += multiplier;
    }
    const int timeout = std::max(0, data_.getDisconnectTimeout());
    return std::max<uint32_t>(1u, static_cast<uint32_t>(static_cast<uint64_t>(timeout) / std::max<uint64_t>(span, 1)));
}

bool UdpPeer::startDatagram() {
    if (statisticsRunning()) gameLevelStats_.sendOutgoingCommandsCalled();
    if (state_ == PeerState::DISCONNECTED || waitingForSend_) return false;
    if (datagram_.empty()) datagram_.resize(UdpWire::MTU);
    bytesUsed_ = data_.getUseCrc() ? UdpWire::HEADER_SIZE_WITH_CRC : UdpWire::HEADER_SIZE;
    commandsInDatagram_ = 0;
    peerTime_ = clockPeerTime();
    if (!acks_.empty()) serializeToBuffer(acks_);
    return true;
}

void UdpPeer::sendDatagram() {
    if (statisticsRunning() && commandsInDatagram_ > 0) {
        outgoingStats_.countPacket();
        outgoingStats_.addCommandsInPackets(commandsInDatagram_);
    }
    if (commandsInDatagram_ == 0 || !connection_) return;
    UdpWire::DatagramHeader header;
    header.peerId = static_cast<uint16_t>(peerId_);
    header.flags = data_.getUseCrc() ? UdpWire::FLAGS_CRC : UdpWire::FLAGS_PLAIN;
    header.commandCount = commandsInDatagram_;
    header.sentTime = peerTime_;
    header.challenge = challenge_;
    UdpWire::writeHeader(datagram_.data(), header);
    if (data_.getUseCrc()) UdpWire::sealCrc(datagram_.data(), bytesUsed_);
    if (connection_->send(datagram_.data(), bytesUsed_) != ConnectResult::NO_SOCKET) waitingForSend_ = true;
}

bool UdpPeer::sendOutgoingCommands() {
    if (!startDatagram()) return false;
    const int disconnectTimeout = data_.getDisconnectTimeout();
    for (const UdpCommand& command : sent_) {
        if (command.firstSentTime == UNSET_TIME) continue;
        if (peerTime_ - command.firstSentTime > static_cast<uint32_t>(disconnectTimeout)) {
            UDP_LOG_AS(logger_, Common::DebugLevel::INFO, "checkTimeouts",
                       L"disconnect due to retry timeout (max retry time) peerTime: %d firstSentTime: %d",
                       static_cast<int>(peerTime_), static_cast<int>(command.firstSentTime));
            state_ = PeerState::LOST;
            reportStatus(StatusCode::TIMEOUT);
            disconnect();
            return false;
        }
    }
    if (!sent_.empty() && udpTimeAfter(peerTime_, nextResendCheck_)) {
        UDP_LOG_AS(logger_, Common::DebugLevel::ALL, "checkTimeouts", L"checkTimeouts() sentReliableCommandsIndex: %d",
                   static_cast<int>(sent_.size()));
        for (auto it = sent_.begin(); it != sent_.end(); ++it) {
            if (peerTime_ - it->sentTime <= it->resendInterval) continue;
            if (it->sentCount > data_.getSendCountLimit()) {
                UDP_LOG_AS(logger_, Common::DebugLevel::INFO, "checkTimeouts",
                           L"disconnect due to retry timeout (max retry count)");
                state_ = PeerState::LOST;
                reportStatus(StatusCode::TIMEOUT);
                disconnect();
                return false;
            }
            UDP_LOG_AS(logger_, Common::DebugLevel::ALL, "checkTimeouts",
                       L"resending: peerTime: %d nextResendCheck: %d sentCount: %d firstSentTime: %d",
                       static_cast<int>(peerTime_), static_cast<int>(nextResendCheck_), static_cast<int>(it->sentCount),
                       static_cast<int>(it->firstSentTime));
            UdpCommand resend;
            removeSentReliableCommand(it->reliableSequenceNumber, it->channelId, resend);
            queueOutgoingReliableCommand(std::move(resend));
            break;
        }
    }
    bool left = false;
    const size_t internal = channels_.size() - 1;
    for (size_t turn = 0; turn < channels_.size(); ++turn) {
        UdpChannel& channel = channels_[turn == 0 ? internal : turn - 1];
        if (!channel.outgoingReliable.empty()) {
            left |= serializeToBuffer(channel.outgoingReliable) > 0;
            RELAY_LOG(logger_, Common::DebugLevel::ALL, L"written/used bytes: %d", bytesUsed_);
        }
        if (!channel.outgoingUnreliable.empty()) {
            left |= serializeToBuffer(channel.outgoingUnreliable) > 0;
            RELAY_LOG(logger_, Common::DebugLevel::ALL, L"written/used bytes: %d", bytesUsed_);
        }
    }
    const int pingInterval = data_.getPingInterval();
    if (state_ == PeerState::CONNECTED && sent_.empty() && pingInterval > 0 &&
        static_cast<int>(peerTime_ - lastAckTime_) > pingInterval && bytesUsed_ < UdpWire::MTU) {
        RELAY_LOG(logger_, Common::DebugLevel::ALL, L"adding PING");
        UdpCommand ping = UdpWire::makeCommand(Type::PING, Flags::RELIABLE, UdpWire::INTERNAL_CHANNEL);
        if (statisticsRunning()) outgoingStats_.countCommand(CommandKind::CONTROL, static_cast<int>(ping.commandLength));
        queueOutgoingReliableCommand(std::move(ping));
    }
    sendDatagram();
    return left;
}

bool UdpPeer::sendAcksOnly() {
    if (!startDatagram()) return false;
    const bool left = !acks_.empty();
    if (udpTimeAfter(peerTime_, nextResendCheck_) && !sent_.empty()) {
        UDP_LOG_AS(logger_, Common::DebugLevel::ALL, "checkTimeouts", L"checkTimeouts() sentReliableCommandsIndex: %d",
                   static_cast<int>(sent_.size()));
        for (UdpCommand& command : sent_) {
            if (peerTime_ - command.sentTime <= command.resendInterval) continue;
            command.sentCount = 1;
            command.resendInterval = 0;
            command.sentTime = peerTime_;
            command.firstSentTime = UNSET_TIME;
        }
    }
    sendDatagram();
    return left;
}

bool UdpPeer::fetchServerTimestamp() {
    if (!serverTimeRequestAllowed()) return false;
    return send(Type::SERVER_TIME, nullptr, 0, data_.getChannelCount());
}

void UdpPeer::disconnect() {
    if (state_ == PeerState::DISCONNECTED || state_ == PeerState::DISCONNECTING) return;
    clearAllQueues();
    const bool connected = state_ == PeerState::CONNECTED;
    UdpCommand command = UdpWire::makeCommand(Type::DISCONNECT, connected ? Flags::RELIABLE : Flags::UNSEQUENCED,
                                              UdpWire::INTERNAL_CHANNEL);
    command.detail = state_ == PeerState::LOST ? 2 : 4;
    if (statisticsRunning()) outgoingStats_.countCommand(CommandKind::CONTROL, static_cast<int>(command.commandLength));
    if (connected)
        queueOutgoingReliableCommand(std::move(command));
    else
        queueOutgoingUnreliableCommand(std::move(command));
    sendOutgoingCommands();
    if (connected) {
        state_ = PeerState::DISCONNECTING;
        return;
    }
    stopConnection();
    reportStatus(StatusCode::DISCONNECTED);
}

int UdpPeer::getIncomingReliableCommandsCount() const {
    if (channels_.empty()) return -1;
    size_t count = 0;
    for (size_t i = 0; i + 1 < channels_.size(); ++i) count += channels_[i].incomingReliable.size();
    return static_cast<int>(count);
}

int UdpPeer::getQueuedIncomingCommands() const {
    if (channels_.empty()) return -1;
    size_t count = 0;
    for (size_t i = 0; i + 1 < channels_.size(); ++i)
        count += channels_[i].incomingReliable.size() + channels_[i].incomingUnreliable.size();
    return static_cast<int>(count);
}

int UdpPeer::getQueuedOutgoingCommands() const {
    if (channels_.empty()) return -1;
    size_t count = 0;
    for (size_t i = 0; i + 1 < channels_.size(); ++i)
        count += channels_[i].outgoingReliable.size() + channels_[i].outgoingUnreliable.size();
    return static_cast<int>(count);
}

TransportConnect* UdpPeer::createConnection(TransportConnectListener* listener) { return new UdpConnect(listener); }

const nByte* UdpPeer::getPingBytes() const { return PING_BYTES; }

// Receiving.

void UdpPeer::onReceiveData(nByte* bytes, int length, int error) {
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"length = %d, error = %d", length, error);
    if (error) {
        const Common::RelayTime now(static_cast<int>(Common::getTimeMs()));
        if (now - lastRestart_ < Common::RelayTime(data_.getDisconnectTimeout())) {
            state_ = PeerState::LOST;
            reportStatus(StatusCode::RECEIVE_FAILED);
            onDisconnected();
            return;
        }
        lastRestart_ = now;
        if (connection_) {
            connection_->stopConnection();
            connection_->startConnection(serverAddress_);
        }
        // The stopped socket reports no send any more: waiting for one
        // would hold every later datagram.
        waitingForSend_ = false;
        return;
    }
    if (!bytes || length <= 0) return;
    lastReceiveClock_ = Common::getTimeMs();
    UdpWire::DatagramHeader header;
    if (!UdpWire::readHeader(bytes, length, header)) {
        RELAY_LOG(logger_, Common::DebugLevel::WARNINGS, L"Ignored package of %d bytes: shorter than its header", length);
        return;
    }
    if (header.flags == UdpWire::FLAGS_ENCRYPTED) {
        RELAY_LOG(logger_, Common::DebugLevel::WARNINGS,
                  L"Received an encrypted UDP package on a client that does not support UDP package encryption.");
        return;
    }
    int offset = UdpWire::HEADER_SIZE;
    if (header.flags == UdpWire::FLAGS_CRC) {
        uint32_t incoming = 0;
        uint32_t local = 0;
        if (!UdpWire::checkCrc(bytes, length, incoming, local)) {
            RELAY_LOG(logger_, Common::DebugLevel::WARNINGS, L"Ignored package due to wrong CRC. Incoming: %d Local: %d",
                      static_cast<int>(incoming), static_cast<int>(local));
            return;
        }
        offset = UdpWire::HEADER_SIZE_WITH_CRC;
    }
    RELAY_LOG(logger_, Common::DebugLevel::ALL, L"peerID=%d flags=%d commandCount=%d sentTime=%d mChallenge=0x%X",
              static_cast<int>(header.peerId), static_cast<int>(header.flags), static_cast<int>(header.commandCount),
              static_cast<int>(header.sentTime), header.challenge);
    if (statisticsRunning()) {
        incomingStats_.countPacket();
        incomingStats_.addCommandsInPackets(header.commandCount);
    }
    peerTime_ = clockPeerTime();
    serverSentTime_ = header.sentTime;
    if (header.challenge != challenge_) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"rejected incoming. mChallenge does not fit: %d",
                  static_cast<int>(challenge_));
        return;
    }
    if (header.commandCount > 1)
        RELAY_LOG(logger_, Common::DebugLevel::ALL, L"+++ commandCount: %d", static_cast<int>(header.commandCount));
    parsed_.clear();
    for (int i = 0; i < header.commandCount; ++i) {
        UdpCommand command;
        uint16_t assignedPeerId = 0;
        const int used = UdpWire::parseCommand(bytes + offset, length - offset, command, assignedPeerId);
        if (used == 0) {
            RELAY_LOG(logger_, Common::DebugLevel::ALL, L"!!!countInBuf < 0: %d ()", length - offset);
            break;
        }
        if (command.commandType == Type::VERIFYCONNECT && peerId_ == -1) peerId_ = static_cast<short>(assignedPeerId);
        command.sentTime = header.sentTime;
        offset += used;
        parsed_.push_back(std::move(command));
    }
    // Taken out: a listener called from a command may reconnect, and a new
    // connection's datagrams would land in the same vector.
    std::vector<UdpCommand> commands = std::move(parsed_);
    parsed_.clear();
    const uint32_t generation = generation_;
    for (const UdpCommand& command : commands) {
        const bool acknowledge = execute(command);
        // Whatever follows a command that ended or restarted the connection
        // belongs to no connection: neither acknowledged nor queued.
        if (generation != generation_ || state_ == PeerState::DISCONNECTED) break;
        if (!command.isReliable() || !acknowledge) continue;
        UdpCommand ack = UdpWire::makeAck(command, header.sentTime);
        if (statisticsRunning()) {
            incomingStats_.setTimestampOfLastReliableCommand(static_cast<int>(Common::getTimeMs()));
            outgoingStats_.countCommand(CommandKind::CONTROL, static_cast<int>(ack.commandLength));
        }
        queueOutgoingAcknowledgement(std::move(ack));
    }
    if (parsed_.capacity() < commands.capacity()) {
        commands.clear();
        parsed_ = std::move(commands);
    }
}

bool UdpPeer::execute(const UdpCommand& command) {
    const bool counting = statisticsRunning();
    const int size = static_cast<int>(command.commandLength);
    switch (command.commandType) {
    case Type::ACK: {
        RELAY_LOG(logger_, Common::DebugLevel::ALL, L"CT_ACK");
        if (counting) incomingStats_.countCommand(CommandKind::CONTROL, size);
        incomingStats_.setTimestampOfLastAck(static_cast<int>(Common::getTimeMs()));
        lastAckTime_ = peerTime_;
        peerTime_ = clockPeerTime();
        UdpCommand removed;
        if (!removeSentReliableCommand(command.ackReceivedReliableSequenceNumber, command.channelId, removed)) return true;
        const int sample = static_cast<int>(peerTime_ - command.ackReceivedSentTime);
        // An echo of a time still to come is no measurement.
        if (sample < 0) return true;
        if (removed.commandType == Type::SERVER_TIME) {
            if (sample <= roundTripTime_) {
                serverTimeOffset_ = static_cast<int>(serverSentTime_ + static_cast<uint32_t>(sample >> 1) - Common::getTimeMs());
                serverTimeKnown_ = true;
            } else {
                fetchServerTimestamp();
            }
            return true;
        }
        updateRoundTripTimeAndVariance(sample);
        if (state_ == PeerState::DISCONNECTING && removed.commandType == Type::DISCONNECT) {
            RELAY_LOG(logger_, Common::DebugLevel::ALL, L"DISCONNECT COMPLETE");
            stopConnection();
            reportStatus(StatusCode::DISCONNECTED);
        } else if (removed.commandType == Type::CONNECT) {
            roundTripTime_ = sample;
        }
        return true;
    }
    case Type::VERIFYCONNECT: {
        RELAY_LOG(logger_, Common::DebugLevel::ALL, L"CT_VERIFYCONNECT");
        if (counting) incomingStats_.countCommand(CommandKind::CONTROL, size);
        if (state_ != PeerState::CONNECTING) return true;
        UdpCommand init = UdpWire::makeCommand(Type::SEND_RELIABLE, Flags::RELIABLE, 0, initRequest_.data(),
                                               static_cast<int>(initRequest_.size()));
        if (counting) outgoingStats_.countCommand(CommandKind::CONTROL, static_cast<int>(init.commandLength));
        queueOutgoingReliableCommand(std::move(init));
        state_ = PeerState::CONNECTED;
        return true;
    }
    case Type::DISCONNECT: {
        if (counting) incomingStats_.countCommand(CommandKind::CONTROL, size);
        int status = StatusCode::DISCONNECTED_BY_SERVER;
        if (command.detail == 1) {
            status = StatusCode::DISCONNECTED_BY_SERVER_LOGIC;
        } else if (command.detail == 3) {
            status = StatusCode::DISCONNECTED_BY_SERVER_USER_LIMIT;
        } else {
            RELAY_LOG(logger_, Common::DebugLevel::INFO,
                      L"Info: Server sent disconnect because of a timeout. PeerId: %d   RTT/Variance: %d/%d",
                      static_cast<int>(peerId_), roundTripTime_, roundTripTimeVariance_);
        }
        state_ = PeerState::LOST;
        reportStatus(status);
        disconnect();
        return true;
    }
    case Type::SEND_RELIABLE:
    case Type::SEND_UNRELIABLE: {
        const bool reliable = command.commandType == Type::SEND_RELIABLE;
        RELAY_LOG(logger_, Common::DebugLevel::ALL, reliable ? L"CT_SENDRELIABLE" : L"CT_SENDUNRELIABLE");
        if (counting) incomingStats_.countCommand(reliable ? CommandKind::RELIABLE : CommandKind::UNRELIABLE, size);
        bool acknowledge = true;
        queueIncomingCommand(command, acknowledge);
        return acknowledge;
    }
    case Type::FRAGMENT: {
        if (counting) incomingStats_.countCommand(CommandKind::FRAGMENT, size);
        if (state_ != PeerState::CONNECTED) return true;
        if (!UdpChannel::fragmentAcceptable(command, static_cast<uint32_t>(data_.getMaxIncomingMessageSize()))) {
            RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"Error: Received fragment has bad size");
            // Its number stays marked: the set it belongs to is dropped
            // when reached, and the channel goes on past it.
            UdpChannel* channel = command.isReliable() ? channelFor(command.channelId) : nullptr;
            if (!channel) return true;
            const UdpChannel::Queued queued = channel->queueRefusedFragment(command);
            return queued != UdpChannel::Queued::OUT_OF_WINDOW;
        }
        bool acknowledge = true;
        queueIncomingCommand(command, acknowledge);
        return acknowledge;
    }
    case Type::CONNECT:
    case Type::PING:
        if (counting) incomingStats_.countCommand(CommandKind::CONTROL, size);
        return true;
    default:
        return true;
    }
}

bool UdpPeer::queueIncomingCommand(const UdpCommand& command, bool& acknowledge) {
    acknowledge = true;
    if (channels_.empty()) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"channels are NULL");
        return false;
    }
    UdpChannel* channel = channelFor(command.channelId);
    if (!channel) {
        RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"received command for non-existing channel!");
        return false;
    }
    const bool reliable = command.commandFlags == Flags::RELIABLE;
    const uint32_t limit =
        data_.getWarningLimit(reliable ? PeerData::INCOMING_RELIABLE : PeerData::INCOMING_UNRELIABLE);
    switch (channel->queueIncoming(command, limit)) {
    case UdpChannel::Queued::QUEUED:
        return true;
    case UdpChannel::Queued::QUEUED_AT_LIMIT:
        if (reliable) {
            RELAY_LOG(logger_, Common::DebugLevel::WARNINGS,
                      L"WARNING! There are %d incoming messages waiting in the local incoming reliable message queue of channel %d!",
                      static_cast<int>(limit), static_cast<int>(channel->number()));
            reportStatus(StatusCode::INCOMING_RELIABLE_WARNING);
        } else {
            RELAY_LOG(logger_, Common::DebugLevel::WARNINGS,
                      L"There are %d incoming messages waiting in the local incoming unreliable message queue of channel %d!",
                      static_cast<int>(limit), static_cast<int>(channel->number()));
            reportStatus(StatusCode::INCOMING_UNRELIABLE_WARNING);
        }
        return true;
    case UdpChannel::Queued::OLD_RELIABLE:
        if (reliable)
            RELAY_LOG(logger_, Common::DebugLevel::ALL, L"old pCommand. not saved. incomingReliableSequenceNumber: %d",
                      static_cast<int>(channel->incomingReliableSequenceNumber));
        else
            RELAY_LOG(logger_, Common::DebugLevel::ALL, L"Info: incoming reliable-seq# < dispatched-rel-seq#. not saved.");
        return false;
    case UdpChannel::Queued::OLD_UNRELIABLE:
        RELAY_LOG(logger_, Common::DebugLevel::ALL, L"incoming unreliable-seq# < dispatched-unrel-seq#. not saved.");
        return false;
    case UdpChannel::Queued::DUPLICATE:
        RELAY_LOG(logger_, Common::DebugLevel::ALL,
                  reliable ? L"Info: pCommand was received before. not saved." : L"unreliable pCommand was received before. not saved.");
        return false;
    case UdpChannel::Queued::OUT_OF_WINDOW:
        // Left unacknowledged: the sender resends it as after a loss.
        RELAY_LOG(logger_, Common::DebugLevel::WARNINGS,
                  L"dropped: reliable command %u lies more than %u past the last dispatched %u on channel %d",
                  command.reliableSequenceNumber, UdpChannel::kReceiveWindow, channel->incomingReliableSequenceNumber,
                  static_cast<int>(channel->number()));
        acknowledge = false;
        return false;
    case UdpChannel::Queued::FULL:
        RELAY_LOG(logger_, Common::DebugLevel::WARNINGS, L"dropped: the incoming unreliable queue of channel %d is full",
                  static_cast<int>(channel->number()));
        return false;
    case UdpChannel::Queued::NOT_SEQUENCED:
        return false;
    }
    return false;
}

bool UdpPeer::dispatchIncomingCommands() {
    if (statisticsRunning()) gameLevelStats_.dispatchIncomingCommandsCalled();
    if (channels_.empty()) return false;
    std::vector<nByte> message;
    for (size_t i = 0; i < channels_.size(); ++i) {
        for (;;) {
            int bytes = 0;
            bool hasPayload = false;
            const UdpChannel::Take take =
                channels_[i].takeNext(data_.getUnreliableBacklogLimit(), message, bytes, hasPayload);
            if (take == UdpChannel::Take::NOTHING) break;
            if (take == UdpChannel::Take::BAD_SET) {
                RELAY_LOG(logger_, Common::DebugLevel::ERRORS, L"Error: Received fragment has bad size");
                incomingStats_.countDroppedFragmentSet();
                continue;
            }
            if (take == UdpChannel::Take::MISSING) {
                RELAY_LOG(logger_, Common::DebugLevel::FATAL,
                          L"command.fragmentsRemaining was 0, but not all fragments are found to be combined!");
                return false;
            }
            dispatchBytes_ = bytes;
            if (!hasPayload) return true;
            return deserializeOperation(message.data(), static_cast<int>(message.size()));
        }
    }
    return false;
}

}  // namespace RelayKit::Transport::Internal

#undef UDP_LOG_AS
