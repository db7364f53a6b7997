// The options list: one frame of a list of 60 rows (the held-slider check
// and the scroll pane's frame) beside a flat loop over 60 widget flags doing
// the same input switches; and building the 60 rows beside filling a List
// with 60 plain LabelButtons.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/slider/Slider.h"
#include "framework/screens/options/GameOptionsList.h"

namespace {

using namespace keld;

constexpr int kOptionsBenchRows = 60;

struct OptionsBenchLayer : UiBenchLayer {
    OptionsBenchLayer() { File::setResourceRoot(KELD_TEST_BUNDLE_DIR); }
    ~OptionsBenchLayer() { File::setResourceRoot(""); }
    // 60 rows: every sixth a slider, the rest toggles.
    GameOptionsList* fill() {
        auto* list = new GameOptionsList(List::kVertical, 460.0f, 250.0f);
        layer->addChild(list);
        values.assign(kOptionsBenchRows, 0);
        levels.assign(kOptionsBenchRows, 0.5f);
        for (int i = 0; i < kOptionsBenchRows; ++i) {
            const std::string label = "Row " + std::to_string(i);
            if (i % 6 == 0) {
                list->addFloatSliderRow(label, "0", "1", &levels[size_t(i)], false, 0.0f, 1.0f);
            } else {
                list->addToggleRow(label, "Off", "On", &values[size_t(i)]);
            }
        }
        return list;
    }
    std::vector<int32_t> values;
    std::vector<float> levels;
};

void BM_OptionsListFrame(benchmark::State& state) {
    OptionsBenchLayer bench;
    GameOptionsList* list = bench.fill();
    auto* held = dynamic_cast<Slider*>(list->widgets.at("Row 6").get());
    list->update();
    int frame = 0;
    for (auto _ : state) {
        // A slider grabbed and let go every 30 frames: mostly steady frames.
        if (++frame % 30 == 0) {
            if (held->isGrabbedBy(-1)) held->releaseThumb(); else held->grabThumb();
        }
        list->update();
        benchmark::DoNotOptimize(list->scrollVertical);
    }
    if (held->isGrabbedBy(-1)) held->releaseThumb();
}
BENCHMARK(BM_OptionsListFrame);

// The same switches over plain flags: is any slider held, then every
// other widget's input flag set to match.
void BM_OptionsFlatFrame(benchmark::State& state) {
    struct Flag {
        bool slider;
        bool grabbed;
        bool inputOn;
    };
    std::vector<Flag> flags(kOptionsBenchRows);
    for (int i = 0; i < kOptionsBenchRows; ++i) flags[size_t(i)] = {i % 6 == 0, false, true};
    bool scroll = true;
    int frame = 0;
    int lastHeld = -1;
    for (auto _ : state) {
        if (++frame % 30 == 0) flags[6].grabbed = !flags[6].grabbed;
        int held = -1;
        for (int i = 0; i < kOptionsBenchRows; ++i) {
            if (flags[size_t(i)].slider && flags[size_t(i)].grabbed) {
                held = i;
                break;
            }
        }
        if (held != lastHeld) {
            scroll = held < 0;
            for (int i = 0; i < kOptionsBenchRows; ++i) flags[size_t(i)].inputOn = held < 0 || held == i;
            lastHeld = held;
        }
        benchmark::DoNotOptimize(scroll);
        benchmark::DoNotOptimize(flags.data());
    }
}
BENCHMARK(BM_OptionsFlatFrame);

void BM_OptionsListBuild(benchmark::State& state) {
    OptionsBenchLayer bench;
    for (auto _ : state) {
        GameOptionsList* list = bench.fill();
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        bench.layer->destroyChild(list);
        deleteDeferredObjects();
        // The rows' GPU objects wait in the release rings for the frames a
        // real run would draw.
        graphicsInstance()->endFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OptionsListBuild)->Unit(benchmark::kMicrosecond);

void BM_PlainListOfLabelButtons(benchmark::State& state) {
    OptionsBenchLayer bench;
    for (auto _ : state) {
        auto* list = new List(List::kVertical, 460.0f, 250.0f);
        bench.layer->addChild(list);
        for (int i = 0; i < kOptionsBenchRows; ++i) {
            auto* button = new LabelButton();
            button->setChildColorAlpha(UIComponent::kBackgroundId, 0x444444, 0.5f, 80.0f, 30.0f);
            button->setText("Row " + std::to_string(i));
            list->addItem(button, true);
        }
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        bench.layer->destroyChild(list);
        deleteDeferredObjects();
        // The rows' GPU objects wait in the release rings for the frames a
        // real run would draw.
        graphicsInstance()->endFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainListOfLabelButtons)->Unit(benchmark::kMicrosecond);

}  // namespace
