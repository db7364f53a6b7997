// The build card: setTeam on a pane of 121 unit records in four groups (the
// list cleared and built again: filters, headers, grids, sorted cards and
// their looks) beside 121 plain square buttons put in the same four grids
// and list; and a frame of research timers over 25 techs with 8 queued
// beside formatting the same 25 labels into fixed buffers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Object.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/ui/button/ToggleManager.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/TeamTechRecord.h"
#include "game/data/TeamContentRecord.h"
#include "game/panes/build/UIBuildData.h"
#include "game/services/IGameState.h"
#include "game/units/UnitData.h"
#include "game/windows/kit/SVSquareButton.h"

namespace {

using namespace keld;

constexpr int32_t kUnitCount = 121;
constexpr int32_t kGroups[] = {0, 1, 2, 4};

// One team, in battle or not.
class BuildCardBenchState : public IGameState {
public:
    explicit BuildCardBenchState(bool battle) : battle_(battle) { setGameState(this); }
    ~BuildCardBenchState() override { setGameState(nullptr); }
    GameTeam* getTeam(int32_t number) override { return number == 1 ? &side : nullptr; }
    bool isInBattle() override { return battle_; }
    GameTeam side{1, false};

private:
    bool battle_;
};

void addUnits(GameTeam& side) {
    for (int32_t i = 0; i < kUnitCount; ++i) {
        const int32_t id = GameTeam::kFirstUnitId + i;
        auto* unit = new UnitData(id);
        unit->name = "Unit";
        unit->icon = "unit_icon";
        unit->category = kGroups[i % 4];
        unit->ownerTeam = 1;
        unit->unlocked = 1;
        unit->buildable = 1;
        unit->recordKind = SVData::RecordKind::kUnitOrHero;
        side.content[id] = new TeamContentRecord(unit);
    }
}

void BM_OpenBuildCard(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    BuildCardBenchState game(false);
    addUnits(game.side);
    auto* pane = new UIBuildData(-1.0f, -1.0f);
    pane->setCategory(UIBuildData::kUnits);
    run.layer->addChild(pane);
    for (auto _ : state) {
        pane->setTeam(1, 1);
        globalAnimator().advanceBy(1.0f);
        deleteDeferredObjects();
        benchmark::DoNotOptimize(pane->cardsById.size());
        // What the loop released waits in the release rings for the frames
        // a real run would draw.
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
    pane->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_OpenBuildCard)->Unit(benchmark::kMicrosecond);

void BM_OpenBuildCard_PlainCards(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    auto* list = new List(List::kVertical, 348.0f, 320.0f);
    run.layer->addChild(list);
    ToggleManager cards(1, true);
    for (auto _ : state) {
        cards.removeAllToggles();
        list->removeAllItems(true);
        std::map<int32_t, Layout*> grids;
        for (int32_t i = 0; i < kUnitCount; ++i) {
            Layout*& grid = grids[kGroups[i % 4]];
            if (!grid) {
                grid = new Layout(0, 0.0f, 2.0f);
                grid->cols = 8;
            }
            auto* card = new SVSquareButton("unit_icon", 40.0f, -1.0f);
            card->buttonId = i;
            grid->addChild(card);
            cards.addToggle(card);
        }
        for (const auto& [key, grid] : grids) list->addItem(grid, false);
        list->layout();
        globalAnimator().advanceBy(1.0f);
        deleteDeferredObjects();
        benchmark::DoNotOptimize(cards.getToggleCount());
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
    cards.removeAllToggles();
    list->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_OpenBuildCard_PlainCards)->Unit(benchmark::kMicrosecond);

// 25 techs, the first 8 queued.
void addTechs(GameTeam& side) {
    int32_t queued = 0;
    for (int32_t id = BattleTech::kFirstId; id <= BattleTech::kLastId; ++id) {
        auto* tech = new BattleTech(id);
        tech->buildTime = 30.0f;
        side.techs[id] = new TeamTechRecord(tech);
        if (queued < 8) {
            side.researchQueue.push_back({id, -1, 10.0f + static_cast<float>(queued)});
            ++queued;
        }
    }
}

void BM_ResearchTimers(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    BuildCardBenchState game(true);
    addTechs(game.side);
    auto* pane = new UIBuildData(-1.0f, -1.0f);
    pane->setCategory(UIBuildData::kTechs);
    run.layer->addChild(pane);
    pane->setTeam(1, 1);
    for (auto _ : state) {
        pane->updateTimers();
        benchmark::DoNotOptimize(pane->cardsById.size());
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
    pane->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_ResearchTimers)->Unit(benchmark::kMicrosecond);

void BM_ResearchTimers_FixedBuffers(benchmark::State& state) {
    BuildCardBenchState game(true);
    addTechs(game.side);
    char labels[25][16];
    for (auto _ : state) {
        int32_t i = 0;
        for (int32_t id = BattleTech::kFirstId; id <= BattleTech::kLastId; ++id, ++i) {
            float left = game.side.getResearchTimeLeft(id);
            if (left < 0.0f) left = game.side.getTech(id)->buildTime(game.side, 0);
            std::snprintf(labels[i], sizeof labels[i], "%.0fs", static_cast<double>(left));
        }
        benchmark::DoNotOptimize(labels);
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
}
BENCHMARK(BM_ResearchTimers_FixedBuffers)->Unit(benchmark::kMicrosecond);

}  // namespace
