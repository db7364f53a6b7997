// 10,000 operations of about 1,000 bytes through the TCP engine (queue,
// frame, hand over, one frame a service) to a loopback reader that cuts the
// stream into frames, one thread polling both; against the same framed
// bytes by send and recv over a loopback TCP pair, in one run.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "relay/common/ValueObject.h"
#include "relay/peer/PeerData.h"
#include "relay/peer/TPeer.h"
#include "relay/peer/TcpFrameReader.h"
#include "relay/peer/TransportPeer.h"

using namespace RelayKit::Transport::Internal;
using RelayKit::Common::nByte;

namespace {

constexpr int kTcpBenchOperations = 10000;
constexpr int kTcpBenchPayload = 990;

int tcpBenchListen(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(fd, 2);
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

int tcpBenchAccept(int listener) {
    pollfd entry{listener, POLLIN, 0};
    if (::poll(&entry, 1, 5000) <= 0) return -1;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return fd;
}

// The server's side: reads what is there, counts frames, answers the init
// frame and pings.
struct TcpBenchReader {
    explicit TcpBenchReader(int socket) : fd(socket) {}
    void pump() {
        nByte buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            int offset = 0;
            while (offset < n) {
                int consumed = 0;
                const nByte* message = nullptr;
                int length = 0;
                if (reader.feed(buffer + offset, static_cast<int>(n) - offset, consumed, message, length) !=
                    TcpFrameReader::MESSAGE) {
                    offset += consumed;
                    continue;
                }
                offset += consumed;
                if (message[0] == TcpFrameReader::PING_MAGIC) {
                    const nByte answer[9] = {0xF0, 0, 0, 0, 1, message[1], message[2], message[3], message[4]};
                    ::send(fd, answer, sizeof answer, MSG_NOSIGNAL);
                } else if (++frames == 1) {
                    const nByte init[9] = {0xFB, 0, 0, 0, 9, 0, 1, 0xF3, 0x01};
                    ::send(fd, init, sizeof init, MSG_NOSIGNAL);
                } else {
                    bytes += length;
                }
            }
        }
    }
    int fd;
    TcpFrameReader reader{PeerData::MAX_INCOMING_MESSAGE_SIZE, TcpFrameReader::PING_REQUEST_SIZE};
    long frames = 0;
    long bytes = 0;
};

struct TcpBenchListener : RelayKit::Transport::TransportListener {
    void debugOutput(int, const RelayKit::Common::RelayString&) override {}
    void onOperationResponse(const RelayKit::Common::OperationResponse&) override {}
    void onStatusChanged(int) override {}
    void onEvent(const RelayKit::Common::EventData&) override {}
};

}  // namespace

static void BM_TcpPeerThroughput(benchmark::State& state) {
    uint16_t port = 0;
    const int listener = tcpBenchListen(port);
    TcpBenchListener events;
    RelayKit::Transport::TransportPeer peer(&events, 1);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    peer.connect(RelayKit::Common::RelayString(address.c_str()), RelayKit::Common::RelayString(L"bench"));
    int server = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server < 0 && std::chrono::steady_clock::now() < end) {
        peer.service();
        pollfd entry{listener, POLLIN, 0};
        if (::poll(&entry, 1, 1) > 0) server = tcpBenchAccept(listener);
    }
    if (server < 0) {
        state.SkipWithError("no connection");
        ::close(listener);
        return;
    }
    TcpBenchReader reader(server);
    while (peer.getPeerState() != 3 && std::chrono::steady_clock::now() < end) {
        peer.service();
        reader.pump();
    }
    std::vector<nByte> payload(kTcpBenchPayload, 0x5A);
    RelayKit::Common::OperationRequest::Parameters parameters;
    parameters.put(1, RelayKit::Common::ValueObject<const nByte*>(payload.data(), kTcpBenchPayload));
    const RelayKit::Common::OperationRequest request(3, parameters);
    for (auto _ : state) {
        const long target = reader.frames + kTcpBenchOperations;
        int queued = 0;
        while (reader.frames < target) {
            // A small backlog: the engine hands one frame over per service.
            while (queued < kTcpBenchOperations && peer.getEngine()->getQueuedOutgoingCommands() < 32) {
                peer.opCustom(request, true);
                ++queued;
            }
            peer.service();
            reader.pump();
        }
    }
    state.SetBytesProcessed(state.iterations() * kTcpBenchOperations * 1000);
    peer.disconnect();
    ::close(server);
    ::close(listener);
}
BENCHMARK(BM_TcpPeerThroughput)->Unit(benchmark::kMillisecond);

static void BM_RawTcpThroughput(benchmark::State& state) {
    uint16_t port = 0;
    const int listener = tcpBenchListen(port);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    const int server = tcpBenchAccept(listener);
    TcpBenchReader reader(server);
    reader.frames = 1;  // no init frame on this pair
    std::vector<nByte> frame(1000 + 7, 0x5A);
    const nByte head[7] = {0xFB, 0, 0, 0x03, 0xEF, 0, 1};
    std::copy(head, head + 7, frame.begin());
    frame[7] = 0xF3;
    for (auto _ : state) {
        const long target = reader.frames + kTcpBenchOperations;
        int sent = 0;
        size_t offset = 0;  // into a frame the socket took in part
        while (reader.frames < target) {
            if (sent < kTcpBenchOperations) {
                const ssize_t n = ::send(client, frame.data() + offset, frame.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) offset += static_cast<size_t>(n);
                if (offset == frame.size()) {
                    offset = 0;
                    ++sent;
                }
            }
            reader.pump();
        }
    }
    state.SetBytesProcessed(state.iterations() * kTcpBenchOperations * 1000);
    ::close(client);
    ::close(server);
    ::close(listener);
}
BENCHMARK(BM_RawTcpThroughput)->Unit(benchmark::kMillisecond);
