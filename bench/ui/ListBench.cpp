// Lists: a whole frame of ten vertical lists of 200 items each (the frame
// listener with its clip rectangle and bars, the flush and the world pass)
// standing still and scrolling by a unit a frame, beside the same ten
// contents moved by plain position writes in the same frame.
#include <benchmark/benchmark.h>

#include "bench/ui/UiBenchLayer.h"
#include "engine/display/sprite/Fill.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"

namespace {

using namespace keld;

constexpr int kListBenchLists = 10;
constexpr int kListBenchItems = 200;

void listBenchFrame(UiBenchLayer& ui) {
    KeldApplication& app = *ui.application;
    app.tick();
    app.update();
    app.runDeferredDeletes();
    app.postUpdate();
    DisplayObject::flushInvalidations();
    ui.layer->updateWorldMatrices();
}

void listBenchLists(UiBenchLayer& ui, List** out) {
    for (int l = 0; l < kListBenchLists; ++l) {
        auto* list = new List(0, 44.0f, 300.0f);
        for (int i = 0; i < kListBenchItems; ++i) list->addItem(new Fill(0x336699, 44.0f, 20.0f, 1.0f), false);
        list->layout();
        list->setPosition(float(l) * 48.0f, 10.0f, 0.0f);
        ui.layer->addChild(list);
        out[l] = list;
    }
}

void BM_ListFrame_Idle(benchmark::State& state) {
    UiBenchLayer ui;
    List* lists[kListBenchLists];
    listBenchLists(ui, lists);
    for (int i = 0; i < 3; ++i) listBenchFrame(ui);
    for (auto _ : state) listBenchFrame(ui);
}
BENCHMARK(BM_ListFrame_Idle)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ListFrame_Scrolling(benchmark::State& state) {
    UiBenchLayer ui;
    List* lists[kListBenchLists];
    listBenchLists(ui, lists);
    for (int i = 0; i < 3; ++i) listBenchFrame(ui);
    float step = 1.0f;
    for (auto _ : state) {
        // Up and down within the range, a unit a frame.
        if (lists[0]->getScrollY() >= 1000.0f) step = -1.0f;
        if (lists[0]->getScrollY() <= 0.0f) step = 1.0f;
        for (List* list : lists) list->scrollBy(-1, 0.0f, step, 0.0f, 0.0f);
        listBenchFrame(ui);
    }
}
BENCHMARK(BM_ListFrame_Scrolling)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same contents without lists: each layout is moved by writing its y.
void BM_ListFrame_PlainWrites(benchmark::State& state) {
    UiBenchLayer ui;
    Layout* contents[kListBenchLists];
    for (int l = 0; l < kListBenchLists; ++l) {
        auto* column = new Layout(0, 0.0f, 0.0f);
        column->order = Layout::kOrderMirrored;
        for (int i = 0; i < kListBenchItems; ++i) column->addChild(new Fill(0x336699, 44.0f, 20.0f, 1.0f));
        column->setPosition(float(l) * 48.0f, 10.0f - column->height + 300.0f, 0.0f);
        ui.layer->addChild(column);
        contents[l] = column;
    }
    for (int i = 0; i < 3; ++i) listBenchFrame(ui);
    float offset = 0.0f, step = 1.0f;
    for (auto _ : state) {
        if (offset >= 1000.0f) step = -1.0f;
        if (offset <= 0.0f) step = 1.0f;
        offset += step;
        for (Layout* column : contents) {
            column->y += step;
            column->markWorldMoved();
        }
        listBenchFrame(ui);
    }
}
BENCHMARK(BM_ListFrame_PlainWrites)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
