#pragma once
// The UDP engine over a scripted connection and the relay fake clock: every
// datagram the engine hands over is recorded, and the test plays the
// server by building datagrams with the wire module and handing them to
// onReceiveData. Sends are reported completed at the next poll, as a
// socket reports them.

#include <cstdint>
#include <vector>

#include "relay/common/Logger.h"
#include "relay/peer/PeerHarness.h"
#include "relay/peer/UdpPeer.h"
#include "relay/peer/UdpWire.h"
#include "relay/support/RelayFakeClock.h"

class UdpScriptedConnection : public RelayKit::Transport::Internal::TransportConnect {
public:
    using TransportConnect::TransportConnect;
    void service() override {
        if (!reportDue) return;
        reportDue = false;
        listener_->onSendCompleted(0);
    }
    bool startConnection(const RelayKit::Common::RelayString&) override {
        ++starts;
        return true;
    }
    int stopConnection() override {
        ++stops;
        reportDue = false;
        return 0;
    }
    int send(const RelayKit::Common::nByte* bytes, int length) override {
        sends.emplace_back(bytes, bytes + length);
        if (answer != 10) reportDue = true;
        return answer;
    }
    int bytesSent() const override { return 0; }
    int bytesReceived() const override { return 0; }
    bool isIPv6() const override { return false; }

    std::vector<std::vector<uint8_t>> sends;
    int answer = 0;
    bool reportDue = false;
    int starts = 0;
    int stops = 0;
};

class UdpScriptedPeer : public RelayKit::Transport::Internal::UdpPeer {
public:
    UdpScriptedPeer(RelayKit::Transport::Internal::PeerData& data, RelayKit::Common::Logger& logger)
        : UdpPeer(data, logger) {
        connection_ = fake = new UdpScriptedConnection(this);
    }
    void setState(int state) { state_ = state; }
    int roundTrip() const { return roundTripTime_; }
    void setRoundTrip(int rtt, int variance) {
        roundTripTime_ = rtt;
        roundTripTimeVariance_ = variance;
    }
    UdpScriptedConnection* fake;
};

// A datagram as the server sends it, read back, or the engine's read back.
struct UdpDatagram {
    RelayKit::Transport::Internal::UdpWire::DatagramHeader header;
    std::vector<RelayKit::Transport::Internal::UdpCommand> commands;
};

inline UdpDatagram readDatagram(std::vector<uint8_t> bytes) {
    namespace W = RelayKit::Transport::Internal::UdpWire;
    UdpDatagram out;
    if (!W::readHeader(bytes.data(), static_cast<int>(bytes.size()), out.header)) return out;
    int offset = out.header.flags == W::FLAGS_CRC ? W::HEADER_SIZE_WITH_CRC : W::HEADER_SIZE;
    for (int i = 0; i < out.header.commandCount; ++i) {
        RelayKit::Transport::Internal::UdpCommand command;
        uint16_t peerId = 0;
        const int used = W::parseCommand(bytes.data() + offset, static_cast<int>(bytes.size()) - offset, command, peerId);
        if (!used) break;
        offset += used;
        out.commands.push_back(command);
    }
    return out;
}

struct UdpScript {
    using UdpCommand = RelayKit::Transport::Internal::UdpCommand;

    // Level 3: the per-call traces of level 4 would cost most of a long run.
    UdpScript() : data(&listener, 0), logger(3), peer(data, logger) { logger.setListener(&listener); }

    UdpScriptedConnection& connection() { return *peer.fake; }
    const std::vector<std::vector<uint8_t>>& sends() { return peer.fake->sends; }
    UdpDatagram sent(size_t i) { return readDatagram(sends().at(i)); }
    UdpDatagram lastSent() { return readDatagram(sends().back()); }

    // connect and the socket's report: CONNECT queued, state 1.
    void open() {
        peer.connect(RelayKit::Common::RelayString(L"127.0.0.1:5055"), RelayKit::Common::RelayString(L"app"),
                     RelayKit::Common::Object());
        peer.onConnect(0);
    }
    // One service, then one clock step.
    void service() {
        peer.service(true);
        clock.step(1);
    }
    void serviceFor(int ms) {
        for (int i = 0; i < ms; ++i) service();
    }

