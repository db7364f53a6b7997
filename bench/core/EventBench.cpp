// Dispatch of one event to 1, 10 and 100 listeners, and property set/get by
// name. Both run without allocating once set up.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Object.h"

namespace {

struct BenchListener : keld::ReferenceObject {
    int64_t calls = 0;
    void onEvent(keld::Event*) { ++calls; }
    void onInt(int32_t v) { calls += v; }
};

void BM_DispatchEvent(benchmark::State& state) {
    keld::EventDispatcher dispatcher;
    std::vector<std::unique_ptr<BenchListener>> listeners;
    for (int i = 0; i < state.range(0); ++i) {
        listeners.push_back(std::make_unique<BenchListener>());
        dispatcher.addEventListener(7, keld::SpecificFunctor(listeners.back().get(), &BenchListener::onEvent));
    }
    for (auto _ : state) {
        dispatcher.dispatchEvent(7);
    }
    benchmark::DoNotOptimize(listeners.front()->calls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DispatchEvent)->Arg(1)->Arg(10)->Arg(100);

void BM_PropertySetGetByName(benchmark::State& state) {
    keld::Object object;
    int32_t hp = 0;
    object.bindIntProperty("hp", &hp, 0);
    for (int i = 0; i < 20; ++i) object.addIntProperty("filler" + std::to_string(i), i);
    BenchListener listener;
    object.addPropertyListener("hp", keld::SpecificFunctor(&listener, &BenchListener::onInt));
    int32_t v = 0;
    for (auto _ : state) {
        object.setIntProperty("hp", ++v);
        benchmark::DoNotOptimize(object.getIntProperty("hp"));
    }
    benchmark::DoNotOptimize(listener.calls);
}
BENCHMARK(BM_PropertySetGetByName);

}  // namespace
