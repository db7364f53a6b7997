// An 80 KB message deflated on sending and inflated on receipt through the
// platform network over a loopback game service, against zlib's compress2
// and uncompress of the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/network/IGameService.h"
#include "engine/network/IOSPluginGameNetwork.h"

namespace keld {
namespace {

constexpr size_t kDeflateMessageSize = 80 * 1024;

std::vector<uint8_t> deflateBenchMessage() {
    std::vector<uint8_t> bytes(kDeflateMessageSize);
    uint32_t seed = 99;
    for (size_t i = 0; i < bytes.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Turn records: small numbers with some noise, as a match sends.
        bytes[i] = (i % 16 < 4) ? static_cast<uint8_t>(seed >> 28) : static_cast<uint8_t>(i % 16);
    }
    return bytes;
}

// Hands every link send straight back as the link's data.
class BenchLoopbackService : public IGameService {
public:
    IGameServiceListener* listener = nullptr;
    void setListener(IGameServiceListener* value) override { listener = value; }
    bool isPresent() override { return true; }
    void authenticate() override {}
    bool isAuthenticated() override { return false; }
    GameServicePlayer localPlayer() override { return {}; }
    void loadFriendIds() override {}
    uint32_t loadPlayers(const std::vector<std::string>&) override { return 0; }
    GameServiceHandle createLink(const std::string&, const std::string&, GameServiceLinkMode) override { return 1; }
    bool sendToPeers(GameServiceHandle link, const uint8_t* bytes, int32_t length, const std::vector<std::string>&,
                     bool) override {
        if (listener) listener->onLinkData(link, "peer", bytes, length);
        return true;
    }
    void reportScore(const std::string&, int64_t) override {}
    void reportAchievement(const std::string&, float) override {}
    void loadAchievementDescriptions() override {}
    void loadAchievementProgress() override {}
    bool presentView(GameServiceView, const std::string&, int32_t) override { return false; }
    bool isPresenting() override { return false; }
    void dismissView() override {}
};

class BenchKeepReceivedNetwork : public IOSPluginGameNetwork {
public:
    size_t receivedLength = 0;
    void receiveMessage(const std::string&, const uint8_t*, int32_t length) override {
        receivedLength = static_cast<size_t>(length);
    }
};

void BM_MessageDeflate_Keld(benchmark::State& state) {
    const std::vector<uint8_t> message = deflateBenchMessage();
    BenchLoopbackService service;
    IGameService* previous = currentGameService();
    setCurrentGameService(&service);
    {
        BenchKeepReceivedNetwork network;
        network.setCompressMessages(true);
        network.startLocalHostSession("bench", "bench");
        for (auto _ : state) {
            network.sendToAll(message.data(), static_cast<int32_t>(message.size()), true);
            if (network.receivedLength != message.size()) state.SkipWithError("message lost");
            benchmark::ClobberMemory();
        }
    }
    setCurrentGameService(previous);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_MessageDeflate_Keld);

void BM_MessageDeflate_Zlib(benchmark::State& state) {
    const std::vector<uint8_t> message = deflateBenchMessage();
    std::vector<uint8_t> packed(compressBound(message.size()));
    std::vector<uint8_t> inflated(message.size());
    for (auto _ : state) {
        uLongf packedLength = packed.size();
        compress2(packed.data(), &packedLength, message.data(), message.size(), Z_DEFAULT_COMPRESSION);
        uLongf inflatedLength = inflated.size();
        if (uncompress(inflated.data(), &inflatedLength, packed.data(), packedLength) != Z_OK ||
            inflatedLength != message.size()) {
            state.SkipWithError("message lost");
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_MessageDeflate_Zlib);

}  // namespace
}  // namespace keld
