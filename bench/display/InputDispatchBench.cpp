// One touch dispatched through a 10,000-object tree that nothing consumes,
// so every object is visited: input handlers on one object in twenty, some
// of them nested managers; then the same with one object on top, where the
// capture pass walks the tree first. The peer is a plain recursive walk over the same child lists with a
// virtual call per object and per handler, without pins, handler copies or
// weak references: the floor of what any dispatch must do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/FocusManagerBase.h"

namespace {

using keld::DisplayObject;
using keld::FocusManagerBase;

constexpr int kInputDispatchBenchObjects = 10000;

struct InputDispatchBenchTree {
    std::vector<DisplayObject*> nodes;
    std::vector<FocusManagerBase*> handlers;
    std::mt19937 random{17};

    explicit InputDispatchBenchTree(bool withOnTop) {
        nodes.reserve(kInputDispatchBenchObjects);
        nodes.push_back(new DisplayObject());
        std::vector<int> depth{0};
        for (int i = 1; i < kInputDispatchBenchObjects; ++i) {
            // Near the last few made (deep branches) or anywhere (wide fans).
            int p = int(random() % size_t(i));
            if (random() % 2) p = std::max(0, i - 1 - int(random() % 8));
            if (depth[size_t(p)] >= 14) p = 0;
            auto* o = new DisplayObject();
            nodes[size_t(p)]->addChild(o);
            nodes.push_back(o);
            depth.push_back(depth[size_t(p)] + 1);
        }
        for (int i = 0; i < kInputDispatchBenchObjects; i += 20) {
            auto* outer = new FocusManagerBase(nodes[size_t(i)]);
            auto* inner = new FocusManagerBase(nodes[size_t(i)]);
            if (i % 40 == 0) inner->setParentManager(outer);
            handlers.push_back(outer);
            handlers.push_back(inner);
        }
        if (withOnTop) nodes[kInputDispatchBenchObjects / 2]->setOnTop(true);
        DisplayObject::flushInvalidations();
    }
    ~InputDispatchBenchTree() {
        nodes[kInputDispatchBenchObjects / 2]->setOnTop(false);
        delete nodes[0];
        for (FocusManagerBase* h : handlers) delete h;
        keld::deleteDeferredObjects();
    }
};

void BM_InputDispatch_Keld(benchmark::State& state) {
    InputDispatchBenchTree tree(state.range(0) != 0);
    keld::InputEvent touch;
    touch.device = keld::kInputDevicePointer;
    for (auto _ : state) {
        bool open = tree.nodes[0]->dispatchInputCapture(touch);
        open = open && tree.nodes[0]->dispatchInput(touch);
        benchmark::DoNotOptimize(open);
    }
    state.SetItemsProcessed(state.iterations() * kInputDispatchBenchObjects);
}
BENCHMARK(BM_InputDispatch_Keld)->ArgName("onTop")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

bool plainWalk(DisplayObject* o, keld::InputEvent& event) {
    if (!o->inputEnabled) return true;
    const std::vector<DisplayObject*>& list = o->children();
    for (size_t i = list.size(); i-- > 0;) {
        DisplayObject* child = list[i];
        if (child->alpha > 0.0f && !plainWalk(child, event)) return false;
    }
    for (const auto& h : o->inputHandlers) {
        FocusManagerBase* handler = h.get();
        if (handler && !handler->hasParentManager() && !handler->handleInput(event)) return false;
    }
    return true;
}

void BM_InputDispatch_PlainWalk(benchmark::State& state) {
    InputDispatchBenchTree tree(false);
    keld::InputEvent touch;
    for (auto _ : state) benchmark::DoNotOptimize(plainWalk(tree.nodes[0], touch));
    state.SetItemsProcessed(state.iterations() * kInputDispatchBenchObjects);
}
BENCHMARK(BM_InputDispatch_PlainWalk)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
