// The global pause: pauseGame + resumeGame over 2,000 behaviours, 100 live
// effects and 50 delayed sounds, against the behaviour registry's own
// pauseAll + resumeAll in the same run. And the end-of-game window's
// refresh of 20 rows, steady and counting, against a flat loop formatting
// the same 20 values with snprintf into fixed buffers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/files/BundleIndex.h"
#include "engine/particles/Effect.h"
#include "engine/sound/SoundManager.h"
#include "framework/behaviour/GameBehavior.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/screens/endgame/GameEndGameWindow.h"
#include "framework/screens/pause/GamePauseWindow.h"

namespace {

using namespace keld;

constexpr int kPauseBenchBehaviours = 2000;
constexpr int kPauseBenchEffects = 100;
constexpr int kPauseBenchSounds = 50;
constexpr int kRefreshBenchRows = 20;

struct PauseBenchMover : GameBehavior<EventDispatcher> {
    void update() override {}
};

struct PauseBenchEffect : Effect {
    PauseBenchEffect(bool in3D) : Effect(1.0f, 1.0f) {
        if (in3D) flags |= kFlagIn3DLayer;
        registerRunning();
        play(0.0f);
    }
};

// What the pause walks: behaviours, effects half in 3D layers, sounds.
struct PauseBenchWorld {
    PauseBenchWorld() {
        for (int i = 0; i < kPauseBenchBehaviours; ++i) movers.push_back(std::make_unique<PauseBenchMover>());
        GameBehaviorRegistry::applyPendingGroupMoves();
        for (int i = 0; i < kPauseBenchEffects; ++i) effects.push_back(std::make_unique<PauseBenchEffect>(i % 2 == 0));
        for (int i = 0; i < kPauseBenchSounds; ++i) SoundManager::playAfter("tone.wav", 60.0f + float(i));
    }
    ~PauseBenchWorld() {
        SoundManager::cancelDelayedSounds(-1);
        effects.clear();
        movers.clear();
        deleteDeferredObjects();
        Effect::resetGlobals();
    }
    std::vector<std::unique_ptr<PauseBenchMover>> movers;
    std::vector<std::unique_ptr<PauseBenchEffect>> effects;
};

void BM_PauseGameAndResume(benchmark::State& state) {
    PauseBenchWorld world;
    for (auto _ : state) {
        GamePauseWindow::pauseGame();
        GamePauseWindow::resumeGame();
    }
    benchmark::DoNotOptimize(GamePauseWindow::pauseCount);
}
BENCHMARK(BM_PauseGameAndResume);

void BM_BehaviourPauseAllAndResume(benchmark::State& state) {
    PauseBenchWorld world;
    for (auto _ : state) {
        GameBehaviorRegistry::pauseAll();
        GameBehaviorRegistry::resumeAll();
    }
    benchmark::DoNotOptimize(GameBehaviorRegistry::isGlobalPaused());
}
BENCHMARK(BM_BehaviourPauseAllAndResume);

struct RefreshBenchWindow {
    RefreshBenchWindow() {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        window = new GameEndGameWindow(-1);
        for (int i = 0; i < kRefreshBenchRows; ++i) {
            EndGameRow* row = window->addRow(i, "Row", i % 4, 100.0f * float(i));
            row->prefix = "+";
            row->suffix = " gold";
        }
        bench.layer->addChild(window);
        window->buildRows();
        window->refreshValues();
    }
    ~RefreshBenchWindow() { File::setResourceRoot(""); }
    UiBenchLayer bench;
    GameEndGameWindow* window = nullptr;
};

void BM_EndGameRefreshSteady(benchmark::State& state) {
    RefreshBenchWindow refresh;
    for (auto _ : state) refresh.window->refreshValues();
    state.SetItemsProcessed(state.iterations() * kRefreshBenchRows);
}
BENCHMARK(BM_EndGameRefreshSteady);

void BM_EndGameRefreshCounting(benchmark::State& state) {
    RefreshBenchWindow refresh;
    float step = 0.0f;
    for (auto _ : state) {
        step += 0.01f;
        for (float& value : refresh.window->displayedValues) value = step;
        refresh.window->refreshValues();
    }
    state.SetItemsProcessed(state.iterations() * kRefreshBenchRows);
}
BENCHMARK(BM_EndGameRefreshCounting);

void BM_FlatSnprintf20(benchmark::State& state) {
    static const char* const formats[] = {"%s%.0f%s", "%s%.1f%s", "%s%.2f%s", "%s%.3f%s"};
    char texts[kRefreshBenchRows][128];
    float step = 0.0f;
    for (auto _ : state) {
        step += 0.01f;
        for (int i = 0; i < kRefreshBenchRows; ++i) {
            std::snprintf(texts[i], sizeof texts[i], formats[i % 4], "+", double(step), " gold");
        }
        benchmark::DoNotOptimize(texts);
    }
    state.SetItemsProcessed(state.iterations() * kRefreshBenchRows);
}
BENCHMARK(BM_FlatSnprintf20);

}  // namespace
