// 200 health bars (colour fills with animate on) changing value every frame,
// their animators advanced by the frame, beside 200 fills scaled directly to
// the same fractions: the flat loop that any bar does at least.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Fill.h"
#include "engine/ui/progress/ProgressBar.h"

namespace {

constexpr int kProgressBarBenchCount = 200;

// The value of bar b at frame f, 0 to 100.
double progressBarBenchValue(int frame, int bar) { return double((frame * 7 + bar * 13) % 101); }

void BM_ProgressBars_HealthBars(benchmark::State& state) {
    std::vector<std::unique_ptr<keld::ProgressBar>> bars;
    for (int i = 0; i < kProgressBarBenchCount; ++i) {
        bars.push_back(std::make_unique<keld::ProgressBar>(0xC03030, 40.0f, 4.0f, 0.0, 100.0, 100.0));
        bars.back()->animate = true;
    }
    int frame = 0;
    for (auto _ : state) {
        for (int b = 0; b < kProgressBarBenchCount; ++b) {
            keld::ProgressBar& bar = *bars[size_t(b)];
            bar.setValue(false, progressBarBenchValue(frame, b));
            bar.animator().advanceBy(1.0f / 30.0f);
        }
        keld::DisplayObject::flushInvalidations();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kProgressBarBenchCount);
    bars.clear();
    keld::deleteDeferredObjects();
    keld::DisplayObject::flushInvalidations();
}
BENCHMARK(BM_ProgressBars_HealthBars)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ProgressBars_ScaledFills(benchmark::State& state) {
    std::vector<std::unique_ptr<keld::Fill>> fills;
    for (int i = 0; i < kProgressBarBenchCount; ++i) {
        fills.push_back(std::make_unique<keld::Fill>(0xC03030, 40.0f, 4.0f, 1.0f));
    }
    int frame = 0;
    for (auto _ : state) {
        for (int b = 0; b < kProgressBarBenchCount; ++b) {
            keld::Fill& fill = *fills[size_t(b)];
            fill.setScale(float(progressBarBenchValue(frame, b) / 100.0), 1.0f, 1.0f);
        }
        keld::DisplayObject::flushInvalidations();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kProgressBarBenchCount);
    fills.clear();
    keld::DisplayObject::flushInvalidations();
}
BENCHMARK(BM_ProgressBars_ScaledFills)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
