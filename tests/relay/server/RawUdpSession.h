#pragma once
// A hand-made UDP session with the relay server for its hostile-input
// tests: datagrams built byte by byte from the wire module, a CONNECT and
// the init done by hand, and whatever the test wants sent after.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "relay/peer/UdpWire.h"
#include "relay/support/SocketFixtures.h"

class RawUdpSession {
public:
    using UdpCommand = RelayKit::Transport::Internal::UdpCommand;

    explicit RawUdpSession(uint16_t serverPort) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        socklen_t length;
        sockaddr_storage server = socket_fixtures::loopbackAddress(false, length);
        reinterpret_cast<sockaddr_in*>(&server)->sin_port = htons(serverPort);
        ::connect(fd_, reinterpret_cast<sockaddr*>(&server), length);
    }
    ~RawUdpSession() { ::close(fd_); }
    RawUdpSession(const RawUdpSession&) = delete;
    RawUdpSession& operator=(const RawUdpSession&) = delete;

    void send(const std::vector<uint8_t>& bytes) { ::send(fd_, bytes.data(), bytes.size(), 0); }
    // A datagram of `commands` under this session's header.
    std::vector<uint8_t> datagram(const std::vector<UdpCommand>& commands, uint8_t flags = 0) const {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        std::vector<uint8_t> bytes(flags == W::FLAGS_CRC ? W::HEADER_SIZE_WITH_CRC : W::HEADER_SIZE, 0);
        for (const UdpCommand& c : commands) W::appendCommand(c, bytes);
        W::DatagramHeader header;
        header.peerId = peerId;
        header.flags = flags;
        header.commandCount = static_cast<uint8_t>(commands.size());
        header.challenge = challenge;
        W::writeHeader(bytes.data(), header);
        if (flags == W::FLAGS_CRC) W::sealCrc(bytes.data(), static_cast<int>(bytes.size()));
        return bytes;
    }
    static UdpCommand connectCommand() {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        UdpCommand c = W::makeCommand(W::CommandType::CONNECT, 1, W::INTERNAL_CHANNEL);
        c.reliableSequenceNumber = 1;
        return c;
    }
    // A reliable message on channel 0 with the next number.
    UdpCommand message(const std::vector<uint8_t>& bytes) {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        UdpCommand c = W::makeCommand(W::CommandType::SEND_RELIABLE, 1, 0, bytes.data(), static_cast<int>(bytes.size()));
        c.reliableSequenceNumber = ++sent_;
        return c;
    }
    uint32_t nextNumber() { return ++sent_; }
    // Reads what came; the peer id of a VERIFYCONNECT is kept.
    void poll() {
        namespace W = RelayKit::Transport::Internal::UdpWire;
        uint8_t buffer[2048];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            ++received;
            datagrams.emplace_back(buffer, buffer + n);
            W::DatagramHeader header;
            if (!W::readHeader(buffer, static_cast<int>(n), header)) continue;
            int offset = W::HEADER_SIZE;
            for (int i = 0; i < header.commandCount; ++i) {
                UdpCommand c;
                uint16_t id = 0;
                const int used = W::parseCommand(buffer + offset, static_cast<int>(n) - offset, c, id);
                if (!used) break;
                offset += used == W::COMMAND_HEADER_SIZE && c.commandLength > 12 ? static_cast<int>(c.commandLength) : used;
                if (c.commandType == W::CommandType::VERIFYCONNECT) peerId = id;
                if (c.commandType == W::CommandType::SEND_RELIABLE) messages.push_back(c.payload);
            }
        }
    }

    uint16_t peerId = RelayKit::Transport::Internal::UdpWire::NO_PEER_ID;
    uint32_t challenge = 0x1234567;
    size_t received = 0;
    std::vector<std::vector<uint8_t>> datagrams;
    std::vector<std::vector<uint8_t>> messages;

private:
    int fd_ = -1;
    uint32_t sent_ = 0;
};
