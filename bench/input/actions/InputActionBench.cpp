// Finding each of the game's 25 actions by name against its peer, a linear
// scan of a plain list of the names; and the binding tests a frame runs (every
// action asked for every key and pad button).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionRegistry.h"

namespace {

using namespace keld;

void ensureActions() {
    if (allInputActions().empty()) registerDefaultInputActions();
}

void BM_FindInputActionByName(benchmark::State& state) {
    ensureActions();
    const std::vector<std::string> names = allInputActionNames();
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(findInputAction(name));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_FindInputActionByName);

void BM_FindInputActionByName_LinearScanPeer(benchmark::State& state) {
    ensureActions();
    const std::vector<std::string> names = allInputActionNames();
    for (auto _ : state) {
        for (const std::string& name : names) {
            int found = -1;
            for (size_t i = 0; i < names.size(); ++i) {
                if (names[i] == name) {
                    found = static_cast<int>(i);
                    break;
                }
            }
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_FindInputActionByName_LinearScanPeer);

void BM_BindingTests(benchmark::State& state) {
    ensureActions();
    const std::vector<InputAction*>& actions = allInputActions();
    for (auto _ : state) {
        int bound = 0;
        for (const InputAction* action : actions) {
            for (int key = 0; key < kKeyCount; ++key) bound += action->isKeyBound(key);
            for (int button = 0; button < kGamePadButtonCount; ++button) bound += action->isPadButtonBound(button);
        }
        benchmark::DoNotOptimize(bound);
    }
    state.SetItemsProcessed(state.iterations() * actions.size() * (kKeyCount + kGamePadButtonCount));
}
BENCHMARK(BM_BindingTests);

}  // namespace
