// Selecting a land on the world map with its markers shown: the selection
// change runs the markers' scale look and fills and lays out the panel
// (text, status and reward colours, Travel's state), and its tweens run out. Beside it a flat loop
// builds the same text with snprintf into a fixed buffer and writes one
// scale per marker.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/ui/focus/FocusManager.h"
#include "game/app/state/GameGlobals.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/panes/map/UIMapSelect.h"
#include "game/services/IGameState.h"

namespace {

using namespace keld;

constexpr int32_t kSelectMarkers = 20;

// The campaign's first lands, all shown (the developer switch), as the map
// reads them.
struct SelectLandState : IGameState {
    std::map<int32_t, std::unique_ptr<MapLandData>> lands;
    SelectLandState() {
        for (int32_t id = MapLandData::kFirstLandId; int32_t(lands.size()) < kSelectMarkers; ++id) {
            auto land = std::make_unique<MapLandData>(id);
            if (land->mapX == 0.0f && land->mapY == 0.0f) continue;
            lands[id] = std::move(land);
        }
        lands[MapLandData::kCastleLand]->underAttack = -1;
    }
    SVData* getDataById(int32_t id) override {
        auto it = lands.find(id);
        return it == lands.end() ? nullptr : it->second.get();
    }
    bool freePurchaseSwitch() override { return true; }
    int32_t profileInt(std::string_view key) override { return key == "mainMissionIndex" ? 3 : 0; }
};

void BM_MapSelectLand(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    resetGameGlobals();
    createLevels();
    seedLocalRandom(9);
    {
        SelectLandState lands;
        IGameState* before = &gameState();
        setGameState(&lands);
        auto* pane = new UIMapSelect(568.9f, 320.0f);
        run.layer->addChild(pane);
        pane->resize(568.9f, 320.0f);
        // The castle and the keep by turns: each selection refills the panel.
        int32_t ids[2] = {MapLandData::kCastleLand, MapLandData::kEnemyKeepLand};
        int64_t i = 0;
        for (auto _ : state) {
            pane->landGroup.toggleById(ids[i & 1], false);
            pane->onSelectionChanged(nullptr);
            // The selection's fades, scale tweens and text scroll run to
            // their ends, as the frames between two taps would run them.
            globalAnimator().advanceBy(1.0f);
            ++i;
        }
        state.SetItemsProcessed(state.iterations());
        state.counters["markers"] = double(pane->markers.size());
        pane->destroy();
        deleteDeferredObjects();
        setGameState(before);
    }
    destroyLevels();
    resetGameGlobals();
}
BENCHMARK(BM_MapSelectLand)->Unit(benchmark::kMicrosecond);

void BM_MapSelectLand_FlatLoop(benchmark::State& state) {
    MapLandData castle(MapLandData::kCastleLand), keep(MapLandData::kEnemyKeepLand);
    const MapLandData* lands[2] = {&castle, &keep};
    float scales[kSelectMarkers] = {};
    char text[1024];
    int64_t i = 0;
    for (auto _ : state) {
        const MapLandData& land = *lands[i & 1];
        const std::string reward = land.rewards.empty() ? std::string() : land.rewards.front()->text;
        const int n = std::snprintf(text, sizeof text,
                                    "%s\n\nStatus: %s\nMission Type: %s\nDifficulty: %d/%d\nConditions: %s\n\n"
                                    "Ownership Reward: %s\n",
                                    land.description.c_str(), "Allied Territory", "Siege", 12, 20, "Night",
                                    reward.c_str());
        benchmark::DoNotOptimize(n);
        for (int32_t m = 0; m < kSelectMarkers; ++m) scales[m] = m == int32_t(i & 1) ? 1.05f : 1.0f;
        benchmark::DoNotOptimize(scales);
        benchmark::ClobberMemory();
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapSelectLand_FlatLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
