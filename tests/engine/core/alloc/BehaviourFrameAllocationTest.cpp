// Steady update passes of the behaviour registry, group switches and follow
// behaviours stepping must not touch the heap once set up.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <memory>
#include <vector>

#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "framework/behaviour/Behavior.h"
#include "framework/behaviour/GameBehavior.h"
#include "framework/behaviour/GameBehaviorRegistry.h"

namespace {

using namespace keld;

struct Mover : GameBehavior<EventDispatcher> {
    void update() override { value += timeScale * frameStep(); }
    float value = 0.0f;
};

TEST(BehaviourFrameAllocation, UpdatePassesAndGroupSwitchesDoNotAllocate) {
    std::vector<std::unique_ptr<Mover>> movers;
    const int32_t groups[] = {2000, 2500, 3000};
    for (int i = 0; i < 2000; ++i) {
        movers.push_back(std::make_unique<Mover>());
        movers.back()->setUpdateGroup(groups[i % 3]);
    }
    GameBehaviorRegistry::applyPendingGroupMoves();
    EXPECT_EQ(countAllocations([] { GameBehaviorRegistry::updateAll(); }), 0);

    int pass = 0;
    EXPECT_EQ(countAllocations([&] {
                  for (int i = 0; i < 30; i += 3) movers[size_t(i)]->setUpdateGroup(pass % 2 ? 2000 : 2500);
                  GameBehaviorRegistry::updateAll();
                  ++pass;
              }),
              0);
    EXPECT_EQ(movers[0]->currentGroup, 2500);  // 101 passes: the last one moved it
    EXPECT_GT(movers[1]->value, 0.0f);
}

TEST(BehaviourFrameAllocation, FollowersSteppingDoNotAllocate) {
    auto* world = new DisplayObject();
    std::vector<DisplayObject*> targets;
    for (int i = 0; i < 100; ++i) {
        auto* owner = new DisplayObject();
        auto* target = new DisplayObject();
        world->addChild(owner);
        world->addChild(target);
        targets.push_back(target);
        Behavior::follow(owner, target, 0.0f, 1.0f, 0.0f, i % 2 ? 0.5f : 0.0f, 0.0f, 0.0f);
    }
    float t = 0.0f;
    EXPECT_EQ(countAllocations([&] {
                  t += 1.0f;
                  for (DisplayObject* target : targets) target->setPosition(t, 0.0f, 0.0f);
                  Behavior::advanceAll();
                  Behavior::sweep();
              }),
              0);
    EXPECT_EQ(Behavior::activeCount(), 100);
    world->destroy(false);
    deleteDeferredObjects();
    Behavior::sweep();
    EXPECT_EQ(Behavior::activeCount(), 0);
}

}  // namespace
