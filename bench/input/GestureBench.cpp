// One frame of 256 touch records through the fourteen gesture listeners and
// their frame step, against its peer: a plain loop that tests the same
// records against a flat table of the finger gestures' steps.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/app/InputHooks.h"
#include "engine/input/Gestures.h"

namespace {

using namespace keld;

constexpr int kRecords = 256;

// Five fingers pressing, dragging and tapping, 1 ms apart.
std::vector<InputEvent> frameRecords() {
    std::vector<InputEvent> records(kRecords);
    const int types[] = {kInputPress, kInputDrag, kInputDrag, kInputTap};
    for (int i = 0; i < kRecords; ++i) {
        InputEvent& r = records[i];
        r.reset();
        r.index = i % 5;
        r.type = types[(i / 5) % 4];
        r.x = static_cast<float>(i % 97);
        r.y = static_cast<float>(i % 53);
        r.tapCount = 1;
        r.timeMicroseconds = (r.timeMicroseconds + i * 1000) % 1'000'000;
    }
    return records;
}

void BM_GestureFrame(benchmark::State& state) {
    setUpGestures();
    std::vector<InputEvent> records = frameRecords();
    std::array<InputEvent, kMaxGestureRecords> out;
    for (auto _ : state) {
        for (InputEvent& r : records) feedGestures(r);
        benchmark::DoNotOptimize(stepGestures(out.data(), kMaxGestureRecords));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_GestureFrame);

// The peer: per finger gesture a step bit set and the last step's time.
void BM_GestureFlatTable(benchmark::State& state) {
    struct Flat {
        int fingers;
        int type;
        uint32_t matched = 0;
        int64_t last = -1;
    };
    std::array<Flat, 12> table{};
    const int stepTypes[] = {kInputPress, kInputRelease, kInputTap};
    for (int i = 0; i < 12; ++i) table[i] = Flat{2 + i / 3, stepTypes[i % 3]};
    std::vector<InputEvent> records = frameRecords();
    for (auto _ : state) {
        int completed = 0;
        for (const InputEvent& r : records) {
            const int64_t now = r.timeSeconds * 1'000'000 + r.timeMicroseconds;
            for (Flat& f : table) {
                if (r.index < 0 || r.index >= f.fingers || (f.matched >> r.index & 1u)) continue;
                const bool late = f.last >= 0 && now - f.last > 100'000;
                if (r.type != f.type || late) {
                    if (late) f.matched = 0, f.last = -1;
                    continue;
                }
                f.matched |= 1u << r.index;
                f.last = now;
                if (f.matched == (1u << f.fingers) - 1) {
                    ++completed;
                    f.matched = 0;
                    f.last = -1;
                }
            }
        }
        benchmark::DoNotOptimize(completed);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_GestureFlatTable);

}  // namespace
