// A battle's worth of effects a frame (tests/support/BattleEffectsFrame.h:
// 50 explosions, 200 fighters' two auras, the three weather effects, 50
// fighters bleeding, 20 shots a second of every kind, 30 flames, the sun and
// 20 torch blooms): BM_BattleEffectsFrame runs the particle update and fills
// every visible system's quads on the recording back end, the explosions lit
// anew untimed as they burn out. BM_BattleEffectsFlatPeer does the same
// counts (the particles alive, the quads filled, measured once on the same
// battle) the flat way: BM_IntegrateFlatVectorPeer's loop over that many
// structs and a copy of each quad's bytes. The allocation test of the same
// frame holds it off the heap.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/particles/FlatParticles.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "tests/support/BattleEffectsFrame.h"

namespace {

using namespace keld;

struct BattleEffectsCounts {
    int32_t particles = 0;
    int32_t quads = 0;
};

// The steady battle's particles and quads of a frame, measured once.
const BattleEffectsCounts& battleEffectsCounts() {
    static const BattleEffectsCounts counts = [] {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        BattleEffectsCounts c;
        {
            battle::BattleEffectsFrame b;
            b.settle();
            if (b.explosionsBurntOut()) b.relightExplosions();
            c.quads = b.frame();
            c.particles = battle::BattleEffectsFrame::liveParticles();
        }
        File::setResourceRoot("");
        return c;
    }();
    return counts;
}

void BM_BattleEffectsFrame(benchmark::State& state) {
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    {
        battle::BattleEffectsFrame b;
        b.settle();
        int64_t particles = 0, quads = 0;
        for (auto _ : state) {
            if (b.explosionsBurntOut()) {
                state.PauseTiming();
                b.relightExplosions();
                state.ResumeTiming();
            }
            particles += battle::BattleEffectsFrame::liveParticles();
            quads += b.frame();
            benchmark::ClobberMemory();
        }
        const double frames = double(state.iterations());
        state.counters["particles"] = double(particles) / frames;
        state.counters["quads"] = double(quads) / frames;
        state.counters["ms_per_frame"] =
            benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.SetItemsProcessed(particles);
    }
    File::setResourceRoot("");
}
BENCHMARK(BM_BattleEffectsFrame)->Unit(benchmark::kMillisecond);

void BM_BattleEffectsFlatPeer(benchmark::State& state) {
    const BattleEffectsCounts& counts = battleEffectsCounts();
    setFrameRate(30.0f);
    // BM_IntegrateFlatVectorPeer's records and loop.
    std::vector<bench::FlatParticle> particles = bench::makeFlatParticles(size_t(counts.particles));
    const size_t quadBytes = size_t(counts.quads) * battle::kBattleEffectsQuadBytes;
    std::vector<uint8_t> from(quadBytes, 1), to(quadBytes);
    for (auto _ : state) {
        bench::integrateFlatParticles(particles, frameStep());
        for (size_t q = 0; q < quadBytes; q += battle::kBattleEffectsQuadBytes) {
            std::memcpy(to.data() + q, from.data() + q, battle::kBattleEffectsQuadBytes);
        }
        benchmark::ClobberMemory();
    }
    resetFrameClock();
    state.counters["particles"] = double(counts.particles);
    state.counters["quads"] = double(counts.quads);
    state.SetItemsProcessed(state.iterations() * counts.particles);
}
BENCHMARK(BM_BattleEffectsFlatPeer)->Unit(benchmark::kMillisecond);

}  // namespace
