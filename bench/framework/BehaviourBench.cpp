// One update pass of the behaviour registry over 2,000 behaviours in three
// groups, each adding its scaled frame step to a member, against a flat loop
// making the same 2,000 virtual calls over plain polymorphic objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/os/FrameClock.h"
#include "framework/behaviour/GameBehavior.h"
#include "framework/behaviour/GameBehaviorRegistry.h"

namespace {

using namespace keld;

constexpr int kBehaviours = 2000;

struct Mover : GameBehavior<EventDispatcher> {
    void update() override { value += timeScale * frameStep(); }
    float value = 0.0f;
};

struct PlainUpdater {
    virtual ~PlainUpdater() = default;
    virtual void update() = 0;
};
struct PlainMover : PlainUpdater {
    void update() override { value += timeScale * frameStep(); }
    float timeScale = 1.0f;
    float value = 0.0f;
};

void BM_UpdateAll2000(benchmark::State& state) {
    std::vector<std::unique_ptr<Mover>> movers;
    const int32_t groups[] = {2000, 2500, 3000};
    for (int i = 0; i < kBehaviours; ++i) {
        movers.push_back(std::make_unique<Mover>());
        movers.back()->setUpdateGroup(groups[i % 3]);
    }
    GameBehaviorRegistry::applyPendingGroupMoves();
    for (auto _ : state) {
        GameBehaviorRegistry::updateAll();
    }
    benchmark::DoNotOptimize(movers.front()->value);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_UpdateAll2000);

void BM_FlatVirtualLoop2000(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainUpdater>> movers;
    for (int i = 0; i < kBehaviours; ++i) movers.push_back(std::make_unique<PlainMover>());
    for (auto _ : state) {
        for (auto& m : movers) m->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_FlatVirtualLoop2000);

}  // namespace
