// One lockstep turn of the framework's application (a battle without a match,
// trace off) over a layer running 2,000 behaviours, against the engine's own
// frame update (update, deferred deletions, post-update) of the same layer in
// the same run: the turn's bookkeeping should cost little beside the update.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/app/LayerSlot.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/os/FrameClock.h"
#include "framework/app/GameApplication.h"
#include "framework/behaviour/GameBehavior.h"
#include "framework/behaviour/GameBehaviorRegistry.h"

namespace {

using namespace keld;

constexpr int kTurnBehaviours = 2000;

struct TurnBenchMover : GameBehavior<EventDispatcher> {
    void update() override { value += timeScale * frameStep(); }
    float value = 0.0f;
};

// No top layer: the battle state applies at once.
struct TurnBenchApplication : GameApplication {
    LayerSlot* createTopLayer() override { return nullptr; }
};

struct TurnBenchLayer : LayerSlot {
    void update() override { GameBehaviorRegistry::updateAll(); }
};

struct TurnBenchMovers {
    std::vector<std::unique_ptr<TurnBenchMover>> movers;
    TurnBenchMovers() {
        resetFrameClock();
        setFrameRate(30.0f);
        const int32_t groups[] = {2000, 2500, 3000};
        for (int i = 0; i < kTurnBehaviours; ++i) {
            movers.push_back(std::make_unique<TurnBenchMover>());
            movers.back()->setUpdateGroup(groups[i % 3]);
        }
        GameBehaviorRegistry::applyPendingGroupMoves();
    }
    ~TurnBenchMovers() {
        movers.clear();
        globalDelayObject().cancelAll();
        resetFrameClock();
    }
};

template <class App>
void runTurnBenchFrames(benchmark::State& state, App* app, int battleState) {
    TurnBenchLayer layer;
    app->setState(battleState);
    app->set3DLayer(&layer);
    for (auto _ : state) {
        app->update();
        app->runDeferredDeletes();
        app->postUpdate();
    }
    app->set3DLayer(nullptr);
    state.SetItemsProcessed(state.iterations() * kTurnBehaviours);
}

void BM_GameApplicationTurn2000(benchmark::State& state) {
    TurnBenchMovers movers;
    auto app = std::make_unique<TurnBenchApplication>();
    runTurnBenchFrames(state, app.get(), GameApplication::BATTLE_STATE);
}
BENCHMARK(BM_GameApplicationTurn2000);

void BM_KeldApplicationUpdate2000(benchmark::State& state) {
    TurnBenchMovers movers;
    auto app = std::make_unique<KeldApplication>();
    runTurnBenchFrames(state, app.get(), GameApplication::BATTLE_STATE);
}
BENCHMARK(BM_KeldApplicationUpdate2000);

}  // namespace
