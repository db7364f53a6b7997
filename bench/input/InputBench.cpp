// One frame of key reports through the key state (the reports, the raw
// records, the swap of both buffers) against its peer: copying the same
// records into a plain array under one lock.
#include <benchmark/benchmark.h>

#include <array>
#include <mutex>

#include "engine/app/InputEventBuffer.h"
#include "engine/input/KeyState.h"

namespace {

using namespace keld;

constexpr int kInputBenchKeyReports = 64;

void BM_KeyStateFrame(benchmark::State& state) {
    resetKeyState();
    setKeyboardPresent(true);
    inputEventBuffer().clear();
    for (auto _ : state) {
        for (int i = 0; i < kInputBenchKeyReports; ++i) setKeyState(kKeyA + i / 2, i % 2 == 0);
        inputEventBuffer().swap();
        swapKeyStateBuffers();
        benchmark::DoNotOptimize(readKeys().pressedKeys.data());
    }
    state.SetItemsProcessed(state.iterations() * kInputBenchKeyReports);
    resetKeyState();
    inputEventBuffer().clear();
}
BENCHMARK(BM_KeyStateFrame);

void BM_KeyRecordsPlainArrayPeer(benchmark::State& state) {
    std::mutex lock;
    static std::array<InputEvent, kInputBenchKeyReports> array;
    InputEvent record;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> hold(lock);
            for (int i = 0; i < kInputBenchKeyReports; ++i) {
                record.set(kInputDeviceKeyboard, i % 2 == 0 ? kInputKeyDown : kInputKeyUp, false, 0, 0);
                record.index = kKeyA + i / 2;
                record.tapCount = 1;
                array[i] = record;
            }
        }
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * kInputBenchKeyReports);
}
BENCHMARK(BM_KeyRecordsPlainArrayPeer);

}  // namespace
