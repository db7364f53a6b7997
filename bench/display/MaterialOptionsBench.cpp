// Option pushes over a 10,000-object subtree, each object with one render
// record: the on-top flag (queue bits on every record, on and off again) and
// the recursive draw order; beside them the same queue-bit changes made in a
// flat loop over the records, without the tree.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/object/Object.h"
#include "engine/display/DisplayObject.h"
#include "engine/graphics/material/RenderRecord.h"

namespace {

using keld::DisplayObject;

constexpr int kMaterialOptionsBenchObjects = 10000;

// Fan-out 8 below each node, breadth first.
struct OptionTree {
    std::vector<DisplayObject*> nodes;
    OptionTree() {
        nodes.reserve(kMaterialOptionsBenchObjects);
        nodes.push_back(new DisplayObject());
        nodes.back()->addRenderRecord();
        for (int i = 1; i < kMaterialOptionsBenchObjects; ++i) {
            auto* o = new DisplayObject();
            o->addRenderRecord();
            nodes[size_t((i - 1) / 8)]->addChild(o);
            nodes.push_back(o);
        }
        DisplayObject::flushInvalidations();
    }
    ~OptionTree() {
        delete nodes[0];
        keld::deleteDeferredObjects();
    }
};

void BM_SetOnTopSubtree(benchmark::State& state) {
    OptionTree tree;
    for (auto _ : state) {
        tree.nodes[0]->setOnTop(true);
        tree.nodes[0]->setOnTop(false);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kMaterialOptionsBenchObjects);
}
BENCHMARK(BM_SetOnTopSubtree);

void BM_SetDrawOrderRecursive(benchmark::State& state) {
    OptionTree tree;
    int32_t order = 0;
    for (auto _ : state) {
        tree.nodes[0]->setDrawOrder(++order & 7, true);
        benchmark::DoNotOptimize(tree.nodes.back()->drawOrder);
    }
    state.SetItemsProcessed(state.iterations() * kMaterialOptionsBenchObjects);
}
BENCHMARK(BM_SetDrawOrderRecursive);

// Peer: the same two queue-bit changes on every record, from a flat list.
void BM_PeerFlatQueueBits(benchmark::State& state) {
    OptionTree tree;
    std::vector<keld::MaterialState*> materials;
    for (DisplayObject* o : tree.nodes) materials.push_back(&o->primaryRecord->material);
    for (auto _ : state) {
        for (keld::MaterialState* m : materials) m->setTop(true);
        for (keld::MaterialState* m : materials) m->setTop(false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kMaterialOptionsBenchObjects);
}
BENCHMARK(BM_PeerFlatQueueBits);

}  // namespace
