#pragma once
// The puncher's own socket: non-blocking IPv4 UDP, bound to the local IP
// that a connect to the first STUN server reveals (no packet is sent for
// it), on a port the system picks.

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "relay/common/Logger.h"

namespace RelayKit::Transport::Internal::Punchthrough {

class SocketImplementation {
public:
    static constexpr int RECEIVE_BUFFER_SIZE = 1200;

    // The logger is not owned.
    explicit SocketImplementation(const Common::Logger& logger);
    virtual ~SocketImplementation();
    SocketImplementation(const SocketImplementation&) = delete;
    SocketImplementation& operator=(const SocketImplementation&) = delete;

    virtual bool create();
    virtual bool isValid() const { return socket_ != -1; }
    virtual const sockaddr_in& getLocalAddress() const { return localAddress_; }
    // True when at least one byte went out.
    virtual bool send(const sockaddr_in& to, const std::vector<uint8_t>& bytes);
    // One datagram, or empty when none waits (or on an error). A datagram
    // longer than the receive buffer is dropped whole and the next read.
    virtual std::vector<uint8_t> recv(sockaddr_in& from);

private:
    void closeSocket();

    int socket_ = -1;
    sockaddr_in localAddress_{};
    const Common::Logger& logger_;
    uint8_t buffer_[RECEIVE_BUFFER_SIZE] = {};
};

// The address's IP as text, for log lines.
Common::RelayString ipText(const sockaddr_in& address);

}  // namespace RelayKit::Transport::Internal::Punchthrough
