// A scroll step of a grid list of 10,000 items in 7 columns (the content
// moved, the visible range found, the views rebound and placed) beside a
// plain loop placing the same number of views straight from the offset,
// and the same step testing every item.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "UiBenchLayer.h"
#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/button/ListItem.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/DynamicList.h"

namespace {

constexpr int kDynListBenchItems = 10000;
constexpr int kDynListBenchColumns = 7;
constexpr float kDynListBenchCell = 40.0f;
constexpr float kDynListBenchSpacing = 4.0f;
constexpr float kDynListBenchMargin = 2.0f;
constexpr float kDynListBenchHeight = 300.0f;
// A scroll step of a little under a third of a row.
constexpr float kDynListBenchStep = 13.0f;

keld::ListItem* dynListBenchPrototype() {
    auto* row = new keld::ListItem(nullptr, "", "", "");
    row->setSize(kDynListBenchCell, kDynListBenchCell);
    return row;
}

// state.range(0) 1: every item tested, as without the visible range.
void BM_DynamicList_ScrollStep(benchmark::State& state) {
    keld::UiBenchLayer rig;
    std::vector<std::unique_ptr<keld::Object>> objects;
    std::vector<keld::Object*> items;
    for (int i = 0; i < kDynListBenchItems; ++i) {
        objects.push_back(std::make_unique<keld::Object>());
        items.push_back(objects.back().get());
    }
    auto* list = new keld::DynamicList(dynListBenchPrototype(), 0, 308.0f, kDynListBenchHeight);
    rig.layer->addChild(list);
    list->testEveryItem = state.range(0) != 0;
    list->cols = kDynListBenchColumns;
    list->margin = kDynListBenchMargin;
    list->spacing = kDynListBenchSpacing;
    list->setItems(items);
    const float bottom = list->getMaxScrollY();
    float y = 0.0f;
    for (auto _ : state) {
        y += kDynListBenchStep;
        if (y > bottom) y = 0.0f;
        list->scrollToPosition(0.0f, y, 0.0f, 0.0f);
        list->update();
        keld::DisplayObject::flushInvalidations();
        // The frame's end: the focus entries of views set aside are deleted.
        keld::FocusManager::deleteFreeItems();
    }
    state.counters["views"] = double(list->getViewCount());
    list->clear();
    objects.clear();
}
BENCHMARK(BM_DynamicList_ScrollStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor: as many views as the list keeps, each placed from the offset
// by its visible cell, the content moved.
void BM_DynamicList_PlainPlacement(benchmark::State& state) {
    keld::UiBenchLayer rig;
    auto* content = new keld::Sprite();
    rig.layer->addChild(content);
    const float pitch = kDynListBenchCell + kDynListBenchSpacing;
    const int rowsShown = int(kDynListBenchHeight / pitch) + 2;
    std::vector<keld::ListItem*> views;
    for (int i = 0; i < rowsShown * kDynListBenchColumns; ++i) {
        views.push_back(dynListBenchPrototype());
        content->addChild(views.back());
    }
    const int totalRows = (kDynListBenchItems + kDynListBenchColumns - 1) / kDynListBenchColumns;
    const float contentHeight = 2.0f * kDynListBenchMargin + pitch * float(totalRows) - kDynListBenchSpacing;
    const float bottom = contentHeight - kDynListBenchHeight;
    float y = 0.0f;
    for (auto _ : state) {
        y += kDynListBenchStep;
        if (y > bottom) y = 0.0f;
        content->setPosition(0.0f, kDynListBenchHeight - contentHeight + y, 0.0f);
        const int firstRow = int(y / pitch);
        for (int r = 0; r < rowsShown; ++r) {
            const int row = totalRows - 1 - (firstRow + r);
            for (int c = 0; c < kDynListBenchColumns; ++c) {
                keld::ListItem* view = views[size_t(r * kDynListBenchColumns + c)];
                view->setPosition(kDynListBenchMargin + pitch * float(c), kDynListBenchMargin + pitch * float(row), 0.0f);
            }
        }
        keld::DisplayObject::flushInvalidations();
    }
}
BENCHMARK(BM_DynamicList_PlainPlacement)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
