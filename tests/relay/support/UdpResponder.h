#pragma once
// A scripted relay server for the UDP engine's tests, on 127.0.0.1 or ::1,
// speaking the wire module and keeping its channels with UdpChannel. It
// answers CONNECT with a VERIFYCONNECT (a chosen peerId, the client's
// challenge echoed), acknowledges reliable commands, answers the init
// request, and sends messages reliably (fragmented when large, resent on
// the relay clock until acknowledged) or unreliably, and a DISCONNECT with
// a reason. It can send with a CRC, a wrong CRC or the encrypted flag, drop
// chosen commands, hold its acknowledgements, or, in its lean mode, only
// parse, acknowledge and count. It runs on the test's thread: `pump` reads,
// answers and sends what is due.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "relay/common/DeSerializer.h"
#include "relay/common/OperationRequest.h"
#include "relay/common/RelayTime.h"
#include "relay/common/Serializer.h"
#include "relay/common/ValueObject.h"
#include "relay/peer/UdpChannel.h"
#include "relay/peer/UdpWire.h"
#include "SocketFixtures.h"

class UdpResponder {
public:
    using UdpCommand = RelayKit::Transport::Internal::UdpCommand;
    using UdpChannel = RelayKit::Transport::Internal::UdpChannel;
    using Parameters = RelayKit::Common::OperationRequest::Parameters;
    static constexpr int kChannels = 20;

    explicit UdpResponder(bool ipv6 = false) : ipv6_(ipv6) {
        fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        socklen_t length;
        sockaddr_storage address = socket_fixtures::loopbackAddress(ipv6, length);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        port_ = socket_fixtures::boundPort(fd_);
        for (int i = 0; i <= kChannels; ++i) channels_.emplace_back(static_cast<uint8_t>(i));
        outgoingNumbers_.assign(kChannels + 1, 0);
        unreliableNumbers_.assign(kChannels + 1, 0);
    }
    ~UdpResponder() { close(); }
    UdpResponder(const UdpResponder&) = delete;
    UdpResponder& operator=(const UdpResponder&) = delete;

