// The layout manager: layoutAll over 150 entries (chains up to 5 deep,
// mixed anchor kinds) beside a plain loop placing the same fills from a flat
// table of parents, sizes and anchor factors; building a 150-component
// layout document; the change watch over 150 unchanged entries.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/data/DataFile.h"
#include "engine/display/sprite/Fill.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/layout/LayoutManager.h"

namespace {

using namespace keld;

constexpr int kLayoutManagerBenchEntries = 150;
constexpr int kLayoutManagerBenchChain = 5;

// The inside kinds 0-8 and a few outside ones, as factors of the parent's
// and the component's size.
struct LayoutManagerBenchKind {
    int32_t kind;
    float parentX, selfX, parentY, selfY;
};
constexpr LayoutManagerBenchKind kLayoutManagerBenchKinds[] = {
    {0, 0.0f, 0.0f, 1.0f, -1.0f},   {4, 0.5f, -0.5f, 0.5f, -0.5f}, {8, 1.0f, -1.0f, 0.0f, 0.0f},
    {10, 1.0f, 0.0f, 1.0f, 0.0f},   {15, 1.0f, 0.0f, 0.5f, -0.5f}, {21, 0.0f, 0.0f, 0.0f, -1.0f},
    {6, 0.0f, 0.0f, 0.0f, 0.0f},
};
constexpr int kLayoutManagerBenchKindCount = int(std::size(kLayoutManagerBenchKinds));

struct LayoutManagerBenchScreen {
    UiBenchLayer ui;
    std::unique_ptr<LayoutManager> manager;
    std::vector<Fill*> fills;
    // The flat table: parent index (-1 the layer), kind row, offsets.
    std::vector<int> parents;
    std::vector<int> kinds;

    LayoutManagerBenchScreen() {
        manager = std::make_unique<LayoutManager>();
        for (int i = 0; i < kLayoutManagerBenchEntries; ++i) {
            auto* fill = new Fill(0x808080, 10.0f + float(i % 13), 8.0f + float(i % 5), 1.0f);
            ui.layer->addChild(fill);
            fills.push_back(fill);
            const int parent = i % kLayoutManagerBenchChain == 0 ? -1 : i - 1;
            parents.push_back(parent);
            kinds.push_back(i % kLayoutManagerBenchKindCount);
            DisplayObject* anchor = parent < 0 ? static_cast<DisplayObject*>(ui.layer) : fills[size_t(parent)];
            manager->addComponentTo(fill, "entry" + std::to_string(1000 + i), anchor,
                                    kLayoutManagerBenchKinds[kinds.back()].kind, false, 2.0f, 3.0f, 0.0f);
        }
    }
    ~LayoutManagerBenchScreen() { manager.reset(); }
};

void BM_LayoutManagerLayoutAll_Keld(benchmark::State& state) {
    LayoutManagerBenchScreen screen;
    for (auto _ : state) {
        screen.manager->layoutAll();
        benchmark::DoNotOptimize(screen.fills.back()->x);
    }
    state.SetItemsProcessed(state.iterations() * kLayoutManagerBenchEntries);
}
BENCHMARK(BM_LayoutManagerLayoutAll_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same positions from the flat table, parents before their children.
void BM_LayoutManagerLayoutAll_FlatLoop(benchmark::State& state) {
    LayoutManagerBenchScreen screen;
    const float layerW = screen.ui.layer->width, layerH = screen.ui.layer->height;
    for (auto _ : state) {
        for (int i = 0; i < kLayoutManagerBenchEntries; ++i) {
            Fill* fill = screen.fills[size_t(i)];
            const int p = screen.parents[size_t(i)];
            const LayoutManagerBenchKind& k = kLayoutManagerBenchKinds[screen.kinds[size_t(i)]];
            const float px = p < 0 ? 0.0f : screen.fills[size_t(p)]->x;
            const float py = p < 0 ? 0.0f : screen.fills[size_t(p)]->y;
            const float pw = p < 0 ? layerW : screen.fills[size_t(p)]->width;
            const float ph = p < 0 ? layerH : screen.fills[size_t(p)]->height;
            fill->setPosition(px + 2.0f + k.parentX * pw + k.selfX * fill->width,
                              py + 3.0f + k.parentY * ph + k.selfY * fill->height, 0.0f);
        }
        benchmark::DoNotOptimize(screen.fills.back()->x);
    }
    state.SetItemsProcessed(state.iterations() * kLayoutManagerBenchEntries);
}
BENCHMARK(BM_LayoutManagerLayoutAll_FlatLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LayoutManagerWatchUnchanged(benchmark::State& state) {
    LayoutManagerBenchScreen screen;
    // Two passes settle what registration moved.
    screen.manager->onPostUpdate();
    screen.manager->onPostUpdate();
    for (auto _ : state) screen.manager->onPostUpdate();
    state.SetItemsProcessed(state.iterations() * kLayoutManagerBenchEntries);
}
BENCHMARK(BM_LayoutManagerWatchUnchanged)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A document of 150 components: chains of five by "ref", mixed kinds, a
// child part each.
std::string layoutManagerBenchDocument() {
    std::string objects;
    for (int i = 0; i < kLayoutManagerBenchEntries; ++i) {
        const std::string name = "c" + std::to_string(i);
        std::string self = "type=\"base\" w=\"" + std::to_string(10 + i % 13) + "\" h=\"12\" ori=\"" +
                           std::to_string(kLayoutManagerBenchKinds[i % kLayoutManagerBenchKindCount].kind) +
                           "\" x=\"2\" y=\"3\"";
        if (i % kLayoutManagerBenchChain != 0) self += " ref=\"c" + std::to_string(i - 1) + "\"";
        objects += "<objects name=\"" + name + "\" type=\"uicomponent\"><self " + self +
                   "/><icon type=\"sprite\" w=\"4\" h=\"4\"/></objects>";
    }
    return "<keld><version>2</version><scenes name=\"bench\">" + objects + "</scenes></keld>";
}

void BM_LayoutManagerBuildDocument(benchmark::State& state) {
    UiBenchLayer ui;
    installDataFile("layoutManagerBench", layoutManagerBenchDocument());
    for (auto _ : state) {
        auto manager = std::make_unique<LayoutManager>();
        manager->loadLayout("bench", "layoutManagerBench");
        benchmark::DoNotOptimize(manager->entries().size());
        state.PauseTiming();
        DisplayObject* container = manager->container();
        manager.reset();
        delete container;
        deleteDeferredObjects();
        state.ResumeTiming();
    }
    clearDataFiles();
    state.SetItemsProcessed(state.iterations() * kLayoutManagerBenchEntries);
}
BENCHMARK(BM_LayoutManagerBuildDocument)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
