// A dragged slider's frame (the thumb into the value, the labels formatted,
// their texts unchanged) beside snprintf of the same three texts into a
// reused buffer; and the focus cursor's step over 20 active managers beside
// a flat walk over the same managers' current items.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/input/Mouse.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusCursor.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/slider/Slider.h"

namespace {

using namespace keld;

constexpr int kSliderBenchManagers = 20;

struct SliderBenchLayer : UiBenchLayer {
    ~SliderBenchLayer() { FocusCursor::reset(); }
};

void BM_SliderDragFrame_Slider(benchmark::State& state) {
    SliderBenchLayer run;
    auto* slider = new Slider();
    slider->setChildColorAlpha(Slider::kTrackId, 0x444444, 1.0f, 200.0f, 20.0f);
    slider->track()->layout();
    slider->layout();
    slider->setRange(0, 100);
    slider->liveValueLabel = true;
    run.layer->addChild(slider);
    slider->grabThumb();
    slider->thumb()->x = 73.0f;
    for (auto _ : state) {
        slider->onFrame();
        benchmark::DoNotOptimize(slider->value);
    }
    slider->releaseThumb();
}
BENCHMARK(BM_SliderDragFrame_Slider)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SliderDragFrame_Snprintf(benchmark::State& state) {
    std::vector<char> buffer(2048);
    const std::string prefix, suffix;
    volatile double value = 36.5;
    for (auto _ : state) {
        std::snprintf(buffer.data(), buffer.size(), "%s%d%s", prefix.c_str(), int(value), suffix.c_str());
        std::snprintf(buffer.data(), buffer.size(), "%s%d%s", prefix.c_str(), int(value), suffix.c_str());
        std::snprintf(buffer.data(), buffer.size(), "%s%d%s", prefix.c_str(), int(value) + 1, suffix.c_str());
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_SliderDragFrame_Snprintf)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

struct SliderBenchFocus {
    explicit SliderBenchFocus(SliderBenchLayer& run) {
        FocusManager::setGlobalNavigation(false);
        Device::switchToGamePadInput();
        setPointerInputMode(0);
        Mouse::current()->padConnected = true;
        cursor = new Sprite();
        run.layer->addChild(cursor);
        FocusCursor::setCursorObject(cursor);
        for (int i = 0; i < kSliderBenchManagers; ++i) {
            auto* item = new Sprite();
            item->setDimensions(20, 20);
            item->setPosition(float(i) * 22.0f, 100.0f, 0.0f);
            run.layer->addChild(item);
            auto* manager = new FocusManager();
            manager->addItem(item, 0, 0);
            manager->activate(false, false);
            manager->focusObject(item, false);
            managers.push_back(manager);
        }
    }
    ~SliderBenchFocus() {
        for (FocusManager* manager : managers) delete manager;
        FocusManager::deleteFreeItems();
        Mouse::current()->padConnected = false;
        setPointerInputMode(1);
        FocusManager::setGlobalNavigation(true);
    }
    Sprite* cursor = nullptr;
    std::vector<FocusManager*> managers;
};

void BM_FocusCursorStep_Managers(benchmark::State& state) {
    SliderBenchLayer run;
    SliderBenchFocus focus(run);
    for (auto _ : state) {
        FocusCursor::onPostUpdate();
        benchmark::DoNotOptimize(focus.cursor->x);
    }
}
BENCHMARK(BM_FocusCursorStep_Managers)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FocusCursorStep_FlatWalk(benchmark::State& state) {
    SliderBenchLayer run;
    SliderBenchFocus focus(run);
    for (auto _ : state) {
        const FocusManager* owner = nullptr;
        for (const FocusManager* manager : FocusManager::activeManagers()) {
            if (manager->currentItem() && !owner) owner = manager;
        }
        benchmark::DoNotOptimize(owner);
    }
}
BENCHMARK(BM_FocusCursorStep_FlatWalk)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
