// A steady lockstep turn of the framework's application (a battle without a
// match: the update phases, a layer running 2,000 behaviours, the turn's
// bookkeeping and closing events) must not touch the heap.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <memory>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/app/LayerSlot.h"
#include "engine/app/LockstepTurns.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "framework/app/GameApplication.h"
#include "framework/behaviour/GameBehavior.h"
#include "framework/behaviour/GameBehaviorRegistry.h"

namespace {

using namespace keld;

struct TurnAllocMover : GameBehavior<EventDispatcher> {
    void update() override { value += timeScale * frameStep() + float(randomInt(0, 1)); }
    float value = 0.0f;
};

// No top layer: the battle state applies at once.
struct TurnAllocApplication : GameApplication {
    LayerSlot* createTopLayer() override { return nullptr; }
};

struct TurnAllocBattleLayer : LayerSlot {
    void update() override { GameBehaviorRegistry::updateAll(); }
};

TEST(GameTurnAllocation, ASteadyTurnDoesNotAllocate) {
    resetFrameClock();
    setFrameRate(30.0f);
    std::vector<std::unique_ptr<TurnAllocMover>> movers;
    const int32_t groups[] = {2000, 2500, 3000};
    for (int i = 0; i < 2000; ++i) {
        movers.push_back(std::make_unique<TurnAllocMover>());
        movers.back()->setUpdateGroup(groups[i % 3]);
    }
    auto* app = new TurnAllocApplication();
    TurnAllocBattleLayer battle;
    ASSERT_TRUE(app->setState(GameApplication::BATTLE_STATE));
    ASSERT_EQ(app->getState(), GameApplication::BATTLE_STATE);
    app->set3DLayer(&battle);
    // Warm up: the lockstep's turn ring and the registry's lists settle.
    for (int i = 0; i < 40; ++i) app->runFrame();
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 30; ++i) {
                      app->update();
                      app->runDeferredDeletes();
                      app->postUpdate();
                  }
              }),
              0);
    EXPECT_GE(lockstep().pendingTurn(), 70);
    app->set3DLayer(nullptr);
    delete app;
    movers.clear();
    globalDelayObject().cancelAll();
    resetFrameClock();
}

}  // namespace
