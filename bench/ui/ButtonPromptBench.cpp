// Button prompts and holds. The refresh of every prompt after a change of
// the action layer stack over 1,000 buttons bound to the game's actions,
// beside its peer: a plain loop asking each button's action for its current
// glyph (the one look-up a refresh cannot skip). And one frame of 100
// buttons held with their hold rings filling, beside the same 100 fill
// rings set directly in a flat loop.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer2D.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/input/glyphs/ButtonList.h"
#include "engine/input/glyphs/InputGlyphs.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/progress/ProgressRing.h"

namespace {

using namespace keld;

constexpr int kPromptBenchButtons = 1000;
constexpr int kPromptBenchHeld = 100;

struct PromptBenchScene {
    PromptBenchScene() {
        static const bool registered = [] {
            registerDefaultInputActions();
            return true;
        }();
        (void)registered;
        resetDeviceValues();
        Device::setDeviceClass(0);
        Device::switchToPointerInput();
        setKeyboardPresent(true);
        startRecordingGraphics(RecordingProfile::MesaEs3, 480, 320);
        setUIBounds(&safeAreaBounds());
        application = new KeldApplication();
        layer = new Layer2D();
        top = new Layer2D();
        application->set2DLayer(layer);
        application->setTopLayer(top);
    }
    ~PromptBenchScene() {
        delete application;
        deleteDeferredObjects();
        DisplayObject::flushInvalidations();
        setUIBounds(nullptr);
        stopRecordingGraphics();
        recordingLog().clear();
        setKeyboardPresent(false);
    }
    // Buttons in a grid, each bound to the next action with a key binding.
    void addBoundButtons() {
        std::vector<InputAction*> keyed;
        for (InputAction* action : allInputActions()) {
            if (action->hasKeyBinding()) keyed.push_back(action);
        }
        for (int i = 0; i < kPromptBenchButtons; ++i) {
            auto* button = new Button();
            button->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 12, 12);
            button->setPosition(float(i % 40) * 12.0f, float(i / 40) * 12.0f, 0.0f);
            layer->addChild(button);
            InputAction* action = keyed[size_t(i) % keyed.size()];
            button->setInputAction(action->name);
            boundActions.push_back(action);
        }
        DisplayObject::flushInvalidations();
    }

    KeldApplication* application = nullptr;
    Layer2D* layer = nullptr;
    Layer2D* top = nullptr;
    std::vector<InputAction*> boundActions;
};

void BM_ButtonPromptRefresh_Buttons(benchmark::State& state) {
    PromptBenchScene scene;
    scene.addBoundButtons();
    refreshAllPrompts();
    for (auto _ : state) refreshAllPrompts();
    state.SetItemsProcessed(state.iterations() * kPromptBenchButtons);
}
BENCHMARK(BM_ButtonPromptRefresh_Buttons)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ButtonPromptRefresh_PlainGlyphLoop(benchmark::State& state) {
    PromptBenchScene scene;
    scene.addBoundButtons();
    for (auto _ : state) {
        for (InputAction* action : scene.boundActions) benchmark::DoNotOptimize(&getCurrentGlyph(*action));
    }
    state.SetItemsProcessed(state.iterations() * kPromptBenchButtons);
}
BENCHMARK(BM_ButtonPromptRefresh_PlainGlyphLoop)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ButtonHoldFrame_HeldWithRings(benchmark::State& state) {
    PromptBenchScene scene;
    for (int i = 0; i < kPromptBenchHeld; ++i) {
        auto* button = new Button();
        button->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 12, 12);
        button->setPosition(float(i % 40) * 12.0f, float(i / 40) * 12.0f, 0.0f);
        scene.layer->addChild(button);
        // Long enough that no repeat fires while measured.
        button->setHold(false, 1.0e6f);
        InputEvent press;
        press.set(kInputDeviceTouch, kInputPress, false, button->x + 6.0f, button->y + 6.0f);
        button->dispatchInput(press);
    }
    DisplayObject::flushInvalidations();
    GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    for (auto _ : state) GlobalEvents::dispatchEvent(GlobalEvents::UPDATE_SCENE);
    state.SetItemsProcessed(state.iterations() * kPromptBenchHeld);
}
BENCHMARK(BM_ButtonHoldFrame_HeldWithRings)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ButtonHoldFrame_PlainRingLoop(benchmark::State& state) {
    PromptBenchScene scene;
    std::vector<ProgressRing*> rings;
    for (int i = 0; i < kPromptBenchHeld; ++i) {
        auto* ring = new ProgressRing(32, 31.0f, 34.0f, 360.0f);
        ring->setRange(0.0, 1.0e6);
        scene.top->addChild(ring);
        rings.push_back(ring);
    }
    float value = 0.0f;
    for (auto _ : state) {
        value += 0.01f;
        for (ProgressRing* ring : rings) ring->setRingValue(false, value);
    }
    state.SetItemsProcessed(state.iterations() * kPromptBenchHeld);
}
BENCHMARK(BM_ButtonHoldFrame_PlainRingLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