    std::string address() const { return socket_fixtures::addressText(ipv6_, port_); }
    uint16_t port() const { return port_; }
    // Nothing listens any more: the client's datagrams meet a closed port.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Reads every waiting datagram and answers, then sends what is due.
    // The number of datagrams read.
    size_t pump() {
        size_t got = 0;
        while (fd_ >= 0) {
            uint8_t buffer[2048];
            sockaddr_storage from{};
            socklen_t fromLength = sizeof(from);
            const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0) break;
            client_ = from;
            clientLength_ = fromLength;
            ++got;
            onDatagram(buffer, static_cast<int>(n));
        }
        datagramsReceived += got;
        flush();
        return got;
    }

    // A message to the client on `channel` (255: the internal one).
    void sendReliable(uint8_t channel, const std::vector<uint8_t>& message) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        const size_t index = channelIndex(channel);
        const int total = static_cast<int>(message.size());
        if (total <= W::FRAGMENT_PAYLOAD) {
            UdpCommand c = W::makeCommand(W::CommandType::SEND_RELIABLE, 1, channel, message.data(), total);
            c.reliableSequenceNumber = ++outgoingNumbers_[index];
            pending_.push_back(c);
            return;
        }
        const int count = (total + W::FRAGMENT_PAYLOAD - 1) / W::FRAGMENT_PAYLOAD;
        const uint32_t start = outgoingNumbers_[index] + 1;
        for (int i = 0; i < count; ++i) {
            const int at = i * W::FRAGMENT_PAYLOAD;
            const int piece = total - at < W::FRAGMENT_PAYLOAD ? total - at : W::FRAGMENT_PAYLOAD;
            UdpCommand c = W::makeCommand(W::CommandType::FRAGMENT, 1, channel, message.data() + at, piece);
            c.reliableSequenceNumber = ++outgoingNumbers_[index];
            c.startSequenceNumber = start;
            c.fragmentCount = static_cast<uint32_t>(count);
            c.fragmentNumber = static_cast<uint32_t>(i);
            c.totalLength = static_cast<uint32_t>(total);
            c.fragmentOffset = static_cast<uint32_t>(at);
            pending_.push_back(c);
        }
    }
    void sendUnreliable(uint8_t channel, const std::vector<uint8_t>& message) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        const size_t index = channelIndex(channel);
        UdpCommand c = W::makeCommand(W::CommandType::SEND_UNRELIABLE, 0, channel, message.data(),
                                      static_cast<int>(message.size()));
        c.reliableSequenceNumber = outgoingNumbers_[index];
        c.unreliableSequenceNumber = ++unreliableNumbers_[index];
        unreliable_.push_back(c);
    }
    void sendDisconnect(uint8_t reason) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        UdpCommand c = W::makeCommand(W::CommandType::DISCONNECT, 1, W::INTERNAL_CHANNEL);
        c.detail = reason;
        c.reliableSequenceNumber = ++outgoingNumbers_[kChannels];
        pending_.push_back(c);
    }
    // A datagram of `commands` with this responder's header.
    std::vector<uint8_t> datagram(const std::vector<UdpCommand>& commands) const {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        const bool crc = useCrc || wrongCrc;
        std::vector<uint8_t> bytes(crc ? W::HEADER_SIZE_WITH_CRC : W::HEADER_SIZE, 0);
        for (const UdpCommand& c : commands) W::appendCommand(c, bytes);
        W::DatagramHeader header;
        header.peerId = peerIdToAssign;
        header.flags = encryptedFlag ? W::FLAGS_ENCRYPTED : crc ? W::FLAGS_CRC : W::FLAGS_PLAIN;
        header.commandCount = static_cast<uint8_t>(commands.size());
        header.sentTime = serverTime();
        header.challenge = challengeOverride ? challengeOverride : clientChallenge;
        W::writeHeader(bytes.data(), header);
        if (crc) W::sealCrc(bytes.data(), static_cast<int>(bytes.size()));
        if (wrongCrc) bytes[W::CRC_OFFSET] ^= 0x5A;
        return bytes;
    }
    bool sendRaw(const std::vector<uint8_t>& bytes) {
        if (fd_ < 0 || clientLength_ == 0) return false;
        return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&client_), clientLength_) ==
               static_cast<ssize_t>(bytes.size());
    }
    uint32_t serverTime() const { return serverTimeBase + RelayKit::Common::getTimeMs(); }
    // Reliable commands sent and not yet acknowledged, and those still to go.
    size_t unacknowledged() const { return sent_.size() + pending_.size(); }

    // An event message: code, then parameters.
    static std::vector<uint8_t> event(uint8_t code, const Parameters& parameters) {
        RelayKit::Common::Serializer body;
        field(body, &code, 1);
        writeParameters(body, parameters);
        return message(4, body);
    }
    // An operation message, as a client sends it.
    static std::vector<uint8_t> operation(uint8_t code, const Parameters& parameters) {
        RelayKit::Common::Serializer body;
        field(body, &code, 1);
        writeParameters(body, parameters);
        return message(2, body);
    }
    // An operation response message.
    static std::vector<uint8_t> response(uint8_t code, short returnCode, const Parameters& parameters) {
        RelayKit::Common::Serializer body;
        field(body, &code, 1);
        field(body, &returnCode, 2);
        const uint8_t noMessage = 0x2A;
        field(body, &noMessage, 1);
        writeParameters(body, parameters);
        return message(3, body);
    }
    // The int of parameter `key` of an operation message; -1 when it has none.
    static int operationInt(const std::vector<uint8_t>& message, uint8_t key) {
        if (message.size() < 5 || message[1] != 2) return -1;
        RelayKit::Common::DeSerializer reader(message.data() + 3, static_cast<unsigned int>(message.size() - 3));
        const short count = reader.popShort();
        for (short i = 0; i < count && reader.bytesLeft() > 0; ++i) {
            const uint8_t k = reader.popByte();
            RelayKit::Common::Object value;
            if (!reader.popObject(value)) return -1;
            if (k == key) return RelayKit::Common::ValueObject<int>(value).getValueCopy();
        }
        return -1;
    }

    uint16_t peerIdToAssign = 7;
    uint32_t serverTimeBase = 5000000;
    uint32_t challengeOverride = 0;
    bool answerConnect = true;
    bool answerInit = true;
    bool useCrc = false;
    bool wrongCrc = false;
    bool encryptedFlag = false;
    bool holdAcks = false;
    // Only parses, acknowledges and counts what arrives.
    bool lean = false;
    uint32_t resendMs = 100;
    size_t maxInFlight = 256;
    // Chosen commands are dropped on arrival: neither acknowledged nor taken.
    std::function<bool(const UdpCommand&)> dropIncoming;

    uint32_t clientChallenge = 0;
    size_t datagramsReceived = 0;
    size_t commandsReceived = 0;
    size_t payloadBytesReceived = 0;
    // SENDRELIABLE, SENDUNRELIABLE and FRAGMENT commands, repeats included.
    size_t sendCommandsReceived = 0;
    bool connected = false;
    bool disconnected = false;
    uint8_t disconnectReason = 0;
    // Messages taken in order from each channel: (channel, bytes).
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> messages;
    // Every command received, in arrival order (not in lean mode).
    std::vector<UdpCommand> commands;

