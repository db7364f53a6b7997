// 10,000 reliable operations of 1,000 and of 100 bytes through the UDP
// engine on channel 0 (queued, packed into datagrams, one datagram a
// service, acknowledged) to the scripted responder in its lean mode on
// 127.0.0.1, one thread polling both; against the same payloads by sendto
// and recvfrom between two loopback sockets, one datagram each, in one run.
// Beside them, the loss run of the tests with larger counts: reliable
// operations (one in five a 3,000-byte fragment set) through a proxy that
// drops 20 % each way, duplicates, reorders and delays, on the relay fake
// clock stepped 1 ms a turn (10 ms while nothing crosses the proxy).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "relay/peer/TransportPeer.h"
#include "relay/peer/UdpPeer.h"
#include "tests/relay/support/LossyUdpProxy.h"
#include "tests/relay/support/RelayFakeClock.h"
#include "tests/relay/support/UdpResponder.h"

namespace {

constexpr int kUdpBenchOperations = 10000;

struct UdpBenchListener : RelayKit::Transport::TransportListener {
    void debugOutput(int, const RelayKit::Common::RelayString&) override {}
    void onOperationResponse(const RelayKit::Common::OperationResponse&) override {}
    void onStatusChanged(int) override {}
    void onEvent(const RelayKit::Common::EventData&) override {}
};

int udpBenchSocket(sockaddr_in& address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return fd;
}

}  // namespace

static void BM_ReliableUdpThroughput(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    UdpResponder responder;
    UdpBenchListener events;
    RelayKit::Transport::TransportPeer::setEngineMaker(nullptr);
    RelayKit::Transport::TransportPeer peer(&events, 0);
    const std::string address = responder.address();
    peer.connect(RelayKit::Common::RelayString(address.c_str()), RelayKit::Common::RelayString(L"bench"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (peer.getPeerState() != 3 && std::chrono::steady_clock::now() < end) {
        peer.service();
        responder.pump();
    }
    if (peer.getPeerState() != 3) {
        state.SkipWithError("no connection");
        return;
    }
    responder.lean = true;
    auto& engine = static_cast<RelayKit::Transport::Internal::UdpPeer&>(*peer.getEngine());
    std::vector<uint8_t> payload(static_cast<size_t>(size), 0x5A);
    payload[0] = 0xF3;
    payload[1] = 0x02;
    for (auto _ : state) {
        const size_t target = responder.sendCommandsReceived + kUdpBenchOperations;
        int queued = 0;
        while (responder.sendCommandsReceived < target) {
            // A small backlog: the engine sends one datagram per service.
            while (queued < kUdpBenchOperations && engine.getQueuedOutgoingCommands() < 64) {
                engine.send(6, payload.data(), size, 0);
                ++queued;
            }
            peer.service();
            responder.pump();
        }
    }
    state.SetBytesProcessed(state.iterations() * kUdpBenchOperations * size);
    state.counters["us_per_op"] = benchmark::Counter(static_cast<double>(state.iterations() * kUdpBenchOperations),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                     benchmark::Counter::kIs1000);
    peer.disconnect();
}
BENCHMARK(BM_ReliableUdpThroughput)->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond);

static void BM_RawUdpThroughput(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    sockaddr_in serverAddress{};
    sockaddr_in clientAddress{};
    const int server = udpBenchSocket(serverAddress);
    const int client = udpBenchSocket(clientAddress);
    std::vector<uint8_t> payload(static_cast<size_t>(size), 0x5A);
    uint8_t buffer[2048];
    for (auto _ : state) {
        int sent = 0;
        int received = 0;
        while (received < kUdpBenchOperations) {
            // The same backlog as the engine's: at most 64 in flight.
            while (sent < kUdpBenchOperations && sent - received < 64) {
                if (::sendto(client, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&serverAddress),
                             sizeof(serverAddress)) < 0)
                    break;
                ++sent;
            }
            sockaddr_storage from{};
            socklen_t fromLength = sizeof(from);
            while (::recvfrom(server, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength) > 0)
                ++received;
        }
    }
    state.SetBytesProcessed(state.iterations() * kUdpBenchOperations * size);
    state.counters["us_per_op"] = benchmark::Counter(static_cast<double>(state.iterations() * kUdpBenchOperations),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                     benchmark::Counter::kIs1000);
    ::close(client);
    ::close(server);
}
BENCHMARK(BM_RawUdpThroughput)->Arg(1000)->Arg(100)->Unit(benchmark::kMillisecond);

static void BM_ReliableUdpThroughLoss(benchmark::State& state) {
    const int operations = static_cast<int>(state.range(0));
    for (auto _ : state) {
        RelayFakeClock clock(1000);
        UdpResponder responder;
        LossyUdpProxy proxy(responder.port(), 1, LossyUdpProxy::Settings());
        UdpBenchListener events;
        RelayKit::Transport::TransportPeer::setEngineMaker(nullptr);
        RelayKit::Transport::TransportPeer peer(&events, 0);
        peer.getPeerData().setSendCountLimit(30);
        peer.getPeerData().setDisconnectTimeout(600000);
        const std::string address = proxy.address();
        peer.connect(RelayKit::Common::RelayString(address.c_str()), RelayKit::Common::RelayString(L"bench"));
        auto& engine = static_cast<RelayKit::Transport::Internal::UdpPeer&>(*peer.getEngine());
        std::vector<uint8_t> small(60, 0x5A);
        std::vector<uint8_t> large(3000, 0x5A);
        small[0] = large[0] = 0xF3;
        small[1] = large[1] = 0x02;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int queued = 0;
        bool queuedAll = false;
        while (std::chrono::steady_clock::now() < end && peer.getPeerState() != 0) {
            if (peer.getPeerState() == 3 && !queuedAll) {
                // Paced: a sender far ahead of its receiver's window only
                // has its commands dropped and resent.
                for (; queued < operations && engine.getSentCommands().size() + engine.getQueuedOutgoingCommands() < 256;
                     ++queued) {
                    const std::vector<uint8_t>& payload = queued % 5 == 4 ? large : small;
                    engine.send(6, payload.data(), static_cast<int>(payload.size()), static_cast<uint8_t>(queued % 4));
                }
                queuedAll = queued == operations;
            }
            if (queuedAll && engine.getQueuedOutgoingCommands() == 0 && engine.getSentCommands().empty()) break;
            const size_t moved = proxy.delivered + proxy.dropped;
            peer.service();
            proxy.pump();
            responder.pump();
            auto* connection = engine.getConnection();
            if (!connection || connection->getState() != RelayKit::Transport::Internal::ConnectState::CONNECTED) continue;
            clock.step(proxy.delivered + proxy.dropped == moved && proxy.idle() ? 10 : 1);
        }
        if (!queuedAll || engine.getQueuedOutgoingCommands() != 0 || !engine.getSentCommands().empty()) {
            state.SkipWithError("the operations did not all arrive");
            return;
        }
        state.counters["fake_ms"] = static_cast<double>(clock.nowMs() - 1000);
    }
}
BENCHMARK(BM_ReliableUdpThroughLoss)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
