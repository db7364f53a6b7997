// One frame of 128 pointer reports through the pointer (presses, drags and
// releases of four slots into the frame's record array, the reports kept and
// cleared) against its peer: the same records written by a plain loop.
#include <benchmark/benchmark.h>

#include <array>
#include <mutex>

#include "engine/app/InputEventBuffer.h"
#include "engine/input/Mouse.h"

namespace {

using namespace keld;

constexpr int kReports = Mouse::kReportCapacity;

int kindOf(int i) {
    const int step = i % 8;
    return step == 0 ? kPointerPress : step == 7 ? kPointerRelease : kPointerDrag;
}

void BM_PointerReportsFrame(benchmark::State& state) {
    Mouse mouse;
    mouse.padConnected = true;
    static std::array<InputEvent, InputEventBuffer::kCapacity> records;
    for (auto _ : state) {
        int count = 0;
        mouse.beginInputFrame();
        for (int i = 0; i < kReports; ++i) {
            const float x = float(i % 64) * 3.0f;
            mouse.addPointerEvent(kindOf(i), (i / 8) % 4, records.data(), &count, x, 100.0f, 3.0f, 0.0f);
        }
        mouse.clearPointerReports();
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_PointerReportsFrame);

void BM_PointerRecordsPlainLoopPeer(benchmark::State& state) {
    std::mutex lock;
    static std::array<InputEvent, InputEventBuffer::kCapacity> records;
    static const int types[] = {kInputPress, kInputRelease, kInputDrag};
    for (auto _ : state) {
        for (int i = 0; i < kReports; ++i) {
            std::lock_guard<std::mutex> hold(lock);
            InputEvent& record = records[size_t(i)];
            const int kind = kindOf(i);
            record.set(kInputDevicePointer, types[kind], kind == kPointerDrag, 3.0f, 0.0f);
            record.index = (i / 8) % 4;
            record.tapCount = 1;
            record.x = float(i % 64) * 3.0f;
            record.y = 100.0f;
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_PointerRecordsPlainLoopPeer);

}  // namespace
