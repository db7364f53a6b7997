// One main-thread tick with nothing queued and no listeners but the
// plug-in's (the rotation request, the main-thread update, work queues 1 and
// 0, the timer event) against as many empty calls through function pointers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/app/ApplicationBootUpInterface.h"
#include "engine/app/KeldApplication.h"
#include "platform/linux/HeadlessPlugin.h"

namespace {

struct TickBenchBootUp : keld::ApplicationBootUpInterface {
    keld::KeldApplication* createApplication() override { return new keld::KeldApplication(); }
};

void BM_MainThreadTick_Idle(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("keld_tick_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    TickBenchBootUp bootUp;
    keld::KeldApplication::setBootUpInterface(&bootUp);
    {
        keld::linux_platform::HeadlessPlugin plugin((folder / "bundle").string(), (folder / "documents").string());
        plugin.useServices({});
        if (!plugin.startStepMode()) {
            state.SkipWithError("the application did not start");
            return;
        }
        for (auto _ : state) plugin.mainThreadTick();
        plugin.stopStepMode();
    }
    keld::KeldApplication::setBootUpInterface(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MainThreadTick_Idle);

// The tick's calls: the update, the rotation request, the update event, two
// queue drains and the timer event.
constexpr int kTickCalls = 6;
int gTickSink = 0;
void emptyTickCall() { benchmark::DoNotOptimize(gTickSink); }

void BM_MainThreadTick_Flat(benchmark::State& state) {
    void (*calls[kTickCalls])();
    for (auto& call : calls) call = &emptyTickCall;
    benchmark::DoNotOptimize(calls);
    for (auto _ : state) {
        for (auto* call : calls) call();
    }
}
BENCHMARK(BM_MainThreadTick_Flat);

}  // namespace
