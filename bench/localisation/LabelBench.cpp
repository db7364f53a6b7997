// A HUD counter every frame: label 86 "Level %d of %d" with two arguments,
// against a bare snprintf of the same text.
#include "engine/localisation/Labels.h"
#include "engine/localisation/Languages.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

void startOnce() {
    static bool started = [] {
        keld::initLocalization(nullptr);
        return true;
    }();
    (void)started;
}

void BM_SnprintfTwoArguments(benchmark::State& state) {
    char buffer[64];
    int level = 0;
    for (auto _ : state) {
        std::snprintf(buffer, sizeof buffer, "Level %d of %d", ++level & 15, 10);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_SnprintfTwoArguments);

void BM_GetLabelTwoArguments(benchmark::State& state) {
    startOnce();
    int level = 0;
    for (auto _ : state) benchmark::DoNotOptimize(keld::getLabel(86, ++level & 15, 10));
}
BENCHMARK(BM_GetLabelTwoArguments);

void BM_GetLabelIntoTwoArguments(benchmark::State& state) {
    startOnce();
    std::string text;
    int level = 0;
    for (auto _ : state) {
        keld::getLabelInto(text, 86, ++level & 15, 10);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_GetLabelIntoTwoArguments);

// A longer text than the small-string buffer: getLabel allocates its result,
// getLabelInto reuses the caller's string.
void BM_GetLabelLongText(benchmark::State& state) {
    startOnce();
    for (auto _ : state) benchmark::DoNotOptimize(keld::getLabel(1343, "Move", "Up", "W"));
}
BENCHMARK(BM_GetLabelLongText);

void BM_GetLabelIntoLongText(benchmark::State& state) {
    startOnce();
    std::string text;
    for (auto _ : state) {
        keld::getLabelInto(text, 1343, "Move", "Up", "W");
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_GetLabelIntoLongText);

}  // namespace
