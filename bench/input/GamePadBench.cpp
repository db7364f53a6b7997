// One frame of 64 key reports and 128 pad events (the reports, the swap of
// the raw records and the key buffers, the pad flush) against its peer:
// copying the same records into a plain array under one lock.
#include <benchmark/benchmark.h>

#include <array>
#include <mutex>

#include "engine/app/InputEventBuffer.h"
#include "engine/input/GamePad.h"
#include "engine/input/KeyState.h"

namespace {

using namespace keld;

constexpr int kKeyReports = 64;
constexpr int kPadEvents = 128;

void BM_KeyAndPadFrame(benchmark::State& state) {
    resetKeyState();
    setKeyboardPresent(true);
    inputEventBuffer().clear();
    IGamePad pad;
    for (auto _ : state) {
        for (int i = 0; i < kKeyReports; ++i) setKeyState(kKeyA + i / 2, i % 2 == 0);
        for (int i = 0; i < kPadEvents; ++i) {
            pad.addPadEvent(i % kGamePadButtonCount, i % 2 == 0 ? kInputPadButtonDown : kInputPadButtonUp, 0.0f,
                            0.0f);
        }
        pad.flush();
        inputEventBuffer().swap();
        swapKeyStateBuffers();
        benchmark::DoNotOptimize(inputEventBuffer().readEvents());
    }
    state.SetItemsProcessed(state.iterations() * (kKeyReports + kPadEvents));
    resetKeyState();
    inputEventBuffer().clear();
}
BENCHMARK(BM_KeyAndPadFrame);

void BM_KeyAndPadRecordsPlainArrayPeer(benchmark::State& state) {
    std::mutex lock;
    static std::array<InputEvent, kKeyReports + kPadEvents> array;
    InputEvent record;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> hold(lock);
            for (int i = 0; i < kKeyReports; ++i) {
                record.set(kInputDeviceKeyboard, i % 2 == 0 ? kInputKeyDown : kInputKeyUp, false, 0, 0);
                record.index = kKeyA + i / 2;
                record.tapCount = 1;
                array[i] = record;
            }
            for (int i = 0; i < kPadEvents; ++i) {
                record.set(kInputDeviceGamePad, i % 2 == 0 ? kInputPadButtonDown : kInputPadButtonUp, false, 0, 0);
                record.index = i % kGamePadButtonCount;
                record.tapCount = 1;
                array[kKeyReports + i] = record;
            }
        }
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * (kKeyReports + kPadEvents));
}
BENCHMARK(BM_KeyAndPadRecordsPlainArrayPeer);

}  // namespace
