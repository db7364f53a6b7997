// The UI layer raises its top window and its topmost objects after every
// child added: 2,000 sprites added to a UI layer holding an open modal
// window and three topmost objects, beside the same sprites added to a plain
// display object (aim: within 3x).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/object/Object.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"

namespace {

using namespace keld;

constexpr int kUiLayerBenchSprites = 2000;

std::vector<Sprite*> uiLayerBenchSprites() {
    std::vector<Sprite*> sprites;
    sprites.reserve(kUiLayerBenchSprites);
    for (int i = 0; i < kUiLayerBenchSprites; ++i) sprites.push_back(new Sprite());
    return sprites;
}

void BM_UiLayerAddChildren_ModalWindowAndTopmost(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    auto* layer = new UILayer2D();
    run.application->set2DLayer(layer);
    auto* window = new Window();
    window->setSize(200, 120);
    layer->addWindow(window);
    window->open(false, 3);
    for (int i = 0; i < 3; ++i) {
        auto* kept = new DisplayObject();
        layer->addChild(kept);
        layer->addTopmostObject(kept);
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Sprite*> sprites = uiLayerBenchSprites();
        state.ResumeTiming();
        for (Sprite* sprite : sprites) layer->addChild(sprite);
        state.PauseTiming();
        for (Sprite* sprite : sprites) layer->destroyChild(sprite);
        deleteDeferredObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kUiLayerBenchSprites);
}
BENCHMARK(BM_UiLayerAddChildren_ModalWindowAndTopmost)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_UiLayerAddChildren_PlainObject(benchmark::State& state) {
    UiBenchLayer run;
    auto* holder = new DisplayObject();
    run.layer->addChild(holder);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Sprite*> sprites = uiLayerBenchSprites();
        state.ResumeTiming();
        for (Sprite* sprite : sprites) holder->addChild(sprite);
        state.PauseTiming();
        for (Sprite* sprite : sprites) holder->destroyChild(sprite);
        deleteDeferredObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kUiLayerBenchSprites);
}
BENCHMARK(BM_UiLayerAddChildren_PlainObject)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
