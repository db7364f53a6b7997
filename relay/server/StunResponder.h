#pragma once
// The STUN answer of our relay server, for the puncher of the relay
// client: a binding request (RFC 5389: type 0x0001, the magic cookie, any
// transaction id, attributes ignored) is answered with a binding response
// of the same transaction id carrying XOR-MAPPED-ADDRESS of the source and
// FINGERPRINT. Anything else is dropped and counted.

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

namespace RelayKit::Server {

class StunResponder {
public:
    struct Counters {
        uint64_t answered = 0;
        uint64_t dropped = 0;
    };

    StunResponder() = default;
    ~StunResponder();
    StunResponder(const StunResponder&) = delete;
    StunResponder& operator=(const StunResponder&) = delete;

    // Binds UDP `address`:`port` (0 any free port); false with `error`.
    bool open(const std::string& address, uint16_t port, std::string& error);
    void close();
    uint16_t port() const { return port_; }
    int socket() const { return fd_; }

    // Answers what waits, waiting up to `waitMs` for the first datagram
    // (0 not at all); at most `maxDatagrams` a call.
    void serviceOnce(int waitMs, int maxDatagrams = 256);
    // The answer to one datagram from `from`, empty when it is dropped
    // (counted either way).
    std::vector<uint8_t> answer(const sockaddr_storage& from, const uint8_t* bytes, size_t length);

    const Counters& counters() const { return counters_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    Counters counters_;
};

}  // namespace RelayKit::Server