    // A datagram from the server holding `commands`.
    std::vector<uint8_t> datagram(const std::vector<UdpCommand>& commands, uint8_t flags = 0) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        const int head = flags == W::FLAGS_CRC ? W::HEADER_SIZE_WITH_CRC : W::HEADER_SIZE;
        std::vector<uint8_t> bytes(static_cast<size_t>(head), 0);
        for (const UdpCommand& command : commands) W::appendCommand(command, bytes);
        W::DatagramHeader header;
        header.peerId = peerIdToSend;
        header.flags = flags;
        header.commandCount = static_cast<uint8_t>(commands.size());
        header.sentTime = serverTime;
        header.challenge = challenge ? challenge : peer.getChallenge();
        W::writeHeader(bytes.data(), header);
        if (flags == W::FLAGS_CRC) W::sealCrc(bytes.data(), static_cast<int>(bytes.size()));
        return bytes;
    }
    void deliver(std::vector<uint8_t> bytes) { peer.onReceiveData(bytes.data(), static_cast<int>(bytes.size()), 0); }
    void deliver(const std::vector<UdpCommand>& commands) { deliver(datagram(commands)); }

    // Server commands.
    static UdpCommand ackOf(const UdpCommand& sent, uint32_t sentTime) {
        return RelayKit::Transport::Internal::UdpWire::makeAck(sent, sentTime);
    }
    static UdpCommand verify(uint16_t peerId, uint32_t number = 1) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        const uint8_t id[2] = {static_cast<uint8_t>(peerId >> 8), static_cast<uint8_t>(peerId)};
        UdpCommand c = W::makeCommand(W::CommandType::VERIFYCONNECT, 1, W::INTERNAL_CHANNEL, id, 2);
        c.reliableSequenceNumber = number;
        return c;
    }
    static UdpCommand reliable(uint8_t channel, uint32_t number, const std::vector<uint8_t>& payload) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        UdpCommand c = W::makeCommand(W::CommandType::SEND_RELIABLE, 1, channel, payload.data(), static_cast<int>(payload.size()));
        c.reliableSequenceNumber = number;
        return c;
    }
    static UdpCommand unreliable(uint8_t channel, uint32_t reliableNumber, uint32_t number,
                                 const std::vector<uint8_t>& payload) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        UdpCommand c = W::makeCommand(W::CommandType::SEND_UNRELIABLE, 0, channel, payload.data(), static_cast<int>(payload.size()));
        c.reliableSequenceNumber = reliableNumber;
        c.unreliableSequenceNumber = number;
        return c;
    }
    static UdpCommand disconnectCommand(uint8_t reason, uint32_t number) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        UdpCommand c = W::makeCommand(W::CommandType::DISCONNECT, 1, W::INTERNAL_CHANNEL);
        c.detail = reason;
        c.reliableSequenceNumber = number;
        return c;
    }
    // The fragments of `message` as the engine would cut it, first number `start`.
    static std::vector<UdpCommand> fragments(uint8_t channel, uint32_t start, const std::vector<uint8_t>& message,
                                             int piece = 1151) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        std::vector<UdpCommand> out;
        const int total = static_cast<int>(message.size());
        const int count = (total + piece - 1) / piece;
        for (int i = 0; i < count; ++i) {
            const int at = i * piece;
            const int n = total - at < piece ? total - at : piece;
            UdpCommand c = W::makeCommand(W::CommandType::FRAGMENT, 1, channel, message.data() + at, n);
            c.reliableSequenceNumber = start + static_cast<uint32_t>(i);
            c.startSequenceNumber = start;
            c.fragmentCount = static_cast<uint32_t>(count);
            c.fragmentNumber = static_cast<uint32_t>(i);
            c.totalLength = static_cast<uint32_t>(total);
            c.fragmentOffset = static_cast<uint32_t>(at);
            out.push_back(c);
        }
        return out;
    }

    // Connect, VERIFYCONNECT (peerId 7) with the CONNECT's ACK, the init
    // request sent and acknowledged, the init response: state 3,
    // initialised, the time request sent last.
    void establish() {
        open();
        service();
        const UdpDatagram first = lastSent();
        deliver({ackOf(first.commands.at(0), first.header.sentTime), verify(7)});
        service();
        const UdpDatagram init = lastSent();
        for (const UdpCommand& c : init.commands)
            if (c.commandType == 6) deliver({ackOf(c, init.header.sentTime), reliable(0, 1, {0xF3, 0x01})});
        service();
    }
    // Acknowledges every reliable command of every datagram sent from `from` on.
    void acknowledgeFrom(size_t from) {
        for (size_t i = from; i < sends().size(); ++i) {
            const UdpDatagram d = sent(i);
            std::vector<UdpCommand> acks;
            for (const UdpCommand& c : d.commands)
                if (c.isReliable()) acks.push_back(ackOf(c, d.header.sentTime));
            if (!acks.empty()) deliver(acks);
        }
    }

    RelayFakeClock clock{1000};
    RecordingTransportListener listener;
    RelayKit::Transport::Internal::PeerData data;
    RelayKit::Common::Logger logger;
    UdpScriptedPeer peer;
    uint16_t peerIdToSend = 7;
    uint32_t serverTime = 5000000;
    uint32_t challenge = 0;  // 0: the peer's own
};
