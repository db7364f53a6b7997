// Throughput of the hash and base64 over 4 KB inputs, against a plain memcpy
// of the same size, and a packed string-map round trip.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/string/Base64.h"
#include "engine/core/string/MurmurHash3.h"
#include "engine/core/string/StringMap.h"

namespace {

constexpr std::size_t kInputSize = 4096;

std::vector<std::uint8_t> input() {
    std::vector<std::uint8_t> bytes(kInputSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return bytes;
}

void BM_Memcpy4K(benchmark::State& state) {
    const auto src = input();
    std::vector<std::uint8_t> dst(kInputSize);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kInputSize);
}
BENCHMARK(BM_Memcpy4K);

void BM_MurmurHash3_4K(benchmark::State& state) {
    const auto src = input();
    for (auto _ : state) benchmark::DoNotOptimize(keld::murmurHash3(src.data(), src.size(), 222));
    state.SetBytesProcessed(state.iterations() * kInputSize);
}
BENCHMARK(BM_MurmurHash3_4K);

void BM_Base64Encode4K(benchmark::State& state) {
    const auto src = input();
    for (auto _ : state) benchmark::DoNotOptimize(keld::base64Encode(src.data(), src.size()));
    state.SetBytesProcessed(state.iterations() * kInputSize);
}
BENCHMARK(BM_Base64Encode4K);

void BM_Base64Decode4K(benchmark::State& state) {
    const auto src = input();
    // About 4 KB of text.
    const std::string text = keld::base64Encode(src.data(), kInputSize / 4 * 3);
    for (auto _ : state) benchmark::DoNotOptimize(keld::base64Decode(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Base64Decode4K);

void BM_PackStringMapRoundTrip1000(benchmark::State& state) {
    std::map<std::string, std::string> map;
    for (int i = 0; i < 1000; ++i) map["building" + std::to_string(i)] = "type=" + std::to_string(i % 17) + ";level=3";
    for (auto _ : state) {
        const std::string text = keld::packStringMap(map);
        auto back = keld::unpackStringMap(text);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_PackStringMapRoundTrip1000);

}  // namespace
