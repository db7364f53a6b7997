// A frame's game data: 30 appends of 32 bytes and the flush into a transport
// that keeps the last buffer, against the same 30 pieces copied behind a
// written 12-byte header.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/network/GameNetwork.h"
#include "engine/network/GameNetworkMessages.h"

namespace keld {
namespace {

class BenchKeepLastNetwork : public GameNetwork {
public:
    const uint8_t* last = nullptr;
    int32_t lastLength = 0;
    bool isInMatch() override { return true; }
    void sendToAll(const uint8_t* message, int32_t length, bool) override {
        last = message;
        lastLength = length;
    }
    void begin() { matchStarted_ = true; }
};

constexpr int kPieces = 30;
constexpr int kPieceSize = 32;

void BM_GameMessageFraming_Keld(benchmark::State& state) {
    BenchKeepLastNetwork network;
    network.begin();
    std::vector<uint8_t> piece(kPieceSize, 7);
    for (auto _ : state) {
        for (int i = 0; i < kPieces; ++i) network.appendToMessage(piece.data(), kPieceSize, false);
        network.flushMessage();
        benchmark::DoNotOptimize(network.last);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (kPieces * kPieceSize + 12));
}
BENCHMARK(BM_GameMessageFraming_Keld);

void BM_GameMessageFraming_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> buffer(12 + kPieces * kPieceSize);
    std::vector<uint8_t> piece(kPieceSize, 7);
    uint32_t frame = 0;
    for (auto _ : state) {
        size_t used = 0;
        for (int i = 0; i < kPieces; ++i) {
            std::memcpy(buffer.data() + 12 + used, piece.data(), kPieceSize);
            used += kPieceSize;
        }
        gamemessage::writeHeader(buffer.data(), static_cast<uint32_t>(used), static_cast<int32_t>(frame++), 0,
                                 GameNetworkMessageHeader::MESSAGE_KIND_GAME_DATA);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (kPieces * kPieceSize + 12));
}
BENCHMARK(BM_GameMessageFraming_Memcpy);

}  // namespace
}  // namespace keld
