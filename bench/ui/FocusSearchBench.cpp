// Focus navigation: a move in a 40 x 25 grid of 1,000 items beside a plain
// linear scan of the same items choosing the next one by the same rule (the
// nearest ahead, the row first, wrapping); a move between two items 9
// million cells apart; a spatial move over 500 items.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/app/Device.h"
#include "engine/display/DisplayObject.h"
#include "engine/input/Mouse.h"
#include "engine/ui/focus/FocusManager.h"

namespace {

constexpr int kFocusBenchColumns = 40;
constexpr int kFocusBenchRows = 25;

struct FocusBenchGrid {
    keld::DisplayObject* root = nullptr;
    keld::FocusManager* manager = nullptr;
    std::vector<keld::DisplayObject*> objects;
    std::vector<int32_t> columns, rows;

    FocusBenchGrid() {
        keld::FocusManager::setGlobalNavigation(false);
        root = new keld::DisplayObject();
        manager = new keld::FocusManager();
        manager->setOwner(root);
        manager->setWrap(true);
        for (int r = 0; r < kFocusBenchRows; ++r) {
            for (int c = 0; c < kFocusBenchColumns; ++c) {
                auto* o = new keld::DisplayObject();
                o->width = 10.0f;
                o->height = 10.0f;
                o->setPosition(12.0f * float(c), -12.0f * float(r), 0.0f);
                root->addChild(o);
                manager->addItem(o, c, -r);
                objects.push_back(o);
                columns.push_back(c);
                rows.push_back(-r);
            }
        }
    }
};

FocusBenchGrid& focusBenchGrid() {
    static auto* grid = new FocusBenchGrid();
    return *grid;
}

void BM_FocusGridMove_Keld(benchmark::State& state) {
    FocusBenchGrid& g = focusBenchGrid();
    g.manager->focusCell(0, 0, false);
    for (auto _ : state) benchmark::DoNotOptimize(g.manager->moveFocus(1.0f, 0.0f));
}
BENCHMARK(BM_FocusGridMove_Keld)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: every item looked at, the one right of the current cell that is
// nearest (steps ahead, then rows aside), wrapping past the last column.
void BM_FocusGridMove_LinearScan(benchmark::State& state) {
    FocusBenchGrid& g = focusBenchGrid();
    size_t current = 0;
    for (auto _ : state) {
        const int32_t fromColumn = g.columns[current], fromRow = g.rows[current];
        int64_t bestDistance = std::numeric_limits<int64_t>::max(), bestAhead = 0;
        size_t best = current;
        for (size_t i = 0; i < g.objects.size(); ++i) {
            if (i == current || !g.objects[i]->isInputTarget(true)) continue;
            int64_t ahead = g.columns[i] - fromColumn;
            if (ahead <= 0) ahead += kFocusBenchColumns;
            const int64_t aside = g.rows[i] > fromRow ? g.rows[i] - fromRow : fromRow - g.rows[i];
            const int64_t distance = ahead + aside;
            if (distance < bestDistance || (distance == bestDistance && ahead > bestAhead)) {
                bestDistance = distance;
                bestAhead = ahead;
                best = i;
            }
        }
        current = best;
        benchmark::DoNotOptimize(current);
    }
}
BENCHMARK(BM_FocusGridMove_LinearScan)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Two items at (0, 0) and (3000, -3000), wrapping: every move crosses the
// whole grid.
void BM_FocusGridMove_FarApart(benchmark::State& state) {
    keld::FocusManager::setGlobalNavigation(false);
    auto* root = new keld::DisplayObject();
    auto* manager = new keld::FocusManager();
    manager->setWrap(true);
    auto* near = new keld::DisplayObject();
    auto* far = new keld::DisplayObject();
    for (keld::DisplayObject* o : {near, far}) {
        o->width = o->height = 10.0f;
        root->addChild(o);
    }
    manager->addItem(near, 0, 0);
    manager->addItem(far, 3000, -3000);
    for (auto _ : state) benchmark::DoNotOptimize(manager->moveFocus(1.0f, 0.0f));
    delete manager;
    delete root;
    keld::FocusManager::deleteFreeItems();
}
BENCHMARK(BM_FocusGridMove_FarApart)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 500 items at random places, moved across by the spatial search.
void BM_FocusSpatialMove(benchmark::State& state) {
    keld::FocusManager::setGlobalNavigation(false);
    auto* root = new keld::DisplayObject();
    auto* manager = new keld::FocusManager();
    manager->setSpatialNavigation(true);
    manager->setWrap(true);
    std::mt19937 random(13);
    std::uniform_real_distribution<float> x(0.0f, 2000.0f), y(0.0f, 1200.0f);
    for (int i = 0; i < 500; ++i) {
        auto* o = new keld::DisplayObject();
        o->width = 30.0f;
        o->height = 20.0f;
        o->setPosition(x(random), y(random), 0.0f);
        root->addChild(o);
        manager->addItem(o, 0, 0);
    }
    int step = 0;
    for (auto _ : state) {
        const float dx = (step & 3) == 0 ? 0.0f : 1.0f;
        const float dy = (step & 3) == 0 ? -1.0f : 0.0f;
        ++step;
        benchmark::DoNotOptimize(manager->moveFocus(dx, dy));
    }
    delete manager;
    delete root;
    keld::FocusManager::deleteFreeItems();
}
BENCHMARK(BM_FocusSpatialMove)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
