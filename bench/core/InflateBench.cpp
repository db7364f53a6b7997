// Inflating a zlib stream whose size is not known (the engine's
// zlibUncompress, which has to grow its output) against zlib's own uncompress
// told the size, both into a fresh buffer each time.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/data/BenchTexts.h"
#include "engine/core/string/Compression.h"

namespace {

struct Sample {
    std::vector<std::uint8_t> packed;
    size_t size = 0;
};

// Text as saves and data files hold it, and picture-like bytes.
const Sample& sample(int kind) {
    static const Sample* samples = [] {
        auto* s = new Sample[2];
        const std::string text = keld::bench::makeMixedJson(8 << 20);
        std::vector<std::uint8_t> picture(8 << 20);
        keld::bench::TextRandom r{3};
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = std::uint8_t((i / 4096) * 3 + (i % 4096) / 64 + r.below(5));
        s[0].size = text.size();
        s[0].packed = keld::zlibCompress(text.data(), text.size());
        s[1].size = picture.size();
        s[1].packed = keld::zlibCompress(picture.data(), picture.size());
        return s;
    }();
    return samples[kind];
}

void BM_Inflate8MB_Keld(benchmark::State& state) {
    const Sample& s = sample(int(state.range(0)));
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        if (!keld::zlibUncompress(s.packed.data(), s.packed.size(), out) || out.size() != s.size) std::abort();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size));
}

void BM_Inflate8MB_ZlibKnownSize(benchmark::State& state) {
    const Sample& s = sample(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<Bytef[]> out(new Bytef[s.size]);
        uLongf length = uLongf(s.size);
        if (uncompress(out.get(), &length, s.packed.data(), uLong(s.packed.size())) != Z_OK || length != s.size)
            std::abort();
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size));
}

// Argument 0: mixed JSON text; 1: picture-like bytes.
BENCHMARK(BM_Inflate8MB_Keld)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Inflate8MB_ZlibKnownSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
