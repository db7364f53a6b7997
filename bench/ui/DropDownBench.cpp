// Drop-downs: opening and closing one of 100 rows (attach, place, fade in,
// focus, the input layer; fade out, detach) beside the same list of rows
// added to a parent and faded in and out alone, counting the rows built
// (once, before the loop, in both); and the widgets window built from the
// bundle's layout document.
#include <benchmark/benchmark.h>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/files/BundleIndex.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/FontData.h"
#include "engine/ui/button/LabelToggle.h"
#include "engine/ui/dropdown/DropDown.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"

namespace {

using namespace keld;

constexpr int kDropDownBenchRows = 100;

// Rows that count their constructions.
int dropDownBenchRowsBuilt = 0;
struct DropDownBenchRow : LabelToggle {
    DropDownBenchRow() { ++dropDownBenchRowsBuilt; }
};

// The bundle's fonts for the labels, undone at the end.
struct DropDownBenchBundle {
    DropDownBenchBundle() {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().addAscii();
    }
    ~DropDownBenchBundle() {
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        FontData::setScreenPixelScale(0.0f);
        File::setResourceRoot("");
    }
};

DropDownBenchRow* dropDownBenchRow() {
    auto* row = new DropDownBenchRow();
    row->setChildColor(UIComponent::kBackgroundId, 0x336699, 100.0f, 20.0f);
    row->setLabelText("Row", "");
    return row;
}

void BM_DropDownOpenClose_100Rows(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    // Released after the layer and its labels.
    DropDownBenchBundle bundle;
    UiBenchLayer ui;
    auto* dropDown = new DropDown();
    dropDown->setChildColor(UIComponent::kBackgroundId, 0x223344, 100.0f, 24.0f);
    dropDown->layout();
    dropDown->setPosition(100.0f, 300.0f, 0.0f);
    ui.layer->addChild(dropDown);
    dropDownBenchRowsBuilt = 0;
    for (int i = 0; i < kDropDownBenchRows; ++i) dropDown->addItem(dropDownBenchRow(), false);
    dropDown->getList()->layout();
    AnimatorObject& animator = globalAnimator();
    for (auto _ : state) {
        dropDown->open();
        animator.finishAnimationsOf(dropDown->getList());
        dropDown->close();
        animator.finishAnimationsOf(dropDown->getList());
    }
    state.counters["rowsBuilt"] = dropDownBenchRowsBuilt;
}
BENCHMARK(BM_DropDownOpenClose_100Rows)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same list, only attached and faded.
void BM_DropDownOpenClose_PlainListFade(benchmark::State& state) {
    // Released after the layer and its labels.
    DropDownBenchBundle bundle;
    UiBenchLayer ui;
    auto* holder = new DisplayObject();
    ui.layer->addChild(holder);
    auto* list = new List(List::kVertical, 100.0f, 200.0f);
    dropDownBenchRowsBuilt = 0;
    for (int i = 0; i < kDropDownBenchRows; ++i) list->addItem(dropDownBenchRow(), false);
    list->layout();
    list->alpha = 0.0f;
    AnimatorObject& animator = globalAnimator();
    for (auto _ : state) {
        holder->addChild(list);
        animateAlpha(list, 0, 0, DropDown::kListFade, 1.0f, 0.0f);
        animator.finishAnimationsOf(list);
        animateAlpha(list, 0, 0, DropDown::kListFade, 0.0f, 0.0f);
        animator.finishAnimationsOf(list);
        list->removeFromParent();
    }
    state.counters["rowsBuilt"] = dropDownBenchRowsBuilt;
    delete list;
}
BENCHMARK(BM_DropDownOpenClose_PlainListFade)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The bundle's widgets window, loaded into a new window on a UI layer (the
// aim: under 5 ms in the optimised build).
void BM_WidgetsWindowLoadLayout(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    // Released after the layer and its labels.
    DropDownBenchBundle bundle;
    UiBenchLayer ui;
    auto* layer = new UILayer2D();
    ui.application->set2DLayer(layer);
    ui.layer = layer;
    // One window kept loaded: the art and the particle sheet stay resident
    // as they do while a game shows its UI, so the loop measures the build.
    auto* warm = new Window();
    layer->addWindow(warm);
    warm->loadLayout("widgets", "widgets");
    for (auto _ : state) {
        auto* window = new Window();
        layer->addWindow(window);
        window->loadLayout("widgets", "widgets");
        state.PauseTiming();
        layer->destroyWindow(window);
        deleteDeferredObjects();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WidgetsWindowLoadLayout)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
