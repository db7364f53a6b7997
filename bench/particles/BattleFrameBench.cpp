// A frame shaped like a battle (tests/support/BattleFrame.h): 2,000 display
// objects of which 5 % move, 200 skinned models walking, 5,000 particles
// updated and filled, 300 UI sprites, drawn on the recording back end. The
// figure is its CPU time a frame; the allocation test of the same frame
// holds it to no heap use. BM_BattleFrameLinked is the same frame with the
// layers following their objects' links instead of their packed threads.
#include <benchmark/benchmark.h>

#include "engine/display/LayerFrameStore.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "tests/support/BattleFrame.h"

namespace {

void BM_BattleFrame(benchmark::State& state) {
    keld::File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    {
        keld::battle::BattleFrame battle;
        for (int i = 0; i < 3; ++i) battle.frame();
        int32_t quads = 0;
        for (auto _ : state) quads = battle.frame();
        state.counters["quads"] = double(quads);
        state.counters["ms_per_frame"] =
            benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    keld::File::setResourceRoot("");
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond);

void BM_BattleFrameLinked(benchmark::State& state) {
    keld::LayerFrameStore::setPackedWalks(false);
    BM_BattleFrame(state);
    keld::LayerFrameStore::setPackedWalks(true);
}
BENCHMARK(BM_BattleFrameLinked)->Unit(benchmark::kMillisecond);

}  // namespace
