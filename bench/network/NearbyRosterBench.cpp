// A nearby host's roster frame: the tick of a 15th frame with three
// connected peers, which writes the numbered roster (a 12-byte header and
// four 64-byte entries) and hands it to the transport, against the same
// bytes written by a flat loop.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/os/FrameClock.h"
#include "engine/network/GameNetwork.h"
#include "engine/network/GameNetworkMessages.h"

namespace keld {
namespace {

class BenchNearbyHost : public GameNetwork {
public:
    const uint8_t* last = nullptr;
    int32_t lastLength = 0;
    bool isLocalSession() override { return true; }
    bool isConnected() override { return true; }
    void sendToAll(const uint8_t* message, int32_t length, bool) override {
        last = message;
        lastLength = length;
    }
    void open() {
        localSessionMode_ = 0;
        localPlayer_.playerId = "host-0000";
        localPlayer_.alias = "Host";
        connectedPeers_ = {{"peer-0001", "Ann"}, {"peer-0002", "Bo"}, {"peer-0003", "Cy"}};
        onLocalPeersChanged();
    }
};

void BM_NearbyRosterBroadcast_Keld(benchmark::State& state) {
    resetFrameClock();
    for (int i = 0; i < 15; ++i) countFrame();
    BenchNearbyHost host;
    host.open();
    for (auto _ : state) {
        host.tick();
        benchmark::DoNotOptimize(host.last);
        benchmark::ClobberMemory();
    }
    if (host.lastLength != 12 + 4 * 64) state.SkipWithError("no roster sent");
    state.SetBytesProcessed(state.iterations() * (12 + 4 * 64));
    resetFrameClock();
}
BENCHMARK(BM_NearbyRosterBroadcast_Keld);

void BM_NearbyRosterBroadcast_FlatLoop(benchmark::State& state) {
    struct Entry {
        const char* id;
        const char* alias;
    };
    const std::array<Entry, 4> entries = {
        {{"host-0000", "Host"}, {"peer-0001", "Ann"}, {"peer-0002", "Bo"}, {"peer-0003", "Cy"}}};
    std::vector<uint8_t> buffer(12 + 4 * 64);
    for (auto _ : state) {
        gamemessage::writeRosterHeader(buffer.data());
        uint8_t* out = buffer.data() + 12;
        for (const Entry& entry : entries) {
            std::memset(out, 0, 64);
            std::memcpy(out, entry.id, std::strlen(entry.id));
            std::memcpy(out + 32, entry.alias, std::strlen(entry.alias));
            out += 64;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (12 + 4 * 64));
}
BENCHMARK(BM_NearbyRosterBroadcast_FlatLoop);

}  // namespace
}  // namespace keld
