// The data trees against peer libraries in the same run, so that each figure
// is a ratio: JSON against RapidJSON (a DOM with copied strings, as ours
// keeps), markup against pugixml (its usual buffer-copying load). Each case
// is repeated; compare the medians (scripts/bench-ratios.py pairs them).
//
// The memory counters give the heap a parsed tree holds (after the parse, the
// text itself not counted) per byte of text; memory pools that an earlier case
// grew are reused and not counted (numbers take no pool), the reader's slabs
// are counted.
#include "bench/data/BenchTexts.h"
#include "engine/data/Data.h"
#include "engine/data/Data2.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 5;

const std::string& mixedJson() {
    static const std::string* text = new std::string(keld::bench::makeMixedJson(10 << 20));
    return *text;
}

const std::string& numberJson() {
    static const std::string* text = new std::string(keld::bench::makeNumberJson(10 << 20));
    return *text;
}

// 2 KB documents, parsed 10,000 at a time.
const std::vector<std::string>& smallJsons() {
    static const auto* texts = [] {
        auto* v = new std::vector<std::string>;
        for (uint64_t seed = 1; seed <= 64; ++seed) v->push_back(keld::bench::makeMixedJson(2 << 10, seed));
        return v;
    }();
    return *texts;
}

const std::string& bigMarkup() {
    static const std::string* text = new std::string(keld::bench::makeMarkup(5 << 20));
    return *text;
}

size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Keeps freed heap mapped for the run: both sides then parse on a warm heap,
// as a running program does, instead of paying the kernel's page faults.
struct TreePeerBenchWarmHeap {
    TreePeerBenchWarmHeap() {
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
    }
    ~TreePeerBenchWarmHeap() {
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    }
};

// `parse` fills a tree, returns the heap it holds past `before` (or 0 when
// `before` is 0), then drops it.
using ParseBig = size_t (*)(const std::string& text, size_t before);

void parseBig(benchmark::State& state, const std::string& text, ParseBig parse) {
    TreePeerBenchWarmHeap warm;
    // The heap a tree holds, from one parse outside the timing. Memory pools
    // that grew for an earlier parse in this process are not counted again.
    const size_t held = parse(text, heapInUse());
    for (auto _ : state) parse(text, 0);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["heapPerTextByte"] = double(held) / double(text.size());
}

size_t parseKeldData2(const std::string& text, size_t before) {
    keld::Data2 value;
    if (!value.parse(text)) std::abort();
    return before ? heapInUse() - before : 0;
}

size_t parseKeldDataFromJson(const std::string& text, size_t before) {
    keld::Data tree;
    if (!tree.fromJson(text)) std::abort();
    return before ? heapInUse() - before : 0;
}

size_t parseRapidJson(const std::string& text, size_t before) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError()) std::abort();
    return before ? heapInUse() - before : 0;
}

size_t parseKeldMarkup(const std::string& text, size_t before) {
    keld::Data tree;
    if (!tree.parseMarkup(text)) std::abort();
    return before ? heapInUse() - before : 0;
}

size_t parsePugixml(const std::string& text, size_t before) {
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) std::abort();
    return before ? heapInUse() - before : 0;
}

void BM_JsonMixed10MB_Keld(benchmark::State& s) { parseBig(s, mixedJson(), parseKeldData2); }
void BM_JsonMixed10MB_KeldData(benchmark::State& s) { parseBig(s, mixedJson(), parseKeldDataFromJson); }
void BM_JsonMixed10MB_RapidJson(benchmark::State& s) { parseBig(s, mixedJson(), parseRapidJson); }
void BM_JsonNumbers10MB_Keld(benchmark::State& s) { parseBig(s, numberJson(), parseKeldData2); }
void BM_JsonNumbers10MB_KeldData(benchmark::State& s) { parseBig(s, numberJson(), parseKeldDataFromJson); }
void BM_JsonNumbers10MB_RapidJson(benchmark::State& s) { parseBig(s, numberJson(), parseRapidJson); }
void BM_Markup5MB_Keld(benchmark::State& s) { parseBig(s, bigMarkup(), parseKeldMarkup); }
void BM_Markup5MB_Pugixml(benchmark::State& s) { parseBig(s, bigMarkup(), parsePugixml); }

template <class Parse>
void parseSmall(benchmark::State& state, Parse parse) {
    const auto& texts = smallJsons();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int k = 0; k < 10000; ++k) {
            const std::string& text = texts[size_t(k) % texts.size()];
            parse(text);
            bytes += int64_t(text.size());
        }
    }
    state.SetBytesProcessed(bytes);
}

void BM_JsonSmall2KBx10000_Keld(benchmark::State& s) {
    parseSmall(s, [](const std::string& text) {
        keld::Data2 value;
        if (!value.parse(text)) std::abort();
    });
}
void BM_JsonSmall2KBx10000_RapidJson(benchmark::State& s) {
    parseSmall(s, [](const std::string& text) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        if (document.HasParseError()) std::abort();
    });
}

#define KELD_PEER_BENCHMARK(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)

KELD_PEER_BENCHMARK(BM_JsonMixed10MB_Keld);
KELD_PEER_BENCHMARK(BM_JsonMixed10MB_KeldData);
KELD_PEER_BENCHMARK(BM_JsonMixed10MB_RapidJson);
KELD_PEER_BENCHMARK(BM_JsonSmall2KBx10000_Keld);
KELD_PEER_BENCHMARK(BM_JsonSmall2KBx10000_RapidJson);
KELD_PEER_BENCHMARK(BM_JsonNumbers10MB_Keld);
KELD_PEER_BENCHMARK(BM_JsonNumbers10MB_KeldData);
KELD_PEER_BENCHMARK(BM_JsonNumbers10MB_RapidJson);
KELD_PEER_BENCHMARK(BM_Markup5MB_Keld);
KELD_PEER_BENCHMARK(BM_Markup5MB_Pugixml);

}  // namespace
