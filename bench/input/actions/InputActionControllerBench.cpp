// The controller's frame matcher on a full frame of 256 mixed records against
// a stack of ten layer entries holding the game's 25 actions, against its peer:
// a plain loop that looks each record's code up in a flat table of actions
// made beforehand and writes the action record in place.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyNames.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/DefaultInputActions.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"

namespace {

using namespace keld;

using InputActionControllerBenchFrame = std::array<InputEvent, InputActionController::kFrameCapacity>;

const void* const kOther = reinterpret_cast<const void*>(0x100);

InputActionController& stackedController() {
    if (allInputActions().empty()) registerDefaultInputActions();
    InputActionController& c = *InputActionController::instance();
    c.reset();
    c.setBaseLayer(kBaseActionLayer);
    // Ten entries: every layer of the table, three of them held twice.
    for (int layer : {0, 1, 2, 3, 5, 9}) c.acquireLayer(layer, nullptr, -1);
    for (int layer : {0, 1, 2}) c.acquireLayer(layer, kOther, -1);
    return c;
}

// Keys and pointer records first, then the pad's: one change of input device
// a frame each way, as when a player picks the pad up.
void fillFrame(InputActionControllerBenchFrame& frame) {
    for (int i = 0; i < InputActionController::kFrameCapacity; ++i) {
        InputEvent& e = frame[i];
        if (i < 110) {
            e.set(kInputDeviceKeyboard, i & 1 ? kInputKeyUp : kInputKeyDown, false, 0, 0);
            e.index = (i * 7) % kKeyCount;
        } else if (i < 170) {
            e.set(kInputDevicePointer, i & 1 ? kInputDrag : kInputMove, false, 100.0f, 80.0f);
            e.index = 1 + i % 3;
        } else {
            e.set(kInputDeviceGamePad, i & 1 ? kInputPadButtonDown : kInputPadButtonUp, false, 0.5f, 0.0f);
            e.index = i % kGamePadButtonCount;
        }
    }
}

void BM_ProcessFrameEvents(benchmark::State& state) {
    InputActionController& c = stackedController();
    InputActionControllerBenchFrame source{}, frame{};
    fillFrame(source);
    for (auto _ : state) {
        for (int i = 0; i < InputActionController::kFrameCapacity; ++i) frame[i] = source[i];
        int count = InputActionController::kFrameCapacity;
        c.processFrameEvents(frame.data(), count);
        benchmark::DoNotOptimize(count);
        inputEventBuffer().swap();
    }
    state.SetItemsProcessed(state.iterations() * InputActionController::kFrameCapacity);
    c.reset();
}
BENCHMARK(BM_ProcessFrameEvents);

void BM_ProcessFrameEvents_FlatTablePeer(benchmark::State& state) {
    InputActionController& c = stackedController();
    // Code to action per device, the stack's answer precomputed.
    std::array<InputAction*, kKeyCount> keys{};
    std::array<InputAction*, kGamePadButtonCount> pads{};
    std::array<InputAction*, 8> pointer{};
    for (int k = 0; k < kKeyCount; ++k) {
        StackedActionIterator it = c.beginActionIteration();
        while (InputAction* a = it.next()) {
            if (a->isKeyBound(k)) {
                keys[k] = a;
                break;
            }
        }
    }
    for (int b = 0; b < kGamePadButtonCount; ++b) {
        StackedActionIterator it = c.beginActionIteration();
        while (InputAction* a = it.next()) {
            if (a->isPadButtonBound(b)) {
                pads[b] = a;
                break;
            }
        }
    }
    InputActionControllerBenchFrame source{}, frame{};
    fillFrame(source);
    for (auto _ : state) {
        for (int i = 0; i < InputActionController::kFrameCapacity; ++i) frame[i] = source[i];
        for (InputEvent& e : frame) {
            InputAction* a = nullptr;
            if (e.device == kInputDeviceKeyboard) a = keys[e.index];
            else if (e.device == kInputDeviceGamePad) a = pads[e.index];
            else a = pointer[e.index & 7];
            if (!a) {
                e.consumed = true;
                continue;
            }
            e.setNamed(a->name, a->hash, e.device, e.type, a->directional != 0, e.x, e.y);
        }
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations() * InputActionController::kFrameCapacity);
    c.reset();
}
BENCHMARK(BM_ProcessFrameEvents_FlatTablePeer);

}  // namespace
