// The options' built-in sections: buildSections with 8 graphics options in
// the menu and a key-mapping window of 25 actions, beside filling Lists with
// as many plain LabelButton rows (the sections' rows and the window's).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ui/UiBenchLayer.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/options/GraphicsOption.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/windows/Window.h"
#include "framework/screens/options/GameOptionsList.h"

namespace {

using namespace keld;

constexpr int kSectionsBenchGraphicsOptions = 8;
constexpr int kSectionsBenchActions = 25;
// App: 4 toggles and the graphics rows; Controls: 1; Other: 4 (one player
// at most: no reset row without one).
constexpr int kSectionsBenchRows = 4 + kSectionsBenchGraphicsOptions + 1 + 3;

struct SectionsBenchLayer : UiBenchLayer {
    SectionsBenchLayer() {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        setKeyboardPresent(true);
        GraphicsOptionSet& options = graphicsInstance()->graphicsOptions;
        options.hideAll();
        for (int i = 0; i < kSectionsBenchGraphicsOptions; ++i) {
            const std::string key = "bench_option_" + std::to_string(i);
            GraphicsOption* option = options.addNamed(key, "Option " + std::to_string(i));
            option->addChoiceNamed("Low", "0");
            option->addChoiceNamed("High", "1");
            options.show(key);
        }
        auto* actions = new ActionLayer(8);
        for (int i = 0; i < kSectionsBenchActions; ++i) actions->addAction("Action" + std::to_string(i), i, -1, 1);
        registerActionLayer(8, actions);
        postProcessInputActions();
    }
    ~SectionsBenchLayer() {
        resetInputActions();
        resetKeyState();
        File::setResourceRoot("");
    }
    void release(DisplayObject* object) {
        layer->destroyChild(object);
        deleteDeferredObjects();
        // The rows' GPU objects wait in the release rings for the frames a
        // real run would draw.
        graphicsInstance()->endFrame();
    }
};

void BM_OptionsBuildSections(benchmark::State& state) {
    SectionsBenchLayer bench;
    for (auto _ : state) {
        auto* list = new GameOptionsList(List::kVertical, 460.0f, 250.0f);
        bench.layer->addChild(list);
        list->buildSections();
        benchmark::DoNotOptimize(list->keyMappingWindow.get());
        state.PauseTiming();
        bench.release(list);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OptionsBuildSections)->Unit(benchmark::kMicrosecond);

void BM_PlainListsOfSectionRows(benchmark::State& state) {
    SectionsBenchLayer bench;
    for (auto _ : state) {
        auto* list = new List(List::kVertical, 460.0f, 250.0f);
        bench.layer->addChild(list);
        auto* inner = new List(List::kVertical, 320.0f, 150.0f);
        list->addChild(inner);
        const struct {
            List* target;
            int rows;
        } fills[] = {{list, kSectionsBenchRows}, {inner, kSectionsBenchActions}};
        for (const auto& fill : fills) {
            for (int i = 0; i < fill.rows; ++i) {
                auto* button = new LabelButton();
                button->setChildColorAlpha(UIComponent::kBackgroundId, 0x444444, 0.5f, 80.0f, 30.0f);
                button->setText("Row " + std::to_string(i));
                fill.target->addItem(button, true);
            }
        }
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        bench.release(list);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainListsOfSectionRows)->Unit(benchmark::kMicrosecond);

}  // namespace
