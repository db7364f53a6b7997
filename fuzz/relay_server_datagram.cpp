// Any bytes as datagrams to our relay server: records of a 2-byte head
// (bits 15-14 pick the name server, a master or the game server, bits
// 13-12 one of three sources, the rest the length) and that many bytes,
// 5 ms apart on a fake clock, each followed by a service step. Answers go to a sink. Sessions
// stay within their cap and buffers within their bound, and every datagram
// is either handled or dropped.
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzTarget.h"
#include "relay/common/RelayTime.h"
#include "relay/server/RelayServer.h"

namespace {

class RelayServerFuzzClock : public RelayKit::Common::TimeSource {
public:
    uint32_t nowMs() const override { return now.load(); }
    std::atomic<uint32_t> now{1000};
};

constexpr int kRelayServerFuzzPeers = 4;

}  // namespace

KELD_FUZZ_TARGET(relay_server_datagram)(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    static RelayServerFuzzClock clock;
    clock.now = 1000;
    RelayKit::Common::setTimeSource(&clock);
    RelayKit::Server::RelayServerConfig config;
    config.maxPeers = kRelayServerFuzzPeers;
    config.logLevel = 0;
    config.regions = {"us", "eu"};
    RelayKit::Server::RelayServer server(config);
    size_t sent = 0;
    server.setOutgoingSink([&](int, const sockaddr_storage&, const uint8_t*, int length) {
        if (length <= 0 || length > 1200) std::abort();
        ++sent;
    });
    sockaddr_storage sources[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* a = reinterpret_cast<sockaddr_in*>(&sources[i]);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a->sin_port = htons(static_cast<uint16_t>(40000 + i));
    }
    size_t at = 0;
    while (at + 2 <= size) {
        const int endpoint = data[at] >> 6;
        const int source = (data[at] >> 4) & 3;
        const size_t length = static_cast<size_t>(((data[at] & 0x0F) << 8) | data[at + 1]);
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        server.handleDatagram(endpoint > 3 ? 3 : endpoint, sources[source > 2 ? 2 : source], data + at, static_cast<int>(take));
        at += take;
        clock.now += 5;
        server.serviceOnce(-1);
        if (server.sessionCount() > static_cast<size_t>(kRelayServerFuzzPeers)) std::abort();
        if (server.bufferedBytes() > config.maxBufferedBytes + 65536) std::abort();
    }
    const auto counters = server.counters();
    if (counters.datagrams != counters.handled + counters.datagramsDropped) std::abort();
    RelayKit::Common::setTimeSource(nullptr);
    return 0;
}
