// A 1,000-byte datagram sent through one UdpConnect and received through
// another (their polls, reports and buffers), against sendto and recvfrom of
// the same bytes between two plain sockets, in one run.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "relay/peer/UdpConnect.h"

using namespace RelayKit::Transport::Internal;

namespace {

constexpr int kRelayDatagramBytes = 1000;

struct BenchUdpListener : TransportConnectListener {
    void onConnect(int error) override { connected = error == 0 ? 1 : -1; }
    void onReceiveData(unsigned char*, int length, int error) override {
        if (error == 0) received += length;
    }
    void onSendCompleted(int) override { ++sent; }
    int connected = 0;
    long received = 0;
    long sent = 0;
};

int boundUdpSocket(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// A connection to 127.0.0.1:port from a known local port, polled until open.
UdpConnect* openBenchConnection(BenchUdpListener& listener, uint16_t port) {
    auto* connection = new UdpConnect(&listener);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    connection->startConnection(RelayKit::Common::RelayString(address.c_str()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (listener.connected == 0 && std::chrono::steady_clock::now() < end) {
        connection->service();
        std::this_thread::yield();
    }
    return connection;
}

uint16_t localPortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

void BM_UdpConnectRoundTrip(benchmark::State& state) {
    // Two connections aimed at each other: a connects to b's port once b has one.
    uint16_t placeholderPort;
    const int placeholder = boundUdpSocket(placeholderPort);
    BenchUdpListener la, lb;
    UdpConnect* b = openBenchConnection(lb, placeholderPort);
    UdpConnect* a = openBenchConnection(la, localPortOf(b->getSocket()));
    // Re-aim b at a (a connected UDP socket only hears its peer).
    sockaddr_in toA{};
    toA.sin_family = AF_INET;
    toA.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    toA.sin_port = htons(localPortOf(a->getSocket()));
    ::connect(b->getSocket(), reinterpret_cast<sockaddr*>(&toA), sizeof(toA));
    ::close(placeholder);
    std::vector<unsigned char> bytes(kRelayDatagramBytes, 0x5A);
    for (auto _ : state) {
        const long before = lb.received;
        a->send(bytes.data(), kRelayDatagramBytes);
        a->service();  // the send report
        while (lb.received == before) {
            pollfd entry{b->getSocket(), POLLIN, 0};
            ::poll(&entry, 1, 100);
            b->service();
        }
    }
    state.SetBytesProcessed(state.iterations() * kRelayDatagramBytes);
    a->stopConnection();
    a->release();
    b->stopConnection();
    b->release();
}
BENCHMARK(BM_UdpConnectRoundTrip);

void BM_RawUdpRoundTrip(benchmark::State& state) {
    uint16_t portA, portB;
    const int a = boundUdpSocket(portA);
    const int b = boundUdpSocket(portB);
    sockaddr_in toB{};
    toB.sin_family = AF_INET;
    toB.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    toB.sin_port = htons(portB);
    std::vector<unsigned char> bytes(kRelayDatagramBytes, 0x5A);
    unsigned char buffer[1200];
    for (auto _ : state) {
        ::sendto(a, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&toB), sizeof(toB));
        for (;;) {
            pollfd entry{b, POLLIN, 0};
            ::poll(&entry, 1, 100);
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            if (::recvfrom(b, buffer, sizeof(buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength) > 0)
                break;
        }
        // Read until it would block, as a poll does.
        while (::recv(b, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) {
        }
    }
    state.SetBytesProcessed(state.iterations() * kRelayDatagramBytes);
    ::close(a);
    ::close(b);
}
BENCHMARK(BM_RawUdpRoundTrip);

}  // namespace
