// Parsing speed of the markup and JSON readers on about 1 MB of typical data.
#include "engine/data/Data.h"
#include "engine/data/Data2.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <string>

namespace {

// A data file of scenes with object lists, attributes and short texts.
std::string makeMarkup(size_t target) {
    std::string s = "<?xml version=\"1.0\"?>\n<keld>\n  <version>2</version>\n";
    for (int scene = 0; s.size() < target; ++scene) {
        s += "  <scenes name=\"scene" + std::to_string(scene) + "\">\n";
        for (int k = 0; k < 20; ++k) {
            s += "    <objects name=\"obj" + std::to_string(k) + "\" type=\"uicomponent\" en=\"1\">\n";
            s += "      <self type=\"base\" ori=\"" + std::to_string(k % 27) + "\" x=\"10.5\" y=\"-4\"/>\n";
            s += "      <label><type>button</type><text>Press &amp; hold</text><w>120</w></label>\n";
            s += "    </objects>\n";
        }
        s += "  </scenes>\n";
    }
    return s + "</keld>\n";
}

// A server-like reply: arrays of objects with numbers, strings and escapes.
std::string makeJson(size_t target) {
    std::string s = "{\"time\":1700000000,\"messages\":[";
    for (int k = 0; s.size() < target; ++k) {
        if (k) s += ',';
        s += "{\"id\":" + std::to_string(k) + ",\"message\":\"Line one\\nline \\u00e9 two\",\"weight\":" +
             std::to_string(k) + ".25,\"tags\":[\"a\",\"b\",true,null],\"big\":9007199254740993}";
    }
    return s + "]}";
}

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
