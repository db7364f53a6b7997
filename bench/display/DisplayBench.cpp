// The display list's frame on a 10,000-object tree of mixed depth and
// fan-out: the flush with 5 % of the objects dirty (scale, alpha, rotation)
// and with none, the world-matrix pass (updateWorldMatrices) with no object,
// 5 % and every object moving, beside glm composing the same 10,000 parent x
// local products in a flat loop, the frame's render walk (renderVisit on
// every visible object, the moved matrices made on the way) with none, 5 %
// and every object moving, and tree churn (add, move, remove). The _KeldLayer
// cases run the same frames on a tree whose root is a layer, which walks its
// packed thread (LayerFrameStore); the _Keld cases follow the links.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Layer.h"

namespace {

using keld::DisplayObject;

constexpr int kObjects = 10000;

// A root and kObjects - 1 descendants, at most 12 deep: half hang below any
// object of the upper levels (wide fans), half below one of the last few
// made (deeper branches).
struct Tree {
    std::vector<DisplayObject*> nodes;
    std::vector<int> parentIndex;
    std::vector<int> depth;
    std::mt19937 random{42};

    explicit Tree(bool layerRoot = false) {
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        nodes.reserve(kObjects);
        nodes.push_back(layerRoot ? new keld::Layer() : new DisplayObject());
        parentIndex.push_back(-1);
        depth.push_back(0);
        std::vector<int> upper{0};
        for (int i = 1; i < kObjects; ++i) {
            int p = upper[random() % upper.size()];
            if (random() % 2) {
                const int candidate = std::max(0, i - 1 - int(random() % 16));
                if (depth[size_t(candidate)] < 12) p = candidate;
            }
            auto* o = new DisplayObject();
            o->flags |= keld::kFlagDrawable;
            o->setPosition(value(random) * 10, value(random) * 10, value(random) * 10);
            o->setRotation(value(random) * 180, value(random) * 180, value(random) * 180);
            o->setScale(1.0f + value(random) * 0.2f, 1.0f, 1.0f);
            nodes[size_t(p)]->addChild(o);
            nodes.push_back(o);
            parentIndex.push_back(p);
            depth.push_back(depth[size_t(p)] + 1);
            if (depth.back() <= 3) upper.push_back(i);
        }
        DisplayObject::flushInvalidations();
    }
    ~Tree() {
        delete nodes[0];
        keld::deleteDeferredObjects();
    }
};

// A layer's render walk: every visible object visited (cull test, draw),
// the marked ones' matrices made on the way.
void displayBenchFrameWalk(DisplayObject* root) {
#ifndef DISPLAY_BENCH_BASE
    root->renderVisibleRange();
#else
    // The layers' walk before the pass was done on the way.
    const DisplayObject* const last = root->visibleLast;
    for (DisplayObject* n = last == root ? nullptr : root->visibleNext; n;) {
        if (DisplayObject::visitWithRevisits(n)) {
            if (n == last) break;
            n = n->visibleNext;
        } else {
            const DisplayObject* end = n->visibleLast;
            if (n == last || end == last) break;
            n = end->visibleNext;
        }
    }
#endif
}

// Moves every seventh object (5 % of them), their subtrees following.
void displayBenchMoveFivePercent(const std::vector<DisplayObject*>& nodes, int& next, float t) {
    for (int k = 0; k < kObjects / 20; ++k) {
        DisplayObject* o = nodes[size_t(next)];
        next = next + 7 < kObjects ? next + 7 : 1 + (next + 7) % (kObjects - 1);
        o->setPosition(o->x + t, o->y, o->z);
    }
}

enum class DisplayBenchMoves { kNone, kFivePercent, kAll };

// Frames on a tree: the moves, then `frame` (the world pass or the render
// walk) from the root.
template <class Frame>
void displayBenchFrames(benchmark::State& state, DisplayBenchMoves moves, Frame frame, bool layerRoot = false) {
    Tree tree(layerRoot);
    int next = 1;
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.001f;
        if (moves == DisplayBenchMoves::kAll) {
            for (DisplayObject* o : tree.nodes) o->setPosition(o->x + t, o->y, o->z);
        } else if (moves == DisplayBenchMoves::kFivePercent) {
            displayBenchMoveFivePercent(tree.nodes, next, t);
        }
        frame(tree.nodes[0]);
        benchmark::DoNotOptimize(tree.nodes.back()->worldMatrix()[12]);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void displayBenchPass(DisplayObject* root) { root->updateWorldMatrices(); }

void BM_DisplayFlushFivePercentDirty(benchmark::State& state) {
    Tree tree;
    const int dirty = kObjects / 20;
    int next = 1;
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.01f;
        for (int k = 0; k < dirty; ++k) {
            DisplayObject* o = tree.nodes[size_t(next)];
            next = next + 7 < kObjects ? next + 7 : 1 + (next + 7) % (kObjects - 1);
            switch (k % 3) {
                case 0: o->setScale(1.0f + t, 1.0f, 1.0f); break;
                case 1:
                    o->alpha = 0.5f + 0.5f * (k & 1);
                    o->invalidateAnimated(keld::AnimatedProperty::Alpha);
                    break;
                case 2: o->setRotation(t * 10, t * 20, t * 30); break;
            }
        }
        DisplayObject::flushInvalidations();
    }
    state.SetItemsProcessed(state.iterations() * dirty);
}
BENCHMARK(BM_DisplayFlushFivePercentDirty)->Unit(benchmark::kMicrosecond);

void BM_DisplayFlushIdle(benchmark::State& state) {
    Tree tree;
    for (auto _ : state) DisplayObject::flushInvalidations();
}
BENCHMARK(BM_DisplayFlushIdle);

void BM_WorldMatrices_Keld(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kNone, displayBenchPass);
}
BENCHMARK(BM_WorldMatrices_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The peers' local matrices, made once from each object's inputs.
std::vector<glm::mat4> displayBenchGlmLocals(const Tree& tree) {
    std::vector<glm::mat4> local(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        const DisplayObject* o = tree.nodes[size_t(i)];
        glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(o->x, o->y, o->z));
        m = glm::rotate(m, glm::radians(o->rotationY), glm::vec3(0, 1, 0));
        m = glm::rotate(m, glm::radians(o->rotationX), glm::vec3(1, 0, 0));
        m = glm::rotate(m, glm::radians(o->rotationZ), glm::vec3(0, 0, 1));
        local[size_t(i)] = glm::scale(m, glm::vec3(o->scaleX, o->scaleY, o->scaleZ));
    }
    return local;
}

