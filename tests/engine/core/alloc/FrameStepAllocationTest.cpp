// Advancing running animations and pending delayed calls must not touch the
// heap once they are set up.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"

namespace {

struct Node : keld::Object {
    float values[10] = {};
    long calls = 0;
    void onCall(keld::Event*) { ++calls; }
    void onCycle(keld::Event*) { ++calls; }
};

TEST(FrameStepAllocation, AdvancingAnimationsAndDelayedCallsDoesNotAllocate) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works

    std::vector<std::unique_ptr<Node>> nodes;
    for (int i = 0; i < 1000; ++i) nodes.push_back(std::make_unique<Node>());

    keld::AnimatorObject animator;
    keld::DelayObject delays;
    for (int i = 0; i < 10000; ++i) {
        Node& n = *nodes[i % nodes.size()];
        auto* a = keld::AnimationTemplated<keld::FloatValue>::allocate(&n, &n.values[i / 1000]);
        a->setRepeat(0, -1, 0.0f, 0.0f);  // endless, cycles end now and then
        if (i % 100 == 0) a->addEventListener(keld::Animation::EVENT_CYCLE_END, keld::SpecificFunctor(&n, &Node::onCycle));
        animator.addAnimation(a, i % 22, 0, 0.05f + 0.001f * static_cast<float>(i % 50), 1.0f, 0.0f);
        delays.delayCall(keld::SpecificFunctor(&n, &Node::onCall), nullptr, 1e6f);
    }
    // A few calls that come due every frame.
    for (int i = 0; i < 10; ++i) {
        delays.periodicCall(keld::SpecificFunctor(nodes[i].get(), &Node::onCall), new keld::Event(7), 0.0f);
    }

    EXPECT_EQ(countAllocations([&] {
                  animator.advanceBy(1.0f / 60);
                  delays.advance(1.0f / 60);
              }),
              0);
    EXPECT_EQ(animator.animationCount(), 10000);
    EXPECT_EQ(delays.pendingCount(), 10010);
    EXPECT_GT(nodes[0]->calls, 100);  // the periodic call and the cycle listener ran
}

// Restarting short pooled animations on the same targets every frame: taken
// from and returned to the pool, the target index entries reused.
TEST(FrameStepAllocation, RestartingPooledAnimationsDoesNotAllocate) {
    std::vector<std::unique_ptr<Node>> nodes;
    for (int i = 0; i < 500; ++i) nodes.push_back(std::make_unique<Node>());
    keld::AnimatorObject animator;
    EXPECT_EQ(countAllocations([&] {
                  for (auto& n : nodes) {
                      auto* a = keld::AnimationTemplated<keld::FloatAlphaTransform>::allocate(n.get(), &n->values[0]);
                      animator.addAnimation(a, 2, 0, 0.03f, 1.0f, 0.0f);
                  }
                  animator.advanceBy(1.0f / 60);
                  animator.advanceBy(1.0f / 60);  // all of them end here
              }),
              0);
    EXPECT_EQ(animator.animationCount(), 0);
}

}  // namespace
