#include "relay/server/StunResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "relay/client/punch/StunMessage.h"

namespace RelayKit::Server {

namespace Stun = Transport::Punchthrough::Stun;

StunResponder::~StunResponder() { close(); }

void StunResponder::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    port_ = 0;
}

bool StunResponder::open(const std::string& address, uint16_t port, std::string& error) {
    close();
    sockaddr_storage bound{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&bound);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&bound);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        error = "stun address " + address;
        return false;
    }
    fd_ = ::socket(bound.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&bound), length) != 0) {
        error = "stun port " + std::to_string(port) + ": " + std::strerror(errno);
        close();
        return false;
    }
    length = sizeof bound;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.ss_family == AF_INET6 ? v6->sin6_port : v4->sin_port);
    return true;
}

std::vector<uint8_t> StunResponder::answer(const sockaddr_storage& from, const uint8_t* bytes, size_t length) {
    Stun::Message request;
    if (!Stun::isValid(bytes, length) || !Stun::read(bytes, length, request) ||
        request.type != Stun::MessageType::BINDING_REQUEST || request.cookie != Stun::MAGIC_COOKIE ||
        (from.ss_family != AF_INET && from.ss_family != AF_INET6)) {
        ++counters_.dropped;
        return {};
    }
    Stun::Address source;
    if (from.ss_family == AF_INET) {
        source = Stun::Address::fromIpv4(reinterpret_cast<const sockaddr_in&>(from));
    } else {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(from);
        source.family = 2;
        source.port = ntohs(a.sin6_port);
        std::memcpy(source.ip.data(), &a.sin6_addr, 16);
    }
    ++counters_.answered;
    return Stun::Writer(Stun::MessageType::BINDING_RESPONSE, request.id)
        .address(Stun::Attribute::XOR_MAPPED_ADDRESS, source, true)
        .fingerprint()
        .bytes();
}

void StunResponder::serviceOnce(int waitMs, int maxDatagrams) {
    if (fd_ < 0) return;
    if (waitMs > 0) {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, waitMs) <= 0) return;
    }
    for (int i = 0; i < maxDatagrams; ++i) {
        uint8_t buffer[1500];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) return;
        // A datagram cut by the buffer is no request of ours.
        const std::vector<uint8_t> reply =
            got <= static_cast<ssize_t>(sizeof buffer) ? answer(from, buffer, static_cast<size_t>(got)) : answer(from, nullptr, 0);
        if (!reply.empty())
            ::sendto(fd_, reply.data(), reply.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&from), fromLength);
    }
}

}  // namespace RelayKit::Server
