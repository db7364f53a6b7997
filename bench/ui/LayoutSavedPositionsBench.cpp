// Saved layout positions: saveOverrides and loadOverrides of 50 moved
// components (100 coordinates) beside packing and unpacking the same 100
// name and value pairs with the string map directly.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/app/Device.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "engine/data/DataManagerIO.h"
#include "engine/data/Profile.h"
#include "engine/display/sprite/Fill.h"
#include "engine/ui/layout/LayoutManager.h"

namespace {

using namespace keld;

constexpr int kSavedPositionsBenchComponents = 50;

// Takes every save and keeps none: the store's file work is not measured.
struct SavedPositionsBenchIO : IDataManagerIO {
    bool write(std::string_view) override { return true; }
};

struct SavedPositionsBenchRun {
    SavedPositionsBenchRun() {
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<SavedPositionsBenchIO>());
        Device::setDeviceClass(0);
        Profile::setSingleton(new Profile);
        manager = std::make_unique<LayoutManager>("benchLayout", ui.layer);
        for (int i = 0; i < kSavedPositionsBenchComponents; ++i) {
            auto* fill = new Fill(0xFFFFFF, 10.0f, 10.0f, 1.0f);
            ui.layer->addChild(fill);
            const std::string name = "component" + std::to_string(i);
            manager->addComponent(fill, name, 6, false, float(i), 20.0f, 0.0f);
            manager->setDragBounds(fill, 0.0f, 0.0f, 480.0f, 320.0f);
            // Moved: each gets its two properties.
            fill->setPosition(float(i) + 3.5f, 41.25f, 0.0f);
        }
    }
    ~SavedPositionsBenchRun() {
        manager.reset();
        Profile::setSingleton(nullptr);
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        resetDeviceValues();
    }
    UiBenchLayer ui;
    std::unique_ptr<LayoutManager> manager;
};

void BM_LayoutSaveOverrides(benchmark::State& state) {
    SavedPositionsBenchRun run;
    for (auto _ : state) {
        run.manager->saveOverrides();
        benchmark::DoNotOptimize(run.manager->savedOverrideText.data());
    }
}
BENCHMARK(BM_LayoutSaveOverrides);

void BM_LayoutLoadOverrides(benchmark::State& state) {
    SavedPositionsBenchRun run;
    run.manager->saveOverrides();
    for (auto _ : state) {
        run.manager->loadOverrides();
        benchmark::DoNotOptimize(run.manager->getEntry("component7")->storedX);
    }
}
BENCHMARK(BM_LayoutLoadOverrides);

// The flat peer: the same 100 pairs packed and unpacked.
void BM_LayoutSavedPairsPackFlat(benchmark::State& state) {
    std::map<std::string, std::string> pairs;
    for (int i = 0; i < kSavedPositionsBenchComponents; ++i) {
        const std::string name = "0.component" + std::to_string(i);
        pairs[name + ".x"] = std::to_string(float(i) + 3.5f);
        pairs[name + ".y"] = "41.25";
    }
    for (auto _ : state) {
        const std::string packed = packStringMap(pairs);
        const auto back = unpackStringMap(packed);
        benchmark::DoNotOptimize(back.size());
    }
}
BENCHMARK(BM_LayoutSavedPairsPackFlat);

}  // namespace
