// The puncher's STUN reading: the validity test (attribute walk and
// FINGERPRINT) and the attribute reader over 1,000 messages (OFFER, PING
// and binding response, each signed), against zlib's crc32 alone over the
// same bytes, in one run. Aim: within 2x of the CRC.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "relay/client/punch/StunMessage.h"
#include "relay/client/punch/StunServers.h"

namespace {

namespace PunchStun = RelayKit::Transport::Punchthrough::Stun;

std::vector<std::vector<uint8_t>> punchBenchMessages() {
    namespace P = RelayKit::Transport::Punchthrough;
    const PunchStun::Address local = PunchStun::Address::fromIpv4(P::stunEndpoint("10.0.0.2", 40000));
    const PunchStun::Address external = PunchStun::Address::fromIpv4(P::stunEndpoint("198.51.100.7", 51000));
    std::vector<std::vector<uint8_t>> out;
    for (int i = 0; i < 1000; ++i) {
        switch (i % 3) {
        case 0:
            out.push_back(PunchStun::Writer(PunchStun::MessageType::OFFER, PunchStun::FORWARD_ID)
                              .address(PunchStun::Attribute::LOCAL_ADDRESS, local)
                              .address(PunchStun::Attribute::MAPPED_ADDRESS, external)
                              .player(i & 0xFF)
                              .fingerprint()
                              .bytes());
            break;
        case 1:
            out.push_back(
                PunchStun::Writer(PunchStun::MessageType::PING, PunchStun::FORWARD_ID).player(i & 0xFF).fingerprint().bytes());
            break;
        default:
            out.push_back(PunchStun::Writer(PunchStun::MessageType::BINDING_RESPONSE, PunchStun::REQUEST_ID)
                              .address(PunchStun::Attribute::XOR_MAPPED_ADDRESS, external, true)
                              .fingerprint()
                              .bytes());
        }
    }
    return out;
}

}  // namespace

static void BM_StunParse_Relay(benchmark::State& state) {
    const auto messages = punchBenchMessages();
    for (auto _ : state) {
        int players = 0;
        for (const auto& m : messages) {
            PunchStun::Message read;
            if (PunchStun::isValid(m.data(), m.size()) && PunchStun::read(m.data(), m.size(), read))
                players += read.player;
        }
        benchmark::DoNotOptimize(players);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(messages.size()));
}
BENCHMARK(BM_StunParse_Relay);

static void BM_StunParse_Crc32(benchmark::State& state) {
    const auto messages = punchBenchMessages();
    for (auto _ : state) {
        uLong sum = 0;
        for (const auto& m : messages) sum += crc32(0L, m.data(), static_cast<uInt>(m.size()));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(messages.size()));
}
BENCHMARK(BM_StunParse_Crc32);
