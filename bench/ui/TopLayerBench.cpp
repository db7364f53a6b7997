// The top layer's update runs every frame: with the ping readout shown at a
// steady round trip, beside formatting the same text with snprintf into a
// reused buffer every frame (aim: within 2x). A round trip that changes
// every frame sets the readout's text each time; its figure is kept for
// reading, not held to the aim.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/ui/UiBenchLayer.h"
#include "engine/app/NetworkStatus.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/windows/TopLayer.h"

namespace {

using namespace keld;

class TopLayerBenchNetwork final : public INetworkStatus {
public:
    std::string getServiceName() const override { return "Bench Network"; }
    int getRoundTripTime() const override { return roundTrip; }
    bool isInRoom() const override { return true; }
    int roundTrip = 120;
};

void topLayerBenchRun(benchmark::State& state, bool changing) {
    FocusManager::setGlobalNavigation(false);
    Device::setDeviceClass(2);
    UiBenchLayer run;
    TopLayerBenchNetwork network;
    setNetworkStatus(&network);
    auto* top = new TopLayer();
    top->setDestroyWhenReplaced(true);
    run.application->setTopLayer(top);
    top->update();
    int frame = 0;
    for (auto _ : state) {
        if (changing) network.roundTrip = 100 + (++frame & 63);
        top->update();
    }
    setNetworkStatus(nullptr);
}

void BM_TopLayerUpdate_SteadyPing(benchmark::State& state) { topLayerBenchRun(state, false); }
BENCHMARK(BM_TopLayerUpdate_SteadyPing)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TopLayerUpdate_ChangingPing(benchmark::State& state) { topLayerBenchRun(state, true); }
BENCHMARK(BM_TopLayerUpdate_ChangingPing)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TopLayerUpdate_SnprintfPeer(benchmark::State& state) {
    char buffer[64];
    int roundTrip = 120;
    for (auto _ : state) {
        benchmark::DoNotOptimize(roundTrip);
        std::snprintf(buffer, sizeof buffer, "%s%s %d", "Ping", ":", roundTrip);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_TopLayerUpdate_SnprintfPeer)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
