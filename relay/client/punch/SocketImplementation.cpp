#include "relay/client/punch/SocketImplementation.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "relay/client/punch/StunServers.h"
#include "relay/common/RelayString.h"

namespace RelayKit::Transport::Internal::Punchthrough {

using Common::DebugLevel::ALL;
using Common::DebugLevel::ERRORS;
using Common::DebugLevel::INFO;

namespace {

int openNonBlocking() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return -1;
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

Common::RelayString ipText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return Common::RelayString(text);
}

SocketImplementation::SocketImplementation(const Common::Logger& logger) : logger_(logger) {}

SocketImplementation::~SocketImplementation() { closeSocket(); }

void SocketImplementation::closeSocket() {
    if (socket_ != -1) ::close(socket_);
    socket_ = -1;
}

bool SocketImplementation::create() {
    closeSocket();
    int fd = openNonBlocking();
    if (fd < 0) {
        RELAY_LOG(logger_, ERRORS, L"failed with error: %ld\n", static_cast<long>(errno));
        return false;
    }
    RELAY_LOG(logger_, INFO, L"Created");
    const sockaddr_in server = Transport::Punchthrough::getStunServers()[0];
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        RELAY_LOG(logger_, ERRORS, L"Error %d while attempting to connect for getting the local IP", errno);
        ::close(fd);
        return false;
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        RELAY_LOG(logger_, ERRORS, L"Error %d while attempting to get the local IP", errno);
        ::close(fd);
        return false;
    }
    ::close(fd);
    fd = openNonBlocking();
    local.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        RELAY_LOG(logger_, ERRORS, L"Error %d while attempting to bind", errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        RELAY_LOG(logger_, ERRORS, L"Error %d while attempting to get the local port", errno);
        ::close(fd);
        return false;
    }
    socket_ = fd;
    localAddress_ = local;
    RELAY_LOG(logger_, INFO, L"Status binding: %d %ls:%hu", 0, ipText(local).data(), ntohs(local.sin_port));
    RELAY_LOG(logger_, INFO, L"Bound");
    return true;
}

bool SocketImplementation::send(const sockaddr_in& to, const std::vector<uint8_t>& bytes) {
    RELAY_LOG(logger_, ALL, L">>>> SendTo: %ls:%hu %d bytes", ipText(to).data(), ntohs(to.sin_port),
              static_cast<int>(bytes.size()));
    if (socket_ == -1) return false;
    const ssize_t sent =
        ::sendto(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) {
        RELAY_LOG(logger_, ERRORS, L"status == -1 Last Error == %d", errno);
        return false;
    }
    return sent > 0;
}

std::vector<uint8_t> SocketImplementation::recv(sockaddr_in& from) {
    if (socket_ == -1) return {};
    // Oversized datagrams are skipped, a bounded number per call.
    for (int skipped = 0; skipped < 64; ++skipped) {
        socklen_t length = sizeof from;
        // MSG_TRUNC: the datagram's whole length, so a cut one is seen.
        const ssize_t got = ::recvfrom(socket_, buffer_, sizeof buffer_, MSG_DONTWAIT | MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&from), &length);
        if (got <= 0) return {};
        if (got > RECEIVE_BUFFER_SIZE) {
            RELAY_LOG(logger_, ERRORS, L"datagram of %d bytes dropped: longer than %d", static_cast<int>(got),
                      RECEIVE_BUFFER_SIZE);
            continue;
        }
        RELAY_LOG(logger_, ALL, L">>>> RecvFrom %ls:%hu %d bytes", ipText(from).data(), ntohs(from.sin_port),
                  static_cast<int>(got));
        return std::vector<uint8_t>(buffer_, buffer_ + got);
    }
    return {};
}

}  // namespace RelayKit::Transport::Internal::Punchthrough
