// Layouts: arranging a 200-child grid (fills and text fields, 10 columns,
// focus items on) beside a plain loop computing the same positions from a
// flat array of sizes; and building that layout child by child with the
// arrangement after every addition beside adding with it off and arranging
// once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/FontData.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"

namespace {

using namespace keld;

constexpr int kLayoutBenchChildren = 200;
constexpr int kLayoutBenchColumns = 10;

struct LayoutBenchRun {
    LayoutBenchRun() {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 640, 480);
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().addAscii();
        FocusManager::setGlobalNavigation(false);
    }
    ~LayoutBenchRun() {
        deleteDeferredObjects();
        DisplayObject::flushInvalidations();
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        FontData::setScreenPixelScale(0.0f);
        File::setResourceRoot("");
        stopRecordingGraphics();
        recordingLog().clear();
    }
};

DisplayObject* layoutBenchChild(int i) {
    if (i % 2) return new Fill(0x808080, 20.0f + float(i % 9), 16.0f, 1.0f);
    auto* label = new TextField(std::string("Arial.ttf"), 12, 8, 9);
    label->setText("item " + std::to_string(i));
    return label;
}

Layout* layoutBenchGrid(bool autoArrange) {
    auto* grid = new Layout(0, 4.0f, 2.0f);
    grid->cols = kLayoutBenchColumns;
    grid->alignment = Layout::kAlignCentre;
    grid->enableFocusItems(nullptr);
    grid->autoArrange = autoArrange ? 1 : 0;
    for (int i = 0; i < kLayoutBenchChildren; ++i) grid->addChild(layoutBenchChild(i));
    if (!autoArrange) grid->arrange();
    return grid;
}

void BM_LayoutArrange_Keld(benchmark::State& state) {
    LayoutBenchRun run;
    Layout* grid = layoutBenchGrid(true);
    for (auto _ : state) {
        grid->arrange();
        benchmark::DoNotOptimize(grid->width);
    }
    state.SetItemsProcessed(state.iterations() * kLayoutBenchChildren);
    delete grid;
}
BENCHMARK(BM_LayoutArrange_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same grid's positions (rows of 10, each cell as wide as the
// widest child of its column, centred) from flat arrays of sizes.
void BM_LayoutArrange_FlatLoop(benchmark::State& state) {
    std::vector<float> widths, heights, xs(kLayoutBenchChildren), ys(kLayoutBenchChildren);
    for (int i = 0; i < kLayoutBenchChildren; ++i) {
        widths.push_back(i % 2 ? 20.0f + float(i % 9) : 40.0f);
        heights.push_back(16.0f);
    }
    const float margin = 4.0f, spacing = 2.0f;
    for (auto _ : state) {
        float e = margin, a = margin, rowHeight = 0.0f, d = margin;
        for (int i = 0; i < kLayoutBenchChildren; ++i) {
            ys[size_t(i)] = e;
            rowHeight = std::max(rowHeight, heights[size_t(i)]);
            a = std::max(a, d + widths[size_t(i)] + spacing);
            d += widths[size_t(i)] + spacing;
            if ((i + 1) % kLayoutBenchColumns == 0) {
                e += rowHeight + spacing;
                rowHeight = 0.0f;
                d = margin;
            }
        }
        const float width = a - spacing + margin;
        const float cell = (width - 2.0f * margin - float(kLayoutBenchColumns - 1) * spacing) / kLayoutBenchColumns;
        for (int i = 0; i < kLayoutBenchChildren; ++i) {
            const int j = i % kLayoutBenchColumns;
            xs[size_t(i)] = margin + (cell + spacing) * float(j) + (cell - widths[size_t(i)]) * 0.5f;
        }
        benchmark::DoNotOptimize(xs.data());
        benchmark::DoNotOptimize(ys.data());
    }
    state.SetItemsProcessed(state.iterations() * kLayoutBenchChildren);
}
BENCHMARK(BM_LayoutArrange_FlatLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Building: the arrangement after every addition, or once at the end.
void layoutBenchBuild(benchmark::State& state, bool autoArrange) {
    LayoutBenchRun run;
    for (auto _ : state) {
        Layout* grid = layoutBenchGrid(autoArrange);
        benchmark::DoNotOptimize(grid->width);
        state.PauseTiming();
        delete grid;
        deleteDeferredObjects();
        state.ResumeTiming();
    }
}
void BM_LayoutBuild_ArrangeEachChild(benchmark::State& state) { layoutBenchBuild(state, true); }
void BM_LayoutBuild_ArrangeOnce(benchmark::State& state) { layoutBenchBuild(state, false); }
BENCHMARK(BM_LayoutBuild_ArrangeEachChild)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_LayoutBuild_ArrangeOnce)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
