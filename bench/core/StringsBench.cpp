#include "engine/core/string/Strings.h"
#include "engine/core/string/TextParse.h"
#include "engine/core/string/Utf8.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string sampleText() {
    std::string text;
    for (int i = 0; i < 64; ++i) text += "Stra\xC3\x9F" "e [name], Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x9C" "friend\xE2\x80\x9D; ";
    return text;
}

void BM_ReplaceAll(benchmark::State& state) {
    std::string text = sampleText();
    for (auto _ : state) benchmark::DoNotOptimize(keld::replaceAll("[name]", "Keld", text));
}
BENCHMARK(BM_ReplaceAll);

void BM_SplitString(benchmark::State& state) {
    std::string text = sampleText();
    for (auto _ : state) benchmark::DoNotOptimize(keld::splitString(text, ";"));
}
BENCHMARK(BM_SplitString);

void BM_Utf8Substring(benchmark::State& state) {
    std::string text = sampleText();
    for (auto _ : state) benchmark::DoNotOptimize(keld::utf8Substring(text, 500, 900));
}
BENCHMARK(BM_Utf8Substring);

void BM_FormatString(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(keld::formatString("%s %d %.2f", "score", 1234, 56.75));
}
BENCHMARK(BM_FormatString);

void BM_ToFloat(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(keld::toFloat("1234.5678"));
}
BENCHMARK(BM_ToFloat);

}  // namespace
