// Parsing speed of the markup and JSON readers on about 1 MB of typical data.
#include "bench/data/BenchTexts.h"
#include "engine/data/Data.h"
#include "engine/data/Data2.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <string>

namespace {

using keld::bench::makeJson;
using keld::bench::makeMarkup;

// A running program reuses heap it already has; when a benchmark frees its
// whole tree each iteration, glibc hands the memory back to the kernel and
// the next parse pays the page faults again (costly in a virtual machine).
// The warm variants keep freed heap mapped for their duration, so they show
// the readers' own speed; the plain variants show a parse on a cold heap.
struct WarmHeap {
    WarmHeap() { mallopt(M_TRIM_THRESHOLD, 1 << 30); }
    ~WarmHeap() { mallopt(M_TRIM_THRESHOLD, 128 * 1024); }
};

void BM_ParseMarkup(benchmark::State& state) {
    std::string text = makeMarkup(1 << 20);
    for (auto _ : state) {
        keld::Data tree;
        bool ok = tree.parseMarkup(text);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseMarkup)->Unit(benchmark::kMillisecond);

void BM_ParseMarkupWarmHeap(benchmark::State& state) {
    std::string text = makeMarkup(1 << 20);
    WarmHeap warm;
    for (auto _ : state) {
        keld::Data parsed;
        bool ok = parsed.parseMarkup(text);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseMarkupWarmHeap)->Unit(benchmark::kMillisecond);

void BM_ParseJson(benchmark::State& state) {
    std::string text = makeJson(1 << 20);
    for (auto _ : state) {
        keld::Data2 value;
        bool ok = value.parse(text);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseJson)->Unit(benchmark::kMillisecond);

void BM_ParseJsonWarmHeap(benchmark::State& state) {
    std::string text = makeJson(1 << 20);
    WarmHeap warm;
    for (auto _ : state) {
        keld::Data2 parsed;
        bool ok = parsed.parse(text);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseJsonWarmHeap)->Unit(benchmark::kMillisecond);

}  // namespace
