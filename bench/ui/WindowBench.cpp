// Windows: a frame (the scene update and the post-update, where every
// window's layout manager keeps its watch) with 20 open windows that update
// while open, beside the same frame with 20 plain UPDATE_SCENE listeners
// that do nothing; and one window opened and closed with the default
// transitions (show, the pop-in, hide, the pop-out, as a layer calls them),
// beside setting the same values directly.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "bench/ui/UiBenchLayer.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/windows/Window.h"

namespace {

using namespace keld;

constexpr int kWindowBenchOpenWindows = 20;

struct WindowBenchCounting : Window {
    void update(Event*) override { ++updates; }
    int updates = 0;
};

void windowBenchFrame() {
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    GlobalEvents::dispatchEvent(GlobalEvents::POST_UPDATE);
}

void BM_WindowFrame_OpenWindows(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    for (int i = 0; i < kWindowBenchOpenWindows; ++i) {
        auto* window = new WindowBenchCounting();
        window->setChildColor(UIComponent::kBackgroundId, 0x333333, 200, 120);
        window->updatesWhileOpen = 1;
        run.layer->addChild(window);
        window->open(true, -1);
    }
    for (auto _ : state) windowBenchFrame();
    state.SetItemsProcessed(state.iterations() * kWindowBenchOpenWindows);
}
BENCHMARK(BM_WindowFrame_OpenWindows)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

struct WindowBenchListener : Object {
    void heard(Event*) { ++count; }
    int count = 0;
};

void BM_WindowFrame_PlainListeners(benchmark::State& state) {
    UiBenchLayer run;
    std::vector<WindowBenchListener> listeners(kWindowBenchOpenWindows);
    for (WindowBenchListener& l : listeners) {
        GlobalEvents::addEventListener(GlobalEvents::UPDATE_SCENE,
                                       SpecificFunctor<WindowBenchListener, Event*>(&l, &WindowBenchListener::heard));
    }
    for (auto _ : state) windowBenchFrame();
    for (WindowBenchListener& l : listeners) {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE_SCENE,
                                          SpecificFunctor<WindowBenchListener, Event*>(&l, &WindowBenchListener::heard));
    }
    state.SetItemsProcessed(state.iterations() * kWindowBenchOpenWindows);
}
BENCHMARK(BM_WindowFrame_PlainListeners)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WindowOpenClose_DefaultTransitions(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    auto* window = new Window();
    window->setChildColor(UIComponent::kBackgroundId, 0x333333, 200, 120);
    run.layer->addChild(window);
    for (auto _ : state) {
        window->show();
        window->animateIn();
        window->hide();
        window->animateOut();
        // A frame's animation step without time: the replaced animations go
        // back to their pool.
        globalAnimator().advanceBy(0.0f);
    }
    globalDelayObject().cancelAll();
}
BENCHMARK(BM_WindowOpenClose_DefaultTransitions)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The values the two transitions leave, set straight, and the two events.
void BM_WindowOpenClose_FlatSets(benchmark::State& state) {
    UiBenchLayer run;
    auto* sprite = new Sprite();
    run.layer->addChild(sprite);
    for (auto _ : state) {
        sprite->alpha = 1.0f;
        sprite->invalidateAnimated(AnimatedProperty::Alpha);
        sprite->setScale(1.0f, 1.0f, 1.0f);
        sprite->setPosition(140.0f, 100.0f, 0.0f);
        sprite->dispatchEvent(Window::OPENED);
        sprite->alpha = 0.0f;
        sprite->invalidateAnimated(AnimatedProperty::Alpha);
        sprite->setScale(0.9f, 0.9f, 1.0f);
        sprite->setPosition(150.0f, 106.0f, 0.0f);
        sprite->dispatchEvent(Window::CLOSED);
        benchmark::DoNotOptimize(sprite->x);
    }
}
BENCHMARK(BM_WindowOpenClose_FlatSets)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
