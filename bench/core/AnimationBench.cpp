// One frame of the animation and delayed-call machinery: advancing 10,000
// running animations, 10,000 pending delayed calls, and the churn of pooled
// animations that start and finish every frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Easing.h"

namespace {

constexpr int kCount = 10000;

struct Node : keld::Object {
    float values[10] = {};
    void onCall() {}
};

std::vector<std::unique_ptr<Node>> makeNodes() {
    std::vector<std::unique_ptr<Node>> nodes;
    for (int i = 0; i < kCount / 10; ++i) nodes.push_back(std::make_unique<Node>());
    return nodes;
}

// 10,000 endless yo-yo animations over 1,000 targets, every easing curve.
void BM_AdvanceAnimations(benchmark::State& state) {
    auto nodes = makeNodes();
    keld::AnimatorObject animator;
    for (int i = 0; i < kCount; ++i) {
        Node& n = *nodes[i % nodes.size()];
        auto* a = keld::AnimationTemplated<keld::FloatValue>::allocate(&n, &n.values[i / 1000]);
        a->setRepeat(0, -1, 0.0f, 0.0f);
        animator.addAnimation(a, i % 22, 0, 0.5f + 0.01f * static_cast<float>(i % 50), 1.0f, 0.0f);
    }
    for (auto _ : state) animator.advanceBy(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AdvanceAnimations);

// 10,000 delayed calls that stay pending.
void BM_AdvancePendingDelayedCalls(benchmark::State& state) {
    auto nodes = makeNodes();
    keld::DelayObject delays;
    for (int i = 0; i < kCount; ++i) {
        delays.delayCall(keld::SpecificFunctor(nodes[i % nodes.size()].get(), &Node::onCall), nullptr, 1e9f);
    }
    for (auto _ : state) delays.advance(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AdvancePendingDelayedCalls);

// 1,000 short alpha animations added per frame on their targets, each
// finishing after three frames: add, step, finish and return to the pool.
void BM_AnimationChurn(benchmark::State& state) {
    auto nodes = makeNodes();
    keld::AnimatorObject animator;
    for (auto _ : state) {
        for (auto& n : nodes) {
            auto* a = keld::AnimationTemplated<keld::FloatAlphaTransform>::allocate(n.get(), &n->values[0]);
            animator.addAnimation(a, keld::kEaseRegularOut, 0, 0.05f, 1.0f, 0.0f);
        }
        animator.advanceBy(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}
BENCHMARK(BM_AnimationChurn);

}  // namespace
