// Buttons in a 2D layer: a tap (a press, then the tap that clicks) on one of
// 1,000 buttons, dispatched through the layer, beside the same two records
// dispatched over 1,000 plain sprites (the walk any tap pays); and a frame
// of 500 idle buttons whose per-frame update runs, beside 500 plain
// UPDATE_SCENE listeners that do nothing.
#include <benchmark/benchmark.h>

#include <type_traits>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "bench/ui/UiBenchLayer.h"
#include "engine/ui/button/Button.h"

namespace {

using namespace keld;

constexpr int kButtonBenchTapObjects = 1000;
constexpr int kButtonBenchIdleButtons = 500;

struct ButtonBenchLayer : UiBenchLayer {
    // A 40 x 25 grid of 12 x 12 objects, 12 units apart.
    template <class T>
    void fill() {
        for (int i = 0; i < kButtonBenchTapObjects; ++i) {
            auto* object = new T();
            if constexpr (std::is_same_v<T, Button>) {
                object->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 12, 12);
                object->layout();
            } else {
                object->setDimensions(12, 12);
            }
            object->setPosition(float(i % 40) * 12.0f, float(i / 40) * 12.0f, 0.0f);
            layer->addChild(object);
        }
        DisplayObject::flushInvalidations();
    }
    // Press and tap in the middle of the grid.
    bool tap() {
        InputEvent press;
        press.set(kInputDeviceTouch, kInputPress, false, 246.0f, 150.0f);
        InputEvent up;
        up.set(kInputDeviceTouch, kInputTap, false, 246.0f, 150.0f);
        up.tapCount = 1;
        const bool first = layer->dispatchInput(press);
        return layer->dispatchInput(up) && first;
    }
};

void BM_ButtonTap_Buttons(benchmark::State& state) {
    ButtonBenchLayer run;
    run.fill<Button>();
    for (auto _ : state) benchmark::DoNotOptimize(run.tap());
}
BENCHMARK(BM_ButtonTap_Buttons)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ButtonTap_PlainSprites(benchmark::State& state) {
    ButtonBenchLayer run;
    run.fill<Sprite>();
    for (auto _ : state) benchmark::DoNotOptimize(run.tap());
}
BENCHMARK(BM_ButtonTap_PlainSprites)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ButtonIdleFrame_Buttons(benchmark::State& state) {
    ButtonBenchLayer run;
    for (int i = 0; i < kButtonBenchIdleButtons; ++i) {
        auto* button = new Button();
        button->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 12, 12);
        button->layout();
        button->startFrameUpdates();
        run.layer->addChild(button);
    }
    for (auto _ : state) GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    state.SetItemsProcessed(state.iterations() * kButtonBenchIdleButtons);
}
BENCHMARK(BM_ButtonIdleFrame_Buttons)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

struct ButtonBenchListener : Object {
    void heard(Event*) {}
};

void BM_ButtonIdleFrame_PlainListeners(benchmark::State& state) {
    std::vector<ButtonBenchListener> listeners(kButtonBenchIdleButtons);
    for (ButtonBenchListener& l : listeners) {
        GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE,
                                       SpecificFunctor<ButtonBenchListener, Event*>(&l, &ButtonBenchListener::heard));
    }
    for (auto _ : state) GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    for (ButtonBenchListener& l : listeners) {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                          SpecificFunctor<ButtonBenchListener, Event*>(&l, &ButtonBenchListener::heard));
    }
    state.SetItemsProcessed(state.iterations() * kButtonBenchIdleButtons);
}
BENCHMARK(BM_ButtonIdleFrame_PlainListeners)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
