// recomputeStat on a stat with 8 modifications in 3 order groups (the holder
// has 20 registered stats, each with a property listener), against the same
// number of property writes (one per step of the recomputation: the base,
// the 4 flat changes and the 2 percent groups) on a plain object with a bound
// float and one listener.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/stats/Stats.h"

namespace {

using namespace keld;

struct StatsBenchSink : ReferenceObject {
    void onValue(float v) { last = v; }
    float last = 0.0f;
};

struct Holder : Stats<GameBehavior<EventDispatcher>> {
    Holder() {
        for (int i = 0; i < 20; ++i) registerStat("stat" + std::to_string(i), &values[i], 0.0f, 1e9f, 100.0f);
    }
    float values[20] = {};
};

void BM_RecomputeStat8Modifications(benchmark::State& state) {
    Holder h;
    StatsBenchSink sink;
    for (int i = 0; i < 20; ++i) h.addPropertyListener("stat" + std::to_string(i), SpecificFunctor(&sink, &StatsBenchSink::onValue));
    // Groups -2 (three percent), -1 (three flat), 10 (one flat, one percent).
    for (int i = 0; i < 3; ++i) h.addStatModification("p", "stat7", true, -1, 1.1f, 0.0f);
    for (int i = 0; i < 3; ++i) h.addStatModification("f", "stat7", false, -1, 2.0f, 0.0f);
    h.addStatModification("g", "stat7", false, 10, 3.0f, 0.0f);
    h.addStatModification("g", "stat7", true, 10, 1.2f, 0.0f);
    for (auto _ : state) {
        h.recomputeStat("stat7", nullptr);
    }
    benchmark::DoNotOptimize(sink.last);
}
BENCHMARK(BM_RecomputeStat8Modifications);

void BM_SevenPropertyWrites(benchmark::State& state) {
    Object o;
    float value = 0.0f;
    o.bindFloat("stat7", &value, 100.0f);
    StatsBenchSink sink;
    o.addPropertyListener("stat7", SpecificFunctor(&sink, &StatsBenchSink::onValue));
    float v = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < 7; ++i) o.changeFloat("stat7", v += 1.0f);
    }
    benchmark::DoNotOptimize(sink.last);
}
BENCHMARK(BM_SevenPropertyWrites);

}  // namespace
