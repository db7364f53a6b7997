// Our relay server under load: 200 players in 50 rooms of four raise a
// 100-byte event (its send time inside) to the other three at 30 Hz for
// 5 s, the server servicing on a thread of its own; against a one-thread
// fan-out echo of the same payloads and rate over 200 plain UDP sockets,
// in the same run. Counters: events/s, p99 and maximum latency (ms), lost,
// and the serving thread's CPU time per delivered event (us).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "relay/common/RelayTime.h"
#include "tests/relay/support/RelayLoad.h"

namespace {

constexpr int kLoadPeers = 200;
constexpr int kLoadRoomSize = 4;
constexpr int kLoadHz = 30;
constexpr int kLoadMilliseconds = 5000;
constexpr int kLoadPayload = 100;

double threadCpuSeconds(pthread_t thread) {
    clockid_t clock;
    if (pthread_getcpuclockid(thread, &clock) != 0) return 0;
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void report(benchmark::State& state, RelayLoadResult& r, double cpuSeconds) {
    state.counters["events_per_s"] = static_cast<double>(r.received) / (r.seconds > 0 ? r.seconds : 1);
    state.counters["p99_ms"] = r.percentile(0.99);
    state.counters["max_ms"] = r.percentile(1.0);
    state.counters["lost"] = static_cast<double>(r.lost());
    state.counters["cpu_us_per_event"] = r.received ? cpuSeconds * 1e6 / static_cast<double>(r.received) : 0;
}

}  // namespace

static void BM_RelayLoad_Server(benchmark::State& state) {
    RelayKit::Server::RelayServerConfig config;
    config.namePort = config.masterPort = config.gamePort = 0;
    config.tcp = false;
    config.logLevel = 0;
    RelayKit::Server::RelayServer server(config);
    std::string error;
    if (!server.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        std::atomic<bool> running{true};
        std::thread serving([&] {
            while (running) server.serviceOnce(1);
        });
        const double cpuStart = threadCpuSeconds(serving.native_handle());
        RelayTestNet net(server, true);
        RelayLoadSettings settings{kLoadPeers, kLoadRoomSize, kLoadHz, kLoadMilliseconds, kLoadPayload};
        RelayLoadResult result = runRelayLoad(net, settings);
        const double cpu = threadCpuSeconds(serving.native_handle()) - cpuStart;
        running = false;
        serving.join();
        if (!result.ready) {
            state.SkipWithError("players did not reach their rooms");
            return;
        }
        report(state, result, cpu);
    }
}
BENCHMARK(BM_RelayLoad_Server)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_RelayLoad_UdpEcho(benchmark::State& state) {
    namespace RC = RelayKit::Common;
    const int echo = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in echoAddress{};
    echoAddress.sin_family = AF_INET;
    echoAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(echo, reinterpret_cast<sockaddr*>(&echoAddress), sizeof echoAddress);
    socklen_t length = sizeof echoAddress;
    ::getsockname(echo, reinterpret_cast<sockaddr*>(&echoAddress), &length);
    std::vector<int> clients(kLoadPeers);
    std::vector<sockaddr_in> addresses(kLoadPeers);
    for (int i = 0; i < kLoadPeers; ++i) {
        clients[static_cast<size_t>(i)] = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in& a = addresses[static_cast<size_t>(i)];
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(clients[static_cast<size_t>(i)], reinterpret_cast<sockaddr*>(&a), sizeof a);
        length = sizeof a;
        ::getsockname(clients[static_cast<size_t>(i)], reinterpret_cast<sockaddr*>(&a), &length);
        ::connect(clients[static_cast<size_t>(i)], reinterpret_cast<sockaddr*>(&echoAddress), sizeof echoAddress);
    }
    for (auto _ : state) {
        std::atomic<bool> running{true};
        // The fan-out: a datagram from player i goes to the others of its
        // group of four; the sender's index is in its first bytes.
        std::thread serving([&] {
            uint8_t buffer[2048];
            pollfd p{echo, POLLIN, 0};
            while (running) {
                ::poll(&p, 1, 1);
                for (;;) {
                    const ssize_t n = ::recv(echo, buffer, sizeof buffer, 0);
                    if (n < 12) break;
                    int sender = 0;
                    std::memcpy(&sender, buffer + 8, 4);
                    const int group = sender / kLoadRoomSize * kLoadRoomSize;
                    for (int j = group; j < group + kLoadRoomSize; ++j)
                        if (j != sender)
                            ::sendto(echo, buffer, static_cast<size_t>(n), 0,
                                     reinterpret_cast<const sockaddr*>(&addresses[static_cast<size_t>(j)]),
                                     sizeof(sockaddr_in));
                }
            }
        });
        const double cpuStart = threadCpuSeconds(serving.native_handle());
        RelayLoadResult result;
        std::vector<uint8_t> payload(kLoadPayload, 0);
        const auto start = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds(1000000 / kLoadHz);
        const int ticks = kLoadMilliseconds * kLoadHz / 1000;
        auto drain = [&] {
            uint8_t buffer[2048];
            for (int fd : clients) {
                for (;;) {
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                    if (n < 12) break;
                    uint32_t sentAt = 0;
                    std::memcpy(&sentAt, buffer + 4, 4);
                    ++result.received;
                    result.latencies.push_back(RC::getTimeMs() - sentAt);
                }
            }
        };
        for (int tick = 1; tick <= ticks; ++tick) {
            for (int i = 0; i < kLoadPeers; ++i) {
                const uint32_t number = static_cast<uint32_t>(tick);
                const uint32_t now = RC::getTimeMs();
                std::memcpy(payload.data(), &number, 4);
                std::memcpy(payload.data() + 4, &now, 4);
                std::memcpy(payload.data() + 8, &i, 4);
                ::send(clients[static_cast<size_t>(i)], payload.data(), payload.size(), 0);
                ++result.sent;
            }
            result.expected += static_cast<uint64_t>(kLoadPeers) * (kLoadRoomSize - 1);
            const auto due = start + period * tick;
            do {
                drain();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            } while (std::chrono::steady_clock::now() < due);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (result.received < result.expected && std::chrono::steady_clock::now() < end) drain();
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = threadCpuSeconds(serving.native_handle()) - cpuStart;
        running = false;
        serving.join();
        report(state, result, cpu);
    }
    for (int fd : clients) ::close(fd);
    ::close(echo);
}
BENCHMARK(BM_RelayLoad_UdpEcho)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
