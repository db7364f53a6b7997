// A game's per-frame message as the relay client sends it: a raise event
// carrying 300 bytes to 3 target players, wrapped, built and encoded into
// the whole message, against the same message bytes written by hand into a
// reused buffer. The ratio is what the typed tables cost per request.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "relay/client/Requests.h"
#include "relay/peer/PeerData.h"
#include "tests/relay/support/RecordingEngine.h"

namespace {

namespace RC = RelayKit::Common;
namespace LB = RelayKit::LoadBalancing;

constexpr int kRequestBenchBytes = 300;
constexpr RC::nByte kRequestBenchCode = 1;
const int kRequestBenchTargets[3] = {2, 3, 4};

struct RequestBenchListener : RelayKit::Transport::TransportListener {
    void debugOutput(int, const RC::RelayString&) override {}
    void onOperationResponse(const RC::OperationResponse&) override {}
    void onStatusChanged(int) override {}
    void onEvent(const RC::EventData&) override {}
};

struct RequestBenchSetup {
    RequestBenchListener listener;
    RelayKit::Transport::Internal::PeerData data{&listener, 0};
    RC::Logger logger{RC::DebugLevel::WARNINGS};
    RecordingEngine engine{data, logger, 0};
    std::vector<RC::nByte> payload;
    LB::RaiseEventOptions options{0, 0, kRequestBenchTargets, 3};

    RequestBenchSetup() : payload(kRequestBenchBytes) {
        for (int i = 0; i < kRequestBenchBytes; ++i) payload[static_cast<size_t>(i)] = static_cast<RC::nByte>(i * 7);
    }
    bool encode(std::vector<RC::nByte>& message) {
        const RC::OperationRequest request = LB::buildRaiseEvent(
            RC::ValueObject<const RC::nByte*>(payload.data(), kRequestBenchBytes), kRequestBenchCode, options);
        return engine.serializeOperation(request, message, false, 2);
    }
};

void putBig32(std::vector<RC::nByte>& out, size_t at, uint32_t v) {
    out[at] = static_cast<RC::nByte>(v >> 24);
    out[at + 1] = static_cast<RC::nByte>(v >> 16);
    out[at + 2] = static_cast<RC::nByte>(v >> 8);
    out[at + 3] = static_cast<RC::nByte>(v);
}

// Magic, type, code, count; 245 byte array; 244 byte; 252 int array.
size_t writeByHand(std::vector<RC::nByte>& out, const std::vector<RC::nByte>& payload) {
    const size_t size = 11 + payload.size() + 3 + 5 + 4 * 3;
    out.resize(size);
    RC::nByte* p = out.data();
    p[0] = 0xF3;
    p[1] = 0x02;
    p[2] = 253;
    p[3] = 0;
    p[4] = 3;
    p[5] = 245;
    p[6] = 0x78;
    putBig32(out, 7, static_cast<uint32_t>(payload.size()));
    size_t at = 11;
    std::memcpy(p + at, payload.data(), payload.size());
    at += payload.size();
    p[at++] = 244;
    p[at++] = 0x62;
    p[at++] = kRequestBenchCode;
    p[at++] = 252;
    p[at++] = 0x79;
    p[at++] = 0;
    p[at++] = 3;
    p[at++] = 0x69;
    for (int target : kRequestBenchTargets) {
        putBig32(out, at, static_cast<uint32_t>(target));
        at += 4;
    }
    return at;
}

void BM_RaiseEventRequest_Relay(benchmark::State& state) {
    RequestBenchSetup setup;
    std::vector<RC::nByte> message;
    std::vector<RC::nByte> flat;
    writeByHand(flat, setup.payload);
    if (!setup.encode(message) || message != flat) {
        state.SkipWithError("the built message differs from the hand-written one");
        return;
    }
    for (auto _ : state) {
        setup.encode(message);
        benchmark::DoNotOptimize(message.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaiseEventRequest_Relay);

void BM_RaiseEventRequest_FlatLoop(benchmark::State& state) {
    RequestBenchSetup setup;
    std::vector<RC::nByte> message;
    for (auto _ : state) {
        writeByHand(message, setup.payload);
        benchmark::DoNotOptimize(message.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaiseEventRequest_FlatLoop);

}  // namespace
