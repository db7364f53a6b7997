// A relay event 1 carrying a 200-byte typed byte array, from its arrival at
// the relay network to the queued GAME_NETWORK_DATA_RECEIVED, against the
// same bytes handed straight to receiveMessage; both drain the queue.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/network/GameNetworkMessages.h"
#include "engine/network/GenericOSPluginRelayGameNetwork.h"
#include "relay/common/ValueObject.h"

namespace keld {
namespace {

namespace RC = RelayKit::Common;

constexpr int kRelayBenchBytes = 200;

class BenchRelayNetwork : public GenericOSPluginRelayGameNetwork {
public:
    BenchRelayNetwork() {
        localPlayer_.playerId = "me";
        localPlayer_.playerNumber = 1;
        localPlayer_.platformNumber = 1;
        GameNetworkPlayer* other = addPlayer("bo", "Bo", -1, false);
        other->playerNumber = 2;
        other->platformNumber = 2;
        matchStarted_ = true;
    }
    void drain() { GameNetwork::update(); }
};

std::vector<uint8_t> relayBenchMessage() {
    std::vector<uint8_t> bytes(kRelayBenchBytes, 5);
    // Unsequenced game data: every copy is taken.
    gamemessage::writeHeader(bytes.data(), kRelayBenchBytes - gamemessage::kHeaderSize, -1, 0,
                             GameNetworkMessageHeader::MESSAGE_KIND_GAME_DATA);
    return bytes;
}

void BM_RelayEventToMessage_Keld(benchmark::State& state) {
    BenchRelayNetwork network;
    const std::vector<uint8_t> bytes = relayBenchMessage();
    const RC::ValueObject<const RC::nByte*> content(bytes.data(), kRelayBenchBytes);
    for (auto _ : state) {
        network.onCustomEvent(2, GenericOSPluginRelayGameNetwork::kEventMessage, content);
        benchmark::DoNotOptimize(network.queuedEventCount());
        network.drain();
    }
    state.SetBytesProcessed(state.iterations() * kRelayBenchBytes);
}
BENCHMARK(BM_RelayEventToMessage_Keld);

void BM_RelayEventToMessage_Direct(benchmark::State& state) {
    BenchRelayNetwork network;
    const std::vector<uint8_t> bytes = relayBenchMessage();
    for (auto _ : state) {
        network.receiveMessage("bo", bytes.data(), kRelayBenchBytes);
        benchmark::DoNotOptimize(network.queuedEventCount());
        network.drain();
    }
    state.SetBytesProcessed(state.iterations() * kRelayBenchBytes);
}
BENCHMARK(BM_RelayEventToMessage_Direct);

}  // namespace
}  // namespace keld
