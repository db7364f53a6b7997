// Layout values: 10,000 texts of the forms layout documents use, each
// evaluated against the UI bounds, beside std::from_chars reading only the
// number each text starts with (the floor of any reading of them). And a
// tap dispatched through 1,000 components that filter actions, beside the
// display list's plain dispatch through 1,000 sprites.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/Object.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/component/UIComponent.h"

namespace {

constexpr int kUiComponentBenchTexts = 10000;

struct LayoutTexts {
    std::vector<std::string> texts;
    std::vector<int32_t> kinds;
    // The leading number of each text.
    std::vector<std::string> numbers;

    LayoutTexts() {
        static const char* const kForms[] = {"%s", "%sh", "%sl", "%sr", "%s,10", "%slo", "%sg", "%slr", "%s,10,20", "%sw"};
        std::mt19937 random(7);
        std::uniform_int_distribution<int> form(0, 9), kind(0, 7), whole(0, 2000);
        std::uniform_real_distribution<float> share(0.0f, 1.0f);
        char number[32], text[64];
        for (int i = 0; i < kUiComponentBenchTexts; ++i) {
            if (i % 2) {
                std::snprintf(number, sizeof number, "%.3f", double(share(random)));
            } else {
                std::snprintf(number, sizeof number, "%d", whole(random));
            }
            std::snprintf(text, sizeof text, kForms[form(random)], number);
            texts.emplace_back(text);
            numbers.emplace_back(number);
            kinds.push_back(kind(random));
        }
        keld::setUIBounds(&keld::safeAreaBounds());
    }
};

const LayoutTexts& layoutTexts() {
    static const LayoutTexts* t = new LayoutTexts();
    return *t;
}

void BM_LayoutValues_Keld(benchmark::State& state) {
    const LayoutTexts& t = layoutTexts();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kUiComponentBenchTexts; ++i) {
            sum += keld::UIComponent::evaluateLayoutValue(t.kinds[size_t(i)], t.texts[size_t(i)], nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kUiComponentBenchTexts);
}
BENCHMARK(BM_LayoutValues_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LayoutValues_FromChars(benchmark::State& state) {
    const LayoutTexts& t = layoutTexts();
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kUiComponentBenchTexts; ++i) {
            const std::string& n = t.numbers[size_t(i)];
            double value = 0.0;
            std::from_chars(n.data(), n.data() + n.size(), value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kUiComponentBenchTexts);
}
BENCHMARK(BM_LayoutValues_FromChars)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

constexpr int kChildren = 1000;

template <class Child>
struct Row {
    keld::DisplayObject* root = new keld::DisplayObject();
    explicit Row(bool filtering) {
        for (int i = 0; i < kChildren; ++i) {
            auto* child = new Child();
            child->setDimensions(10.0f, 10.0f);
            if constexpr (std::is_same_v<Child, keld::UIComponent>) child->filtersActions = filtering;
            root->addChild(child);
        }
        keld::DisplayObject::flushInvalidations();
    }
    ~Row() {
        delete root;
        keld::deleteDeferredObjects();
    }
};

template <class Child>
void dispatchTaps(benchmark::State& state) {
    Row<Child> row(true);
    keld::InputEvent tap;
    tap.set(keld::kInputDevicePointer, keld::kInputTap, false, 5.0f, 5.0f);
    tap.tapCount = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(row.root->dispatchInput(tap));
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}

void BM_TapThroughComponents_Keld(benchmark::State& state) { dispatchTaps<keld::UIComponent>(state); }
BENCHMARK(BM_TapThroughComponents_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TapThroughComponents_Sprites(benchmark::State& state) { dispatchTaps<keld::Sprite>(state); }
BENCHMARK(BM_TapThroughComponents_Sprites)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