// Every world matrix as the parent's times the local one, parents first.
inline void displayBenchGlmWorlds(const Tree& tree, const std::vector<glm::mat4>& local, std::vector<glm::mat4>& world) {
    world[0] = local[0];
    for (int i = 1; i < kObjects; ++i) world[size_t(i)] = world[size_t(tree.parentIndex[size_t(i)])] * local[size_t(i)];
}

// The peer: the same parent x local products with glm, in a flat loop over
// objects ordered parents first.
void BM_WorldMatrices_Glm(benchmark::State& state) {
    Tree tree;
    std::vector<glm::mat4> local = displayBenchGlmLocals(tree), world(kObjects);
    for (auto _ : state) {
        displayBenchGlmWorlds(tree, local, world);
        benchmark::DoNotOptimize(world.back()[3][0]);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_WorldMatrices_Glm)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every object moves each frame: its position is set again, then the walk.
void BM_WorldMatricesAllMoving_Keld(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kAll, displayBenchPass);
}
BENCHMARK(BM_WorldMatricesAllMoving_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Its peer: each local matrix's translation moves, then the products.
void BM_WorldMatricesAllMoving_Glm(benchmark::State& state) {
    Tree tree;
    std::vector<glm::mat4> local = displayBenchGlmLocals(tree), world(kObjects);
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.001f;
        for (glm::mat4& m : local) m[3][0] += t;
        displayBenchGlmWorlds(tree, local, world);
        benchmark::DoNotOptimize(world.back()[3][0]);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_WorldMatricesAllMoving_Glm)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 5 % of the objects move each frame (spread over the tree, their subtrees
// follow); judged against BM_WorldMatrices_Glm, every product made.
void BM_WorldMatricesFivePercentMoving_Keld(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kFivePercent, displayBenchPass);
}
BENCHMARK(BM_WorldMatricesFivePercentMoving_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The frame's render walk (every visible object visited: cull test, draw;
// the marked matrices made on the way), nothing moving; judged against
// BM_WorldMatrices_Glm.
void BM_RenderWalk_Keld(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kNone, displayBenchFrameWalk);
}
BENCHMARK(BM_RenderWalk_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The render walk with every object moving; judged against
// BM_WorldMatricesAllMoving_Glm.
void BM_RenderWalkAllMoving_Keld(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kAll, displayBenchFrameWalk);
}
BENCHMARK(BM_RenderWalkAllMoving_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The render walk with 5 % of the objects moving; judged against
// BM_WorldMatrices_Glm, every product made.
void BM_RenderWalkFivePercentMoving_Keld(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kFivePercent, displayBenchFrameWalk);
}
BENCHMARK(BM_RenderWalkFivePercentMoving_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frames below a layer, over its packed thread.
void BM_WorldMatrices_KeldLayer(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kNone, displayBenchPass, true);
}
BENCHMARK(BM_WorldMatrices_KeldLayer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WorldMatricesAllMoving_KeldLayer(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kAll, displayBenchPass, true);
}
BENCHMARK(BM_WorldMatricesAllMoving_KeldLayer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WorldMatricesFivePercentMoving_KeldLayer(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kFivePercent, displayBenchPass, true);
}
BENCHMARK(BM_WorldMatricesFivePercentMoving_KeldLayer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RenderWalk_KeldLayer(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kNone, displayBenchFrameWalk, true);
}
BENCHMARK(BM_RenderWalk_KeldLayer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RenderWalkAllMoving_KeldLayer(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kAll, displayBenchFrameWalk, true);
}
BENCHMARK(BM_RenderWalkAllMoving_KeldLayer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RenderWalkFivePercentMoving_KeldLayer(benchmark::State& state) {
    displayBenchFrames(state, DisplayBenchMoves::kFivePercent, displayBenchFrameWalk, true);
}
BENCHMARK(BM_RenderWalkFivePercentMoving_KeldLayer)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Per iteration 100 objects (with their subtrees) move to another parent,
// change places among their siblings, and are removed and added back.
void BM_DisplayTreeChurn(benchmark::State& state) {
    Tree tree;
    std::mt19937 random(3);
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k) {
            DisplayObject* o = tree.nodes[1 + random() % (kObjects - 1)];
            DisplayObject* to = tree.nodes[random() % kObjects];
            to->addChild(o);  // refused for its own descendants
            if (DisplayObject* p = o->parent) {
                p->setChildIndex(o, int32_t(random() % 4));
                p->removeChild(o);
                p->addChildAt(o, int32_t(random() % 3));
            }
        }
        DisplayObject::flushInvalidations();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_DisplayTreeChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