private:
    struct Sent {
        UdpCommand command;
        uint32_t lastSent;
    };

    static size_t channelIndex(uint8_t channel) { return channel >= kChannels ? kChannels : channel; }
    static void field(RelayKit::Common::Serializer& body, const void* bytes, unsigned int n) {
        body.reserve(n);
        body.writeReversed(bytes, n);
    }
    static void writeParameters(RelayKit::Common::Serializer& body, const Parameters& parameters) {
        const short count = static_cast<short>(parameters.getSize());
        field(body, &count, 2);
        const auto& keys = parameters.keys();
        for (unsigned int i = 0; i < parameters.getSize(); ++i) {
            const uint8_t k = RelayKit::Common::ValueObject<uint8_t>(keys[i]).getValueCopy();
            field(body, &k, 1);
            body.push(parameters.getHashtable()[i]);
        }
    }
    static std::vector<uint8_t> message(uint8_t type, const RelayKit::Common::Serializer& body) {
        std::vector<uint8_t> out = {0xF3, type};
        out.insert(out.end(), body.getData(), body.getData() + body.getSize());
        return out;
    }

    void onDatagram(uint8_t* bytes, int length) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        W::DatagramHeader header;
        if (!W::readHeader(bytes, length, header)) return;
        int offset = W::HEADER_SIZE;
        if (header.flags == W::FLAGS_CRC) {
            uint32_t incoming = 0;
            uint32_t local = 0;
            if (!W::checkCrc(bytes, length, incoming, local)) return;
            offset = W::HEADER_SIZE_WITH_CRC;
        }
        clientChallenge = header.challenge;
        for (int i = 0; i < header.commandCount; ++i) {
            UdpCommand c;
            uint16_t ignored = 0;
            const int used = W::parseCommand(bytes + offset, length - offset, c, ignored);
            if (!used) break;
            offset += used;
            ++commandsReceived;
            if (dropIncoming && dropIncoming(c)) continue;
            if (!lean) commands.push_back(c);
            if (onCommand(c) && c.isReliable()) acks_.push_back(W::makeAck(c, header.sentTime));
        }
        takeMessages();
    }

    // Whether the command may be acknowledged.
    bool onCommand(const UdpCommand& c) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        switch (c.commandType) {
        case W::CommandType::ACK:
            for (auto it = sent_.begin(); it != sent_.end(); ++it) {
                if (it->command.channelId == c.channelId &&
                    it->command.reliableSequenceNumber == c.ackReceivedReliableSequenceNumber) {
                    sent_.erase(it);
                    break;
                }
            }
            return false;
        case W::CommandType::CONNECT:
            if (answerConnect && !connected) {
                connected = true;
                const uint8_t id[2] = {static_cast<uint8_t>(peerIdToAssign >> 8), static_cast<uint8_t>(peerIdToAssign)};
                UdpCommand v = W::makeCommand(W::CommandType::VERIFYCONNECT, 1, W::INTERNAL_CHANNEL, id, 2);
                v.reliableSequenceNumber = ++outgoingNumbers_[kChannels];
                pending_.push_back(v);
            }
            return true;
        case W::CommandType::DISCONNECT:
            disconnected = true;
            disconnectReason = c.detail;
            return true;
        case W::CommandType::SEND_RELIABLE:
        case W::CommandType::SEND_UNRELIABLE:
        case W::CommandType::FRAGMENT: {
            payloadBytesReceived += c.payload.size();
            ++sendCommandsReceived;
            if (lean) return true;
            const auto queued = channels_[channelIndex(c.channelId)].queueIncoming(c, 0xFFFFFFFFu);
            return queued != UdpChannel::Queued::OUT_OF_WINDOW;
        }
        default:
            return true;
        }
    }

    void takeMessages() {
        for (UdpChannel& channel : channels_) {
            std::vector<uint8_t> message;
            int bytes = 0;
            bool hasPayload = false;
            for (;;) {
                const UdpChannel::Take take = channel.takeNext(0, message, bytes, hasPayload);
                if (take == UdpChannel::Take::NOTHING || take == UdpChannel::Take::MISSING) break;
                if (take != UdpChannel::Take::MESSAGE) continue;
                if (answerInit && message.size() >= 2 && message[0] == 0xF3 && message[1] == 0x00)
                    sendReliable(0, {0xF3, 0x01});
                messages.emplace_back(channel.number(), message);
            }
        }
    }

    void flush() {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        if (fd_ < 0 || clientLength_ == 0) return;
        const uint32_t now = RelayKit::Common::getTimeMs();
        std::vector<UdpCommand> batch;
        int used = W::HEADER_SIZE_WITH_CRC;
        auto add = [&](const UdpCommand& c) {
            const int size = W::wireSize(c);
            if (used + size >= W::MTU || batch.size() == 255) {
                sendRaw(datagram(batch));
                batch.clear();
                used = W::HEADER_SIZE_WITH_CRC;
            }
            batch.push_back(c);
            used += size;
        };
        if (!holdAcks) {
            for (const UdpCommand& ack : acks_) add(ack);
            acks_.clear();
        }
        for (Sent& s : sent_) {
            if (now - s.lastSent < resendMs) continue;
            s.lastSent = now;
            add(s.command);
        }
        while (!pending_.empty() && sent_.size() < maxInFlight) {
            add(pending_.front());
            sent_.push_back({pending_.front(), now});
            pending_.pop_front();
        }
        for (const UdpCommand& c : unreliable_) add(c);
        unreliable_.clear();
        if (!batch.empty()) sendRaw(datagram(batch));
    }

    bool ipv6_;
    int fd_ = -1;
    uint16_t port_ = 0;
    sockaddr_storage client_{};
    socklen_t clientLength_ = 0;
    std::vector<UdpChannel> channels_;
    std::vector<uint32_t> outgoingNumbers_;
    std::vector<uint32_t> unreliableNumbers_;
    std::deque<UdpCommand> pending_;
    std::vector<UdpCommand> unreliable_;
    std::deque<Sent> sent_;
    std::vector<UdpCommand> acks_;
};
