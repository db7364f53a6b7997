// Opening the hero selection pane on ten heroes, each wearing a weapon and
// armour: clearing and refreshing rebuilds thirteen dressed previews (three
// of them recruits with starter gear), the stats and the page dots; beside
// it thirteen cards of undressed plain models of the same bodies in the same
// kind of list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/ui/UiBenchLayer.h"
#include "engine/core/math/Random.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/model/Model.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/viewer/ModelViewer.h"
#include "game/app/state/GameGlobals.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/panes/common/PendingRecruit.h"
#include "game/panes/hero/UIHeroSelect.h"

namespace {

using namespace keld;

constexpr int kSelectBenchHeroes = 10;
constexpr int kSelectBenchCards = kSelectBenchHeroes + UIHeroSelect::kRecruitCards;

int64_t selectBenchClock() { return 4321; }

struct SelectBenchRoster {
    SelectBenchRoster() {
        resetGameGlobals();
        setEquipmentClock(&selectBenchClock);
        seedLocalRandom(83);
        pendingRecruitType() = kNoPendingRecruit;
        for (int i = 0; i < kSelectBenchHeroes; ++i) {
            auto* hero = new HeroData(0, true);
            hero->heroId = i + 1;
            hero->name = "Hero" + std::to_string(i);
            gameGlobals().heroList.push_back(hero);
            for (int32_t location : {Equipment::kRightHand, Equipment::kArmour}) {
                auto* item = new Equipment();
                item->generate(2, location);
                item->raceType = 0;
                item->equippedOnUnitId = hero->heroId;
                gameGlobals().inventory.push_back(item);
            }
        }
    }
    ~SelectBenchRoster() {
        for (Equipment* item : gameGlobals().inventory) item->destroy();
        for (HeroData* hero : gameGlobals().heroList) hero->destroy();
        resetGameGlobals();
        setEquipmentClock(nullptr);
        deleteDeferredObjects();
    }
};

void BM_OpenHeroSelect(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    SelectBenchRoster roster;
    auto* pane = new UIHeroSelect(480.0f, 320.0f);
    run.layer->addChild(pane);
    for (auto _ : state) {
        pane->clearCards();
        pane->refresh();
        deleteDeferredObjects();
        benchmark::DoNotOptimize(pane->getCurrentHeroData());
        // What the loop released waits in the release rings for the frames
        // a real run would draw.
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
    pane->destroy();
    deleteDeferredObjects();
    state.SetItemsProcessed(state.iterations() * kSelectBenchCards);
}
BENCHMARK(BM_OpenHeroSelect)->Unit(benchmark::kMillisecond);

void BM_OpenHeroSelect_PlainCards(benchmark::State& state) {
    FocusManager::setGlobalNavigation(false);
    UiBenchLayer run;
    SelectBenchRoster roster;
    auto* list = new List(List::kHorizontal, 480.0f, float(UIHeroSelect::kCardHeight));
    run.layer->addChild(list);
    const char* bodies[kSelectBenchCards];
    for (int i = 0; i < kSelectBenchHeroes; ++i) bodies[i] = "human.rkm2";
    bodies[kSelectBenchHeroes] = "human.rkm2";
    bodies[kSelectBenchHeroes + 1] = "dwarf.rkm2";
    bodies[kSelectBenchHeroes + 2] = "elf.rkm2";
    for (auto _ : state) {
        list->removeAllItems(true);
        for (const char* body : bodies) {
            auto* card = new Sprite();
            card->setUntextured(true);
            card->width = list->width;
            card->height = list->height;
            auto* viewer = new ModelViewer();
            viewer->setSize(list->width * 0.6f, list->height);
            viewer->setModel(new Model(body), true);
            card->addChild(viewer);
            list->addItem(card, true);
        }
        deleteDeferredObjects();
        benchmark::DoNotOptimize(list->getItemCount());
        if (IGraphics* graphics = graphicsInstance()) graphics->endFrame();
    }
    list->destroy();
    deleteDeferredObjects();
    state.SetItemsProcessed(state.iterations() * kSelectBenchCards);
}
BENCHMARK(BM_OpenHeroSelect_PlainCards)->Unit(benchmark::kMillisecond);

}  // namespace
