#pragma once
// A lossy link between a UDP client and a server on loopback: datagrams
// each way are dropped, duplicated, reordered within a window and delayed
// on the relay clock, every choice drawn from one seeded stream, so a run
// repeats exactly. The client sends to `address()`; the server sees the
// proxy's second socket as its client. It runs on the test's thread.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "relay/common/RelayTime.h"
#include "SocketFixtures.h"

class LossyUdpProxy {
public:
    struct Settings {
        double drop = 0.2;
        double duplicate = 0.05;
        int reorderWindow = 4;  // a datagram may overtake up to window - 1 before it
        uint32_t maxDelayMs = 30;
    };

    LossyUdpProxy(uint16_t serverPort, uint32_t seed, Settings settings, bool ipv6 = false)
        : ipv6_(ipv6), settings_(settings), random_(seed) {
        socklen_t length;
        sockaddr_storage address = socket_fixtures::loopbackAddress(ipv6, length);
        front_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::bind(front_, reinterpret_cast<sockaddr*>(&address), length);
        port_ = socket_fixtures::boundPort(front_);
        back_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::bind(back_, reinterpret_cast<sockaddr*>(&address), length);
        sockaddr_storage server = socket_fixtures::loopbackAddress(ipv6, length);
        if (ipv6)
            reinterpret_cast<sockaddr_in6*>(&server)->sin6_port = htons(serverPort);
        else
            reinterpret_cast<sockaddr_in*>(&server)->sin_port = htons(serverPort);
        ::connect(back_, reinterpret_cast<sockaddr*>(&server), length);
    }
    ~LossyUdpProxy() {
        ::close(front_);
        ::close(back_);
    }
    LossyUdpProxy(const LossyUdpProxy&) = delete;
    LossyUdpProxy& operator=(const LossyUdpProxy&) = delete;

    std::string address() const { return socket_fixtures::addressText(ipv6_, port_); }

    // Reads both sides, then delivers every datagram that is due.
    void pump() {
        const uint32_t now = RelayKit::Common::getTimeMs();
        for (;;) {
            uint8_t buffer[2048];
            sockaddr_storage from{};
            socklen_t fromLength = sizeof(from);
            const ssize_t n = ::recvfrom(front_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0) break;
            client_ = from;
            clientLength_ = fromLength;
            take(toServer_, buffer, static_cast<size_t>(n), now);
        }
        for (;;) {
            uint8_t buffer[2048];
            const ssize_t n = ::recv(back_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            take(toClient_, buffer, static_cast<size_t>(n), now);
        }
        while (!toServer_.empty() && toServer_.front().first <= now) {
            ::send(back_, toServer_.front().second.data(), toServer_.front().second.size(), 0);
            toServer_.pop_front();
            ++delivered;
        }
        while (!toClient_.empty() && toClient_.front().first <= now && clientLength_) {
            ::sendto(front_, toClient_.front().second.data(), toClient_.front().second.size(), 0,
                     reinterpret_cast<const sockaddr*>(&client_), clientLength_);
            toClient_.pop_front();
            ++delivered;
        }
    }

    // Nothing waits to be delivered either way.
    bool idle() const { return toServer_.empty() && toClient_.empty(); }

    size_t dropped = 0;
    size_t duplicated = 0;
    size_t reordered = 0;
    size_t delivered = 0;

private:
    using Queue = std::deque<std::pair<uint32_t, std::vector<uint8_t>>>;

    double chance() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

    void take(Queue& queue, const uint8_t* bytes, size_t length, uint32_t now) {
        if (chance() < settings_.drop) {
            ++dropped;
            return;
        }
        const int copies = chance() < settings_.duplicate ? 2 : 1;
        duplicated += static_cast<size_t>(copies - 1);
        for (int i = 0; i < copies; ++i) {
            const uint32_t delay = std::uniform_int_distribution<uint32_t>(0, settings_.maxDelayMs)(random_);
            // Delivered in queue order: a later due time waits behind an
            // earlier one, so the order changes only by the swaps below.
            const uint32_t due = std::max(now + delay, queue.empty() ? 0u : queue.back().first);
            queue.emplace_back(due, std::vector<uint8_t>(bytes, bytes + length));
            const size_t reach = std::min(queue.size() - 1, static_cast<size_t>(settings_.reorderWindow - 1));
            if (reach == 0) continue;
            const size_t back = std::uniform_int_distribution<size_t>(0, reach)(random_);
            if (back == 0) continue;
            std::swap(queue[queue.size() - 1].second, queue[queue.size() - 1 - back].second);
            ++reordered;
        }
    }

    bool ipv6_;
    Settings settings_;
    std::mt19937 random_;
    int front_ = -1;
    int back_ = -1;
    uint16_t port_ = 0;
    sockaddr_storage client_{};
    socklen_t clientLength_ = 0;
    Queue toServer_;
    Queue toClient_;
};
