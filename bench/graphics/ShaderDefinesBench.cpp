// The define header of one new shader permutation, against printing the same
// define list with snprintf (the formatting alone, no table walk).
#include "engine/graphics/shader/keys/ShaderDefines.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint64_t bit(int n) { return uint64_t(1) << n; }

keld::ShaderStateKey key(int family, uint64_t word0, uint64_t word1 = 0) {
    keld::ShaderStateKey k{word0, word1};
    k.setFamily(family);
    return k;
}

// Keys of the kinds a frame creates: a lit forward material with shadows, a
// g-buffer material, a flat UI quad, a blur stage and a deferred light.
std::vector<keld::ShaderStateKey> permutations() {
    return {
        key(0, 3 | bit(5) | bit(6) | bit(10) | bit(33) | bit(34) | (uint64_t(1) << 36) | bit(39) | bit(46),
            bit(12) | bit(13)),
        key(1, bit(5) | bit(6) | bit(10) | bit(29) | bit(30) | bit(57), bit(0) | bit(3) | bit(12) | bit(16)),
        key(5, bit(6) | bit(8) | bit(51)),
        key(6, 6 | bit(9)),
        key(7, bit(0) | bit(1) | bit(3) | bit(15) | bit(18) | bit(19) | bit(26)),
    };
}

void registerGameGlobals() {
    static bool registered = [] {
        keld::addGlobalShaderDefine("ORVEL", 1);
        return true;
    }();
    (void)registered;
}

void BM_SnprintfDefineList(benchmark::State& state) {
    registerGameGlobals();
    std::vector<std::vector<keld::ShaderDefine>> lists;
    for (const keld::ShaderStateKey& k : permutations()) lists.push_back(keld::shaderDefinesForState(k));
    size_t i = 0;
    for (auto _ : state) {
        std::string header;
        header.reserve(1024);
        char line[128];
        for (const keld::ShaderDefine& d : lists[i++ % lists.size()]) {
            const int n = std::snprintf(line, sizeof line, "#define %s %d\n", d.name, d.value);
            header.append(line, size_t(n));
        }
        benchmark::DoNotOptimize(header.data());
    }
}
BENCHMARK(BM_SnprintfDefineList);

void BM_ShaderDefineHeader(benchmark::State& state) {
    registerGameGlobals();
    const std::vector<keld::ShaderStateKey> keys = permutations();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(keld::shaderDefineHeader(keys[i++ % keys.size()]));
}
BENCHMARK(BM_ShaderDefineHeader);

void BM_ShaderDefinesForState(benchmark::State& state) {
    registerGameGlobals();
    const std::vector<keld::ShaderStateKey> keys = permutations();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(keld::shaderDefinesForState(keys[i++ % keys.size()]));
}
BENCHMARK(BM_ShaderDefinesForState);

}  // namespace
