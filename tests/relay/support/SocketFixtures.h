#pragma once
// Real loopback sockets for the relay transport's tests, on ephemeral ports.
// UdpFixture: a bound UDP socket on 127.0.0.1 or ::1 that echoes, stays
// silent or is closed (its port then refuses). TcpFixture: a listener that
// accepts, reads, writes, stops reading (a small receive buffer fills fast)
// or closes. Every wait is bounded.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace socket_fixtures {

inline sockaddr_storage loopbackAddress(bool ipv6, socklen_t& length) {
    sockaddr_storage address{};
    if (ipv6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        length = sizeof(sockaddr_in6);
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(sockaddr_in);
    }
    return address;
}

inline uint16_t boundPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

inline std::string addressText(bool ipv6, uint16_t port) {
    return (ipv6 ? std::string("[::1]:") : std::string("127.0.0.1:")) + std::to_string(port);
}

}  // namespace socket_fixtures

class UdpFixture {
public:
    enum Mode { ECHO, SILENT, CLOSED };

    explicit UdpFixture(bool ipv6 = false, Mode mode = ECHO) : ipv6_(ipv6), mode_(mode) {
        fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        socklen_t length;
        sockaddr_storage address = socket_fixtures::loopbackAddress(ipv6, length);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        port_ = socket_fixtures::boundPort(fd_);
        if (mode == CLOSED) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~UdpFixture() {
        stopThread();
        if (fd_ >= 0) ::close(fd_);
    }
    UdpFixture(const UdpFixture&) = delete;
    UdpFixture& operator=(const UdpFixture&) = delete;

    uint16_t port() const { return port_; }
    std::string address() const { return socket_fixtures::addressText(ipv6_, port_); }

    // Called for each datagram that arrives (on the fixture's thread when
    // one runs), before any echo.
    std::function<void(const std::vector<uint8_t>&)> onDatagram;

    // Reads what arrives, waiting up to `waitMs` for the first datagram;
    // echoes each in ECHO mode. Returns the datagrams read.
    std::vector<std::vector<uint8_t>> pump(int waitMs) {
        std::vector<std::vector<uint8_t>> got;
        if (fd_ < 0) return got;
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, waitMs) <= 0) return got;
        for (;;) {
            uint8_t buffer[65536];
            sockaddr_storage from{};
            socklen_t fromLength = sizeof(from);
            const ssize_t n = ::recvfrom(fd_, buffer, sizeof(buffer), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 0) break;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                peer_ = from;
                peerLength_ = fromLength;
            }
            got.emplace_back(buffer, buffer + n);
            if (onDatagram) onDatagram(got.back());
            if (mode_ == ECHO) ::sendto(fd_, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
        }
        received_ += got.size();
        return got;
    }

    // Sends to the last sender seen; false before any.
    bool sendToPeer(const std::vector<uint8_t>& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (fd_ < 0 || peerLength_ == 0) return false;
        return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&peer_), peerLength_) ==
               static_cast<ssize_t>(bytes.size());
    }

    // Pumps on a thread of its own until destroyed (for callers on other threads).
    void startThread() {
        running_ = true;
        thread_ = std::thread([this] {
            while (running_.load()) pump(5);
        });
    }
    void stopThread() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

    size_t datagramsReceived() const { return received_.load(); }

private:
    bool ipv6_;
    Mode mode_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::mutex mutex_;
    sockaddr_storage peer_{};
    socklen_t peerLength_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<size_t> received_{0};
    std::thread thread_;
};

class TcpFixture {
public:
    // `receiveBuffer` > 0 shrinks the accepted socket's buffer, so a writer
    // that is not read from fills it quickly.
    explicit TcpFixture(bool ipv6 = false, int receiveBuffer = 0) : ipv6_(ipv6) {
        listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (receiveBuffer > 0) ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        socklen_t length;
        sockaddr_storage address = socket_fixtures::loopbackAddress(ipv6, length);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 8);
        port_ = socket_fixtures::boundPort(listener_);
    }
    ~TcpFixture() {
        closeClient();
        if (listener_ >= 0) ::close(listener_);
    }
    TcpFixture(const TcpFixture&) = delete;
    TcpFixture& operator=(const TcpFixture&) = delete;

    uint16_t port() const { return port_; }
    std::string address() const { return socket_fixtures::addressText(ipv6_, port_); }

    // Accepts one connection, waiting up to `waitMs`.
    bool accept(int waitMs) {
        pollfd entry{listener_, POLLIN, 0};
        if (::poll(&entry, 1, waitMs) <= 0) return false;
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        return client_ >= 0;
    }
    // Reads what is there (waiting up to `waitMs` for the first bytes);
    // the bytes read this call.
    size_t read(int waitMs) {
        if (client_ < 0) return 0;
        pollfd entry{client_, POLLIN, 0};
        if (::poll(&entry, 1, waitMs) <= 0) return 0;
        size_t got = 0;
        for (;;) {
            uint8_t buffer[65536];
            const ssize_t n = ::recv(client_, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            bytes.insert(bytes.end(), buffer, buffer + n);
            got += static_cast<size_t>(n);
        }
        return got;
    }
    bool write(const std::vector<uint8_t>& data) {
        return client_ >= 0 && ::send(client_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
    }
    void closeClient() {
        if (client_ >= 0) ::close(client_);
        client_ = -1;
    }
    // Nothing listens on the port afterwards: a connect is refused.
    void closeListener() {
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
    }

    std::vector<uint8_t> bytes;  // everything read so far

private:
    bool ipv6_;
    int listener_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
};
